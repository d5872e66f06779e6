/*
 * Shows an application's detail as one frame-laid page in a scroll view, with a bar holding the
 * operation button fixed below it. createTheViewOfNewAppDetailcontroller stacks the header,
 * introduction, latest news (a 1-point spacer when the record's platform is 3), notices and
 * delivery information, each starting at the previous section's maxY. The fold toggles re-render
 * one section in place and call restack, which moves the later sections and the content size to
 * match; isMoreInfo_ and isMoreNews_ hold whether each text is folded now. The page is rebuilt by
 * showRecord and on a size change, while a status-bar frame change, observed only between
 * viewWillAppear and viewWillDisappear, only resizes the scroll view and the bar.
 */
#include "controllers/applist/controllers/QZNewAppDetailViewController.h"

#include <algorithm>
#include <vector>

#include "controllers/applist/controllers/QZAppDetailHeaderCell.h"
#include "controllers/applist/controllers/QZDetailPageLabel.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/URLImageView.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/QZFoldText.h"
#include "view/QZImageTool.h"
#include "view/home/QZScreenIconView.h"

using qzdetailpage::label;

namespace {

const ui::Color kDarkText = ui::Color::rgb(51, 51, 51);
const ui::Color kBodyText = ui::Color::rgb(140, 140, 140);
const ui::Color kSeparator = ui::Color::rgb(236, 236, 236);
const ui::Color kTagBlue = ui::Color::rgb(77, 123, 254);
const ui::Color kBarBorder = ui::Color::rgb(229, 229, 229);
const ui::Color kButtonBlue = ui::Color::rgb(78, 161, 255);

// Characters of four lines at 14 points with a kern of 1; the folded form
// keeps five fewer and ends in five dots; both forms end in six blanks.
constexpr float kTextSize = 14, kTextKern = 1;
constexpr long kFoldKeeps = 5;
constexpr const char* kFoldDots = ".....";
constexpr const char* kTrailingBlanks = "      ";
// Notices beyond this count start hidden; the section then folds, and the notice toggle shows
// them.
constexpr long kShownNotices = 4;

std::shared_ptr<ui::View> line(const ui::Rect& frame) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(kSeparator);
    return v;
}

// A section of the page: white, with a separator at its top and its title.
std::pair<std::shared_ptr<ui::View>, std::shared_ptr<ui::Label>> section(const ui::Rect& frame, double titleWidth,
                                                                         const char* titleKey) {
    auto v = std::make_shared<ui::View>(frame);
    v->setBackgroundColor(ui::Color::white());
    // The separator starts 15 points in and runs to the right edge. The title sits at (15, 10) and
    // is 20 high, which callers use to centre it in an empty section and to place rows below it.
    v->addSubview(line({15, 0, frame.width() - 15, 1}));
    auto title = label({15, 10, titleWidth, 20}, QZLocalizedString(titleKey), 14, kDarkText);
    v->addSubview(title);
    return {v, title};
}

// A text of the page: white, neither editable nor scrolling.
std::shared_ptr<ui::TextView> pageText(const ui::Rect& frame) {
    auto text = std::make_shared<ui::TextView>(frame);
    text->setBackgroundColor(ui::Color::white());
    text->setEditable(false);
    text->setScrollEnabled(false);
    return text;
}

// A clear button over a part of the page whose taps fold and unfold it.
std::shared_ptr<ui::Button> foldButton(const ui::Rect& frame, const char* identifier) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setFrame(frame);
    b->setBackgroundColor(ui::Color::clear());
    b->setAccessibilityIdentifier(identifier);
    return b;
}

// setHeight keeps the origin and width and setTop keeps x and size, so sections can be resized and
// moved independently.
void setHeight(ui::View& v, double height) {
    auto f = v.frame();
    f.size.height = height;
    v.setFrame(f);
}

void setTop(ui::View& v, double y) {
    auto f = v.frame();
    f.origin.y = y;
    v.setFrame(f);
}

}  // namespace

QZNewAppDetailViewController::QZNewAppDetailViewController() : QZAppDetailController2010(QZAppDetailVariant::kOlder) {}

void QZNewAppDetailViewController::registerClass() {
    // Registers the class by its own name, with QZAppDetailController2010 given as its base, in
    // the shared registry.
    ui::ClassRegistry::shared().registerClass<QZNewAppDetailViewController>("QZNewAppDetailViewController",
                                                                           "QZAppDetailController2010");
}

// Example: on a 375 × 812 screen whose status bar is not 20 high, extra is 40, and a height of 812
// gives 812 − 64 − 50 − 40 = 658. On a screen of another size with a 20-point bar, nothing extra
// is taken.
double QZNewAppDetailViewController::pageHeight(double height) {
    const auto& screen = ui::Screen::main();
    const auto size = screen.bounds().size;
    const bool notched = (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
    const double extra = (screen.statusBarHeight() != 20 ? 20 : 0) + (notched ? 20 : 0);
    return height - 64 - 50 - extra;
}

double QZNewAppDetailViewController::screenWidth() const { return ui::Screen::main().bounds().width(); }

// ---- life cycle

void QZNewAppDetailViewController::viewWillAppear(bool animated) {
    QZAppDetailController2010::viewWillAppear(animated);
    // Only a weak pointer is captured, so the closure does not keep the controller alive; a
    // notification arriving after the controller is gone does nothing.
    std::weak_ptr<QZNewAppDetailViewController> weak = sharedAs<QZNewAppDetailViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::Application::DidChangeStatusBarFrameNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->callInFrameAdjust();
        });
}

void QZNewAppDetailViewController::viewWillDisappear(bool animated) {
    QZAppDetailController2010::viewWillDisappear(animated);
    // This pairs with the registration in viewWillAppear, so frame adjustments happen only while
    // the page is on screen.
    foundation::NotificationCenter::defaultCenter().removeObserver(this, ui::Application::DidChangeStatusBarFrameNotification);
}

void QZNewAppDetailViewController::viewWillTransitionToSize(ui::Size size) {
    QZViewController::viewWillTransitionToSize(size);
    // Before a reply there is no page to turn, and the removed page stays as it is.
    if (!pageBuilt_ || isRemovedPageShown()) return;
    const auto subviews = view()->subviews();  // a copy: removing changes the list
    for (const auto& v : subviews) v->removeFromSuperview();
    // Every subview of the root view, not only the page and bar, is removed before the page is
    // rebuilt at the new size.
    createTheViewOfNewAppDetailcontroller(size);
}

void QZNewAppDetailViewController::callInFrameAdjust() {
    // Only frames change here: the content is not rebuilt, and nothing happens before the page
    // exists.
    if (!BgScrollView_ || !bottomBar_) return;
    const auto bounds = ui::Screen::main().bounds();
    const double height = pageHeight(bounds.height());
    BgScrollView_->setFrame({0, 0, bounds.width(), height});
    bottomBar_->setFrame({-1, height, bounds.width() + 2, 51});
}

void QZNewAppDetailViewController::showRecord() {
    const auto bounds = ui::Screen::main().bounds();
    // A rebuild first removes the old page and bar so two copies are not stacked; before the first
    // build there is nothing to remove.
    if (pageBuilt_) {
        if (BgScrollView_) BgScrollView_->removeFromSuperview();
        if (bottomBar_) bottomBar_->removeFromSuperview();
    }
    createTheViewOfNewAppDetailcontroller(bounds.size);
}

void QZNewAppDetailViewController::removePageViews() {
    if (BgScrollView_) BgScrollView_->removeFromSuperview();
    if (bottomBar_) bottomBar_->removeFromSuperview();
}

// ---- the page

void QZNewAppDetailViewController::showText(ui::TextView& view, const std::string& text, bool& folded, bool fold) {
    const long n = QZFoldText::judge(view, kTextSize, kTextKern);
    const long length = QZFoldText::length(text);
    // A text of n − 6 characters would be cut past its end: it shows whole.
    const bool foldable = length + 6 >= n && length >= n - kFoldKeeps;
    // folded ends true only when folding is asked and the text is long enough. Example with n =
    // 100: a text of 120 folds to its first 95 characters, five dots and six blanks. A text of 94
    // shows whole plus six blanks, and folded becomes false even though fold was asked.
    folded = fold && foldable;
    const std::string form = folded ? QZFoldText::cut(text, n - kFoldKeeps) + kFoldDots + kTrailingBlanks
                                    : text + kTrailingBlanks;
    view.setFont(ui::Font::systemFont(kTextSize));
    view.setAttributedText(QZFoldText::styled(form, kTextSize));
    auto frame = view.frame();
    // The height is measured from the text just set, at the view's width, so a folded text gives a
    // shorter frame; callers place the following views from this frame.
    frame.size.height = QZFoldText::heightForString(view, static_cast<float>(frame.width()));
    view.setFrame(frame);
    view.setTextColor(kBodyText);
}

void QZNewAppDetailViewController::placeArrow(ui::View& holder, long tag, bool folded, double fromBottom) {
    // The arrow is found by tag and reused, so toggling never adds a second one. It sits 25 points
    // from the right and fromBottom above the holder's bottom, which is read after showText has
    // set the new height.
    auto arrow = std::dynamic_pointer_cast<ui::ImageView>(holder.viewWithTag(tag));
    if (!arrow) {
        arrow = std::make_shared<ui::ImageView>();
        arrow->setTag(tag);
        holder.addSubview(arrow);
    }
    arrow->setImage(QZImageTool::imageFormBundleImageName(folded ? "arrow_down" : "arrow_up"));
    const auto f = holder.frame();
    arrow->setFrame({f.width() - 25, f.height() - fromBottom, 14, 10});
}

void QZNewAppDetailViewController::createTheViewOfNewAppDetailcontroller(ui::Size size) {
    const auto& record = appInfoModel();
    // Without a record nothing is built and pageBuilt_ keeps its value, so before a first build
    // viewWillTransitionToSize keeps skipping.
    if (!record) return;
    const double W = size.width;
    auto root = view();
    pageBuilt_ = true;

    BgScrollView_ = std::make_shared<ui::ScrollView>();
    BgScrollView_->setBackgroundColor(ui::Color::white());
    BgScrollView_->setShowsVerticalScrollIndicator(false);
    root->addSubview(BgScrollView_);
    auto page = BgScrollView_;

    // Header.
    auto icon = std::make_shared<ui::URLImageView>(ui::Rect{17, 16, 70, 70});
    icon->setBackgroundColor(ui::Color::clear());
    icon->layer()->setCornerRadius(14);
    icon->setClipsToBounds(true);
    QZScreenIconView::loadIconWithFid(*icon, record->iconFid.value_or(""));
    page->addSubview(icon);
    auto name = label({icon->frame().maxX() + 12, icon->frame().y() + 2, 200, 16}, record->appName.value_or(""), 15,
                      kDarkText);
    page->addSubview(name);
    const auto nf = name->frame();
    auto info = label({nf.x(), nf.maxY() + 6, nf.width(), nf.height() - 3},
                      QZAppDetailHeaderCell::appInfoText(record->versionName.value_or(""), record->appSize.value_or(0)),
                      12, kDarkText);
    page->addSubview(info);
    const auto tags = QZAppDetailHeaderCell::tagTexts(*record);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        auto tag = label({info->frame().x() + 58.0 * static_cast<double>(i), info->frame().maxY() + 9, 50, 20}, tags[i],
                         10, kTagBlue);
        tag->setTextAlignment(ui::TextAlignment::Center);
        tag->setBackgroundColor(ui::Color::white());
        tag->layer()->setBorderColor(kTagBlue);
        tag->layer()->setBorderWidth(0.5);
        tag->layer()->setCornerRadius(10);
        tag->setClipsToBounds(true);
        page->addSubview(tag);
    }
    // The separator's y follows the icon, the tallest part of the header.
    auto separator = line({0, icon->frame().maxY() + 11, W, 1});
    page->addSubview(separator);

    // Introduction.
    auto introTitle = label({15, separator->frame().maxY() + 10, 100, 16},
                            QZLocalizedString("QZNewAppDetailViewController_app_introduction"), 14, kDarkText);
    page->addSubview(introTitle);
    const double left = introTitle->frame().x();
    // The text spans the width less the title's left inset on both sides (W − 30 with left 15); 80
    // is only a starting height that showText replaces.
    intrTextView_ = pageText({left, introTitle->frame().maxY() + 5, W - 2 * left, 80});
    const std::string description = record->appDesc.value_or("");
    // With fold true, isMoreInfo_ comes out true only for a description long enough to fold, and
    // only then are an arrow and a covering button added.
    showText(*intrTextView_, description, isMoreInfo_, true);
    page->addSubview(intrTextView_);
    if (isMoreInfo_) {
        placeArrow(*intrTextView_, kIntroductionArrowTag, true, 22);
        auto unfold = foldButton(intrTextView_->frame(), "introductionFold");
        unfold->addTarget(sharedAs<QZNewAppDetailViewController>(), &QZNewAppDetailViewController::showTheAllIntruduction,
                          ui::ControlEventTouchUpInside);
        page->addSubview(unfold);
    }
    const double introHeight = intrTextView_->frame().height();
    // An empty description keeps its text view's height but hides it, and moves the title toward
    // the middle of that space: with introHeight 30 the title moves down by (30 + 31) / 2 − 18 =
    // 12.5 points.
    if (description.empty()) {
        setTop(*introTitle, introTitle->frame().y() + (introHeight + 10 + 16 + 5) / 2 - 18);
        intrTextView_->setHidden(true);
    }
    // An empty section is as high as this.
    const double emptyHeight = std::min(introHeight + 31, 64.0);

    // Latest news: none for an H5 application, whose spacer is one point high.
    upDatetextView_.reset();
    // For platform 3, upDatetextView_ stays null after the reset above, so showTheAllUpdateView
    // does nothing on such a page.
    if (record->platform && foundation::Value(*record->platform).intValue() == 3) {
        upDateView_ = std::make_shared<ui::View>(ui::Rect{0, intrTextView_->frame().maxY(), W, 1});
        upDateView_->setBackgroundColor(ui::Color::clear());
    } else {
        auto [news, title] = section({0, intrTextView_->frame().maxY(), W, 128}, 100,
                                     "QZNewAppDetailViewController_latest_dynamic_state");
        upDateView_ = news;
        upDatetextView_ = pageText({title->frame().x(), title->frame().maxY() + 5, W - 2 * left, 80});
        const std::string abstract = record->abstract.value_or("");
        showText(*upDatetextView_, abstract, isMoreNews_, true);
        news->addSubview(upDatetextView_);
        // The section ends where its text ends. A fold extends it to 5 below the button, and an
        // empty abstract overrides both with emptyHeight and a centred title: 64 / 2 − 10 = 22.
        setHeight(*news, upDatetextView_->frame().maxY());
        if (isMoreNews_) {
            placeArrow(*upDatetextView_, kNewsArrowTag, true, 17);
            auto unfold = foldButton(upDatetextView_->frame(), "newsFold");
            unfold->addTarget(sharedAs<QZNewAppDetailViewController>(), &QZNewAppDetailViewController::showTheAllUpdateView,
                              ui::ControlEventTouchUpInside);
            news->addSubview(unfold);
            setHeight(*news, unfold->frame().maxY() + 5);
        }
        if (abstract.empty()) {
            setHeight(*news, emptyHeight);
            setTop(*title, emptyHeight / 2 - 10);
            upDatetextView_->setHidden(true);
        }
    }
    page->addSubview(upDateView_);

    // Notices.
    const auto notices = noticeArr().value_or(std::vector<std::string>{});
    auto [notice, noticeTitle] =
        section({0, upDateView_->frame().maxY(), W, 128}, 200, "QZNewAppDetailViewController_notice_message");
    noticeView_ = notice;
    lastNoticeLabel_.reset();
    const auto tf = noticeTitle->frame();
    // Rows stack 20 points apart below the title and are tagged from kFirstNoticeTag in order;
    // showTheNoticeView relies on this to find the fourth row and the hidden rows.
    // lastNoticeLabel_ ends as the last row, or null when there are no notices.
    for (std::size_t i = 0; i < notices.size(); ++i) {
        auto row = label({tf.x() + 5, tf.maxY() + 7 + 20.0 * static_cast<double>(i), 260, 20}, notices[i], 14, kBodyText);
        row->setTag(kFirstNoticeTag + static_cast<long>(i));
        row->setHidden(static_cast<long>(i) >= kShownNotices);
        notice->addSubview(row);
        lastNoticeLabel_ = row;
    }
    const long count = static_cast<long>(notices.size());
    // Heights with the title ending at 30: three notices give 30 + 7 + 60 + 10 = 107. Six give the
    // fourth row's bottom (37 + 60 + 20 = 117) plus 5, which is 122, with the rest hidden.
    if (count == 0) {
        setHeight(*notice, emptyHeight);
        setTop(*noticeTitle, emptyHeight / 2 - 10);
    } else if (count <= kShownNotices) {
        setHeight(*notice, tf.maxY() + 7 + 20.0 * static_cast<double>(count) + 10);
    } else {
        setHeight(*notice, notice->viewWithTag(kFirstNoticeTag + kShownNotices - 1)->frame().maxY() + 5);
        const double h = notice->frame().height();
        auto arrow = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("arrow_down"));
        arrow->setFrame({W - 40, h - 22, 14, 10});
        arrow->setTag(kNoticeArrowTag);
        notice->addSubview(arrow);
        // The toggle is added last, so it lies over the rows and the arrow and takes taps anywhere
        // in the section.
        auto toggle = foldButton({0, 0, W, h}, "noticeFold");
        toggle->addTarget(sharedAs<QZNewAppDetailViewController>(), &QZNewAppDetailViewController::showTheNoticeView,
                          ui::ControlEventTouchUpInside);
        notice->addSubview(toggle);
    }
    page->addSubview(notice);

    // Delivery information.
    auto [publish, publishTitle] =
        section({0, notice->frame().maxY(), W, 128}, 200, "QZNewAppDetailViewController_deliver_information");
    publishView_ = publish;
    // Extra entries in the longer array are ignored, and a missing array gives no rows.
    const foundation::Value rows = record->appInformation(false);
    const auto* titles = rows["title"].asArray();
    const auto* values = rows["info"].asArray();
    const std::size_t rowCount = titles && values ? std::min(titles->size(), values->size()) : 0;
    const auto pf = publishTitle->frame();
    // Values take the root view's width less 135 points: the 20-point left inset, the 80-point
    // title, a 20-point gap and 15 on the right.
    const double valueWidth = root->frame().width() - 135;
    double bottom = pf.maxY() + 7;
    for (std::size_t i = 0; i < rowCount; ++i) {
        // The first three rows sit at fixed 20-point steps, and each later row starts at the
        // previous value's bottom. Only row index 2, whose height can exceed 20, pushes the rows
        // after it down.
        const double y = i < 3 ? pf.maxY() + 7 + 20.0 * static_cast<double>(i) : bottom;
        auto title = label({pf.x() + 5, y, 80, 20}, (*titles)[i].stringValue(), 14, kBodyText);
        publish->addSubview(title);
        auto value = label({title->frame().maxX() + 20, y, valueWidth, 20}, (*values)[i].stringValue(), 14, kBodyText);
        if (i == 2) {
            // The package name wraps at any character and takes the height it needs.
            value->setNumberOfLines(0);
            value->setLineBreakMode(ui::LineBreakMode::CharWrapping);
            setHeight(*value, value->sizeThatFits({valueWidth, 1e6}).height + 5);
        }
        publish->addSubview(value);
        bottom = value->frame().maxY();
    }
    // A closing separator sits 10 below the last value, and the section reaches 60 below that
    // value, which sets the page's content height.
    publish->addSubview(line({15, bottom + 10, W - 15, 1}));
    setHeight(*publish, bottom + 60);
    page->addSubview(publish);

    // The page, and the bar with the operation button below it.
    const double height = pageHeight(size.height);
    // The scroll view takes its height from pageHeight, and its content reaches 20 points past the
    // delivery section.
    page->setFrame({0, 0, W, height});
    page->setContentSize({W, publish->frame().maxY() + 20});

    // The bar starts where the page ends and is 1 point wider on each side, so its 1-point side
    // borders fall just outside the screen.
    bottomBar_ = std::make_shared<ui::View>(ui::Rect{-1, height, W + 2, 51});
    bottomBar_->setBackgroundColor(ui::Color::white());
    bottomBar_->layer()->setBorderWidth(1);
    bottomBar_->layer()->setBorderColor(kBarBorder);
    bottomBar_->setTag(kBottomBarTag);
    root->addSubview(bottomBar_);
    auto button = operationButton();
    button->setFrame({(W - 200) / 2, 5, 200, 40});
    button->layer()->setCornerRadius(20);
    button->setBackgroundColor(kButtonBlue);
    bottomBar_->addSubview(button);
    setTheAppStateOnButton();
}

// ---- folds

void QZNewAppDetailViewController::restack() {
    // restack needs a built page. It moves each section to start at the bottom of the one before,
    // sets the content height from the delivery section, and leaves every section's height
    // unchanged.
    setTop(*noticeView_, upDateView_->frame().maxY());
    setTop(*publishView_, noticeView_->frame().maxY());
    BgScrollView_->setContentSize({screenWidth(), publishView_->frame().maxY() + 20});
}

void QZNewAppDetailViewController::showTheAllIntruduction(ui::Control& sender) {
    if (!intrTextView_ || !upDateView_ || !appInfoModel()) return;
    // Passing !isMoreInfo_ asks for the opposite of the current state; showText then sets
    // isMoreInfo_ to what it actually shows, and the arrow follows that.
    showText(*intrTextView_, appInfoModel()->appDesc.value_or(""), isMoreInfo_, !isMoreInfo_);
    placeArrow(*intrTextView_, kIntroductionArrowTag, isMoreInfo_, 22);
    // The news section moves to the new end of the introduction before restack moves the sections
    // below it.
    upDateView_->setFrame({0, intrTextView_->frame().maxY(), screenWidth(), upDateView_->frame().height()});
    restack();
    // The button is resized to the text so it keeps covering the whole text, now longer or
    // shorter.
    sender.setFrame(intrTextView_->frame());
}

void QZNewAppDetailViewController::showTheAllUpdateView(ui::Control& sender) {
    if (!upDatetextView_ || !upDateView_ || !appInfoModel()) return;
    showText(*upDatetextView_, appInfoModel()->abstract.value_or(""), isMoreNews_, !isMoreNews_);
    placeArrow(*upDatetextView_, kNewsArrowTag, isMoreNews_, 17);
    // Here the news text's top stays put; the section grows or shrinks to end 5 below the resized
    // button.
    sender.setFrame(upDatetextView_->frame());
    upDateView_->setFrame({0, upDateView_->frame().y(), screenWidth(), sender.frame().maxY() + 5});
    restack();
}

void QZNewAppDetailViewController::showTheNoticeView(ui::Control& sender) {
    if (!noticeView_ || !lastNoticeLabel_) return;
    // The button's selected state is the notice fold state: selected means unfolded.
    sender.setSelected(!sender.isSelected());
    const bool unfolded = sender.isSelected();
    auto fourth = noticeView_->viewWithTag(kFirstNoticeTag + kShownNotices - 1);
    // The unfolded height reaches 5 below the last notice and the folded height 5 below the
    // fourth. With the title ending at 30, six notices give 162 unfolded and 122 folded.
    const double height = unfolded || !fourth ? lastNoticeLabel_->frame().maxY() + 5 : fourth->frame().maxY() + 5;
    setHeight(*noticeView_, height);
    // Rows from the fifth tag through the last notice's tag are shown or hidden together.
    for (long tag = kFirstNoticeTag + kShownNotices; tag <= lastNoticeLabel_->tag(); ++tag)
        if (auto row = noticeView_->viewWithTag(tag)) row->setHidden(!unfolded);
    if (auto arrow = std::dynamic_pointer_cast<ui::ImageView>(noticeView_->viewWithTag(kNoticeArrowTag))) {
        arrow->setImage(QZImageTool::imageFormBundleImageName(unfolded ? "arrow_up" : "arrow_down"));
        // The arrow stays 22 above the new bottom and points up while the list is open.
        arrow->setFrame({screenWidth() - 40, height - 22, 14, 10});
    }
    // The button again covers the whole section before restack moves the delivery section.
    sender.setFrame({0, 0, noticeView_->frame().width(), height});
    restack();
}
