/*
 * Builds the feedback screen in code and drives it from the service's reply. viewDidLoad stacks a
 * scroll view's content view with the question label, tag list, text box, log checkbox, commit
 * button and support rows, each builder anchoring to views the earlier builders made. It then
 * creates the QZFeedbackRequest and asks for tags on a global queue. The reply comes back through
 * didGetFeedbackData, which replaces the tags and shows, hides or shifts the support rows through
 * two stored top constraints. Keyboard observers are added on each appearance and removed on
 * disappearance, and taps outside the text box end editing.
 */
#include "controllers/setting/feedback/QZFeedbackViewController.h"

#include <cmath>

#include "controllers/setting/feedback/QZInfoView.h"
#include "controllers/setting/feedback/QZTextViews.h"
#include "controllers/setting/feedback/TagLabel+Rect.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZFont.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

using namespace std::chrono_literals;

// Background of a selected tag and the color of the hotline number.
const ui::Color kBlue = ui::Color::rgb(77, 123, 254);
// Shared by the gray band above the support rows and the footer band below them.
const ui::Color kBandColor = ui::Color::rgb(239, 239, 244);
// The height of each support row, and the distance a following view moves up when a row above it
// is hidden.
constexpr double kRowHeight = 44;

// The texts of a tag reply's "advice"; what is no list, or no text in it, is left out.
std::vector<std::string> adviceTexts(const foundation::Value& advice) {
    std::vector<std::string> texts;
    const auto* items = advice.asArray();
    if (!items) return texts;
    // Items that are not strings are skipped one by one, so ["a", 3, "b"] yields {"a", "b"}.
    for (const auto& item : *items)
        if (const auto* text = item.asString()) texts.push_back(*text);
    return texts;
}

// An empty string counts as absent, so a blank phone or channel from the server hides its row just
// as a missing one does.
bool has(const std::optional<std::string>& text) { return text && !text->empty(); }

// Returns a plain colored view with only an accessibility id; each caller adds it to the content
// view and constrains it.
std::shared_ptr<ui::View> band(const std::string& id, const ui::Color& color) {
    auto view = std::make_shared<ui::View>();
    view->setAccessibilityIdentifier(id);
    view->setBackgroundColor(color);
    return view;
}

}  // namespace

void QZFeedbackViewController::registerClass() {
    // Registered with "QZViewController" as its superclass name.
    ui::ClassRegistry::shared().registerClass<QZFeedbackViewController>("QZFeedbackViewController",
                                                                       "QZViewController");
}

void QZFeedbackViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZFeedbackController_feedback_problem"));
    // The order matters: each builder reads members set by the ones before it (contentView_,
    // questionLabel_, tagListView_, textView_, orangeView_, commitButton_), and those members are
    // null until then.
    mainViews();
    mainViewsWithTag();
    mainViewsWithTextView();
    mainViewsWithCommitButton();
    mainViewsWithSupport();

    // The recognizer sits on the content view, and its delegate is this screen, so
    // gestureRecognizerShouldReceiveTouch sees every touch before handleTapAction ends editing.
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget(sharedAs<QZFeedbackViewController>(), &QZFeedbackViewController::handleTapAction);
    tap_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(sharedAs<QZFeedbackViewController>()));
    // The text box and the tags take the same taps.
    tap_->setCancelsTouchesInView(false);
    contentView_->addGestureRecognizer(tap_);

    // This must run before the queued call, because requestGetFeedback does nothing while
    // requestModel_ is null.
    requestSetting();
    std::weak_ptr<QZFeedbackViewController> weak = sharedAs<QZFeedbackViewController>();
    // The block holds only a weak pointer, so a screen that has already gone sends no request.
    dispatch::Queue::global().async([weak] {
        if (auto self = weak.lock()) self->requestGetFeedback();
    });
    // Starts ticked, so the logs go along with the feedback unless the user unticks the box.
    checkboxButton_->setSelected(true);
}

void QZFeedbackViewController::viewWillAppear(bool animated) {
    QZViewController::viewWillAppear(animated);
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<QZFeedbackViewController> weak = sharedAs<QZFeedbackViewController>();
    // Both observers are added on every appearance; viewWillDisappear removes them through
    // removeObserver(this), so each appearance pairs with one removal.
    center.addObserver(shared_from_this(), ui::Keyboard::WillShowNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillShow(n);
                       });
    center.addObserver(shared_from_this(), ui::Keyboard::WillHideNotification,
                       [weak](const foundation::Notification& n) {
                           if (auto self = weak.lock()) self->keyboardWillHide(n);
                       });
}

void QZFeedbackViewController::viewWillDisappear(bool animated) {
    QZViewController::viewWillDisappear(animated);
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
}

// ---- the sections --------------------------------------------------------------

void QZFeedbackViewController::mainViews() {
    auto root = view();
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setAccessibilityIdentifier("feedbackScrollView");
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setAlwaysBounceVertical(true);
    scrollView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedAs<QZFeedbackViewController>()));
    root->addSubview(scrollView_);
    // The scroll view fills the root view; everything else goes into contentView_.
    scrollView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });

    contentView_ = std::make_shared<ui::View>();
    contentView_->setBackgroundColor(ui::Color::white());
    scrollView_->addSubview(contentView_);
    contentView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(scrollView_);
        make.width().equalTo(scrollView_);
        // Equal widths keep scrolling vertical only. The low-priority height equality gives way
        // whenever the stacked subviews need more height, and that extra height is what scrolls.
        make.height().equalTo(scrollView_).priorityLow();
    });

    headerView_ = band("headerBand", ui::Color::white());
    contentView_->addSubview(headerView_);
    headerView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(contentView_);
        // Top -200 with height 210 puts the band's bottom 10 points below the content top, so most
        // of the white band lies above the content and shows only when the view is pulled down.
        make.top().equalTo(contentView_).offset(-200);
        make.height().equalTo(210);
    });
}

void QZFeedbackViewController::mainViewsWithTag() {
    questionLabel_ = std::make_shared<ui::Label>();
    questionLabel_->setAccessibilityIdentifier("questionLabel");
    questionLabel_->setText(QZLocalizedString("QZFeedbackController_have_problem"));
    questionLabel_->setTextAlignment(ui::TextAlignment::Left);
    questionLabel_->setFont(ui::Font::systemFont(QZFont::fontSizeCommon()));
    questionLabel_->setTextColor(QZTextViews::kPlaceholderColor);
    questionLabel_->setBackgroundColor(ui::Color::white());
    contentView_->addSubview(questionLabel_);
    questionLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(contentView_).offset(15);
        make.top().equalTo(contentView_).offset(15);
        make.right().equalTo(contentView_);
        make.height().equalTo(16);
    });

    tagListView_ = std::make_shared<ui::TagListView>();
    tagListView_->setAccessibilityIdentifier("tagListView");
    // The config is edited in place, so these values apply to the tags that addTags makes later.
    auto& config = tagListView_->defaultConfig();
    config.textFont = ui::Font::systemFont(14);
    config.textColor = ui::Color::rgb(51, 51, 51);
    config.selectedTextColor = ui::Color::white();
    config.backgroundColor = ui::Color::white();
    config.selectedBackgroundColor = kBlue;
    config.borderColor = ui::Color::rgb(204, 204, 204);
    config.selectedBorderColor = ui::Color::clear();
    config.borderWidth = 1;
    config.selectedBorderWidth = 1;
    config.cornerRadius = 15;
    config.selectedCornerRadius = 15;
    config.shadowColor = ui::Color::clear();
    config.horizontalSpacing = 10;
    config.verticalSpacing = 12;
    tagListView_->setWidensLines(true);
    tagListView_->setEnableTagSelection(true);
    tagListView_->setShowsVerticalScrollIndicator(false);
    // Each tag label is a QZRectTagLabel.
    tagListView_->setLabelFactory([] { return std::make_shared<QZRectTagLabel>(); });
    // As high as its tags: the content grows with them, the list never stretches.
    tagListView_->setContentHuggingPriority(ui::LayoutPriority::DefaultHigh, ui::LayoutAxis::Vertical);
    tagListView_->setTagDelegate(std::static_pointer_cast<ui::TagListViewDelegate>(sharedAs<QZFeedbackViewController>()));
    contentView_->addSubview(tagListView_);
    tagListView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(contentView_).offset(15);
        make.right().equalTo(contentView_).offset(-15);
        // No height or bottom is set: the list takes its height from its tags, and the text box
        // hangs 24 below it.
        make.top().equalTo(questionLabel_->anchor(ui::LayoutAttribute::Bottom)).offset(10);
    });
}

void QZFeedbackViewController::mainViewsWithTextView() {
    textView_ = std::make_shared<QZTextViews>();
    textView_->setAccessibilityIdentifier("feedbackTextBox");
    // Passes kMaxCommentLength (240) to the text box as its character limit.
    textView_->setMaxNumer(kMaxCommentLength);
    contentView_->addSubview(textView_);
    textView_->commonInit();
    textView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(contentView_).offset(15);
        make.right().equalTo(contentView_).offset(-15);
        make.top().equalTo(tagListView_->anchor(ui::LayoutAttribute::Bottom)).offset(24);
        make.height().equalTo(120);
    });
}

void QZFeedbackViewController::mainViewsWithCommitButton() {
    orangeView_ = band("orangeMark", ui::Color::rgb(255, 171, 31));
    contentView_->addSubview(orangeView_);
    orangeView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(contentView_).offset(30);
        // A 4 by 20 mark, 30 below the text box; the checkbox is centered on it vertically.
        make.top().equalTo(textView_->anchor(ui::LayoutAttribute::Bottom)).offset(30);
        make.width().equalTo(4);
        make.height().equalTo(20);
    });

    checkboxButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    checkboxButton_->setAccessibilityIdentifier("logCheckbox");
    checkboxButton_->setTitle(QZLocalizedString("QZFeedbackController_commilog_button"), ui::ControlStateNormal);
    checkboxButton_->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    checkboxButton_->titleLabel()->setFont(ui::Font::systemFont(QZFont::fontFour()));
    checkboxButton_->titleLabel()->setNumberOfLines(0);
    checkboxButton_->titleLabel()->setLineBreakMode(ui::LineBreakMode::WordWrapping);
    checkboxButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Left);
    checkboxButton_->setTitleEdgeInsets({0, 5, 0, 0});
    checkboxButton_->setImage(QZImageTool::imageFormBundleImageName("ic_checkbox"), ui::ControlStateNormal);
    checkboxButton_->setImage(QZImageTool::imageFormBundleImageName("ic_checkbox_s"), ui::ControlStateSelected);
    // handleCheckboxAction flips the selected state, which swaps the image between ic_checkbox and
    // ic_checkbox_s.
    checkboxButton_->addTarget(sharedAs<QZFeedbackViewController>(), &QZFeedbackViewController::handleCheckboxAction,
                               ui::ControlEventTouchUpInside);
    contentView_->addSubview(checkboxButton_);
    checkboxButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(orangeView_->anchor(ui::LayoutAttribute::Right)).offset(5);
        make.right().equalTo(contentView_).offset(-15);
        make.centerY().equalTo(orangeView_);
        make.height().equalTo(36);
    });

    commitButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    commitButton_->setAccessibilityIdentifier("commitButton");
    commitButton_->setTitle(QZLocalizedString("QZMainSettingsViewController_feedBack"), ui::ControlStateNormal);
    commitButton_->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    commitButton_->titleLabel()->setFont(ui::Font::systemFont(18));
    commitButton_->setBackgroundColor(ui::Color::rgb(61, 96, 254));
    // A radius of 22 is half the 44-point height, which gives the button round ends.
    commitButton_->layer()->setCornerRadius(22);
    commitButton_->addTarget(sharedAs<QZFeedbackViewController>(), &QZFeedbackViewController::handleCommitAction,
                             ui::ControlEventTouchUpInside);
    contentView_->addSubview(commitButton_);
    commitButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(contentView_).offset(30);
        make.right().equalTo(contentView_).offset(-30);
        make.top().equalTo(orangeView_->anchor(ui::LayoutAttribute::Bottom)).offset(10);
        make.height().equalTo(44);
    });
}

void QZFeedbackViewController::mainViewsWithSupport() {
    // Pins a view's left and right to the content view; every band and row uses it.
    const auto fullWidth = [this](ui::ConstraintMaker& make) { make.left().right().equalTo(contentView_); };
    grayView_ = band("grayBand", kBandColor);
    contentView_->addSubview(grayView_);
    grayView_->makeConstraints([&](ui::ConstraintMaker& make) {
        fullWidth(make);
        make.top().equalTo(commitButton_->anchor(ui::LayoutAttribute::Bottom)).offset(40);
        make.height().equalTo(15);
    });

    // Adds a QZInfoView below `above` at row height and returns it together with its top
    // constraint, so a caller can keep that constraint and shift the row later.
    const auto row = [&](const std::string& id, const std::shared_ptr<ui::View>& above) {
        auto info = std::make_shared<QZInfoView>();
        info->setAccessibilityIdentifier(id);
        contentView_->addSubview(info);
        info->viewSetUp();
        std::shared_ptr<ui::LayoutConstraint> top;
        info->makeConstraints([&](ui::ConstraintMaker& make) {
            fullWidth(make);
            top = make.top().equalTo(above->anchor(ui::LayoutAttribute::Bottom)).constraint();
            make.height().equalTo(kRowHeight);
        });
        return std::make_pair(info, top);
    };

    phoneView_ = row("hotlineRow", grayView_).first;
    phoneView_->textLabelText(QZLocalizedString("QZFeedbackController_support_hotline"));
    phoneView_->detailLabelText("");
    phoneView_->detailLabelColor(kBlue);
    phoneView_->arrowHidden(true);
    phoneView_->copyEnable(true);
    // handleTakePhoneAction dials whatever number the reply put in the detail label.
    phoneView_->handleAddTarget(sharedAs<QZFeedbackViewController>(), &QZFeedbackViewController::handleTakePhoneAction);
    auto phone = phoneView_;
    // The row's button is remade to cover only the right half of the row (center X to 16 from the
    // right edge, 40 high), so only a tap there places a call.
    phoneView_->currentButton()->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(phone->anchor(ui::LayoutAttribute::CenterX));
        make.right().equalTo(phone).offset(-16);
        make.height().equalTo(40);
        make.centerY().equalTo(phone);
    });

    // otherTop_ is kept so that didGetFeedbackData can move this row up when the hotline row is
    // hidden.
    std::tie(otherView_, otherTop_) = row("otherRow", phoneView_);
    otherView_->textLabelText(QZLocalizedString("QZFeedbackController_support_other"));
    otherView_->detailLabelText("");
    otherView_->detailLabelColor(ui::Color::rgb(140, 140, 140));
    otherView_->arrowHidden(true);
    otherView_->copyEnable(true);
    otherView_->bottomLineHidden(true);

    // Built hidden. The footer anchors to otherView_, not to this row, so this row takes no place
    // in the stack.
    moreView_ = row("moreRow", otherView_).first;
    moreView_->textLabelText("更多常见问题");
    moreView_->detailLabelText("");
    moreView_->arrowHidden(false);
    moreView_->bottomLineHidden(true);
    moreView_->setHidden(true);

    footerView_ = band("footerBand", kBandColor);
    contentView_->addSubview(footerView_);
    footerView_->makeConstraints([&](ui::ConstraintMaker& make) {
        fullWidth(make);
        footerTop_ = make.top().equalTo(otherView_->anchor(ui::LayoutAttribute::Bottom)).constraint();
        make.height().equalTo(220);
        // With the top at the other row's bottom, a height of 220 and the bottom 200 past the
        // content's bottom, the content ends 20 points below the other row. This band therefore
        // sets the content's height.
        make.bottom().equalTo(contentView_).offset(200);
    });
}

// ---- the service ---------------------------------------------------------------

void QZFeedbackViewController::requestSetting() {
    requestModel_ = std::make_shared<QZFeedbackRequest>();
    // The service reports back through the delegate methods below, didGetFeedbackData and
    // didCommitDataSucees.
    requestModel_->setDelegate(std::static_pointer_cast<QZFeedbackRequestDelegate>(sharedAs<QZFeedbackViewController>()));
}

void QZFeedbackViewController::requestGetFeedback() {
    if (requestModel_) requestModel_->requestGet();
}

void QZFeedbackViewController::didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& data) {
    // A null reply, or a reply that arrives while the view is not loaded, changes nothing.
    if (!data || !isViewLoaded()) return;
    // The tags are replaced only when the advice holds at least one text; otherwise the list keeps
    // whatever it already shows.
    if (auto advice = adviceTexts(data->advice); !advice.empty()) {
        tags_ = std::move(advice);
        tagListView_->removeAllTags();
        tagListView_->addTags(tags_);
        tagListView_->reload();
    }
    const bool hasPhone = has(data->phone), hasOther = has(data->other);
    phoneView_->setHidden(!hasPhone);
    phoneView_->detailLabelText(hasPhone ? *data->phone : "");
    phoneView_->bottomLineHidden(!hasOther);
    otherView_->setHidden(!hasOther);
    otherView_->detailLabelText(hasOther ? *data->other : "");
    // A hidden row gives its place to what follows it.
    otherTop_->setConstant(hasPhone ? 0 : -kRowHeight);
    // Both rows present: 0. Phone only: -44, so the footer takes the hidden other row's place.
    // Neither: -64, which also absorbs 20 more points, and both bands are hidden below as well.
    footerTop_->setConstant(hasOther ? 0 : hasPhone ? -kRowHeight : -(kRowHeight + 20));
    grayView_->setHidden(!hasPhone && !hasOther);
    footerView_->setHidden(!hasPhone && !hasOther);
    // The constraint constants change without a layout pass, so one is requested here.
    view()->setNeedsLayout();
}

void QZFeedbackViewController::didCommitDataSucees(bool) {}

// ---- actions -------------------------------------------------------------------

void QZFeedbackViewController::handleCheckboxAction(ui::Control& sender) { sender.setSelected(!sender.isSelected()); }

void QZFeedbackViewController::handleCommitAction(ui::Control&) {
    const auto problems = tagListView_->allSelectedTags();
    // At least one tag must be selected; otherwise an error HUD appears and nothing is sent.
    if (problems.empty()) {
        qzoverlay::displayHudError(QZLocalizedString("QZFeedbackController_choice_problem"));
        return;
    }
    // Disabled so a second tap cannot send twice. The screen is left through the alert's button
    // and is not re-enabled here.
    commitButton_->setUserInteractionEnabled(false);
    // The comment is trimmed at both ends and may be empty; only the tag choice is required.
    const auto comment = foundation::text::trimWhitespaceAndNewlines(textView_->text());
    if (requestModel_) requestModel_->requestSave(comment, problems, checkboxButton_->isSelected());
    // The alert appears at once, without waiting for the save to finish; any of its buttons
    // reaches alertView, which pops the screen.
    auto alert = QZAlertView::alertViewWithTitle(
        "", QZLocalizedString("QZFeedbackController_commit_tips"),
        std::static_pointer_cast<QZAlertViewDelegate>(sharedAs<QZFeedbackViewController>()));
    alert->setOtherButtonTitle(QZLocalizedString("alertView_sure_button_title"));
    alert->show();
}

void QZFeedbackViewController::handleTakePhoneAction(ui::Control&) {
    const auto number = phoneView_->detailLableText();
    // No number means no call. Otherwise the number goes out as a tel: URL, and the open's result
    // is only logged.
    if (number.empty()) return;
    (void)ui::Application::shared().openURL("tel:" + number,
                                            [](bool success) { QZLOGF("OpenSuccess=%d", success ? 1 : 0); });
}

void QZFeedbackViewController::alertView(QZAlertView&, long) {
    // Pops only when the screen sits in a navigation controller; the clicked index is ignored.
    if (auto navigation = navigationController()) (void)navigation->popViewControllerAnimated(true);
}

void QZFeedbackViewController::handleTapAction(ui::GestureRecognizer&) { view()->endEditing(true); }

bool QZFeedbackViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, ui::Touch& touch) {
    // The touch is converted into the text box's coordinates before testing it against the box's
    // bounds.
    const auto point = touch.locationInView(textView_.get());
    const bool inside = textView_->bounds().contains(point);
    // A touch outside the box while the box is editing ends editing half a second later on the
    // main loop. The weak pointer and the isViewLoaded check skip this if the screen has gone.
    if (!inside && textView_->isTextViewFirstResponder()) {
        std::weak_ptr<QZFeedbackViewController> weak = sharedAs<QZFeedbackViewController>();
        dispatch::mainloop::after(500ms, [weak] {
            if (auto self = weak.lock(); self && self->isViewLoaded()) self->view()->endEditing(true);
        });
    }
    // Always true, so handleTapAction also runs for every touch.
    return true;
}

bool QZFeedbackViewController::gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&,
                                                                              ui::GestureRecognizer&) {
    // Always true, so this tap works alongside the tag list's and the text box's own recognizers.
    return true;
}

void QZFeedbackViewController::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    // The scroll view is compared by address, so only a drag of the screen's own scroll view
    // dismisses the keyboard.
    if (&scrollView == scrollView_.get()) view()->endEditing(true);
}

void QZFeedbackViewController::tagListDidTapTag(ui::TagListView&, const std::string& text, std::size_t index,
                                                bool selected) {
    // Logging only; selection state is read from the tag list at commit time.
    QZLOGF("Tap tag: %s, at: %ld, selected: %d", text.c_str(), static_cast<long>(index), selected ? 1 : 0);
}

void QZFeedbackViewController::tagListDidUpdateContentSize(ui::TagListView&, ui::Size size) {
    QZLOGF("text tag collection: %s new content size: %s", "tagListView", ui::toString(size).c_str());
}

// ---- the keyboard --------------------------------------------------------------

void QZFeedbackViewController::keyboardWillShow(const foundation::Notification& notification) {
    // Only the text box's editing moves the content.
    if (!textView_ || !textView_->isTextViewFirstResponder()) return;
    const auto end = ui::Keyboard::rectFromValue(notification.userInfo[ui::Keyboard::kFrameEndKey]);
    view()->layoutIfNeeded();
    const double keyboard = std::trunc(end.height());
    // Overlap is how far the box's bottom, plus a 10-point margin, falls below the keyboard's top.
    // For example, with a view height of 700, a keyboard of 300 and a box bottom at 500, the
    // overlap is 500 - 400 + 10 = 110.
    const double overlap = textView_->frame().maxY() - (view()->bounds().height() - keyboard) + 10;
    auto inset = scrollView_->contentInset();
    // Room is how far the content can already scroll. A content height of 760 in a 700-high view
    // gives 60; with an overlap of 110 the bottom inset grows by 50 so the 110 offset can be
    // reached.
    const double room =
        scrollView_->contentSize().height + inset.top + inset.bottom - scrollView_->bounds().height();
    if (overlap > room && room > 0) {
        inset.bottom += overlap - room;
        scrollView_->setContentInset(inset);
    }
    // The offset is set even when room is not positive and no inset was added.
    if (overlap > 0) scrollView_->setContentOffset({0, overlap}, true);
}

void QZFeedbackViewController::keyboardWillHide(const foundation::Notification&) {
    // The offset returns to 0 only when the content fits the scroll view; otherwise the offset,
    // and any bottom inset keyboardWillShow added, stay as they are.
    if (scrollView_->contentSize().height <= scrollView_->bounds().height())
        scrollView_->setContentOffset({0, 0}, true);
}
