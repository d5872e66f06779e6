// The alternative side panel's views: the stack of sections inside the
// scroller, their rebuilds, the folding of the messages and the devices, and
// the policy summary.
#include "view/home/leftSlideVey/QZMainVeySliderView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/base/QZPolicyContentView.h"
#include "view/home/leftSlide/QZSlideStyle.h"
#include "view/home/leftSlideVey/QZBezierPathView.h"
#include "view/home/leftSlideVey/QZPersionalMessVeyView.h"
#include "view/home/leftSlideVey/QZPersionalSecVeyMessageView.h"
#include "view/home/leftSlideVey/QZPersionalUsedDeviceVeyView.h"
#include "view/home/leftSlideVey/QZPersionalVerifyWayView.h"
#include "view/home/leftSlideVey/QZPolicyDisplayAllView.h"

namespace {

// Space left below the last visible row when a list's height is set.
constexpr double kListBottomMargin = 28;
constexpr double kPolicyBottomMargin = 12.5;
constexpr std::size_t kFoldedMessages = 3, kFoldedDevices = 2;
// The highest tags that an unfold looks for.
constexpr long kLastMessageTag = 1098, kLastDeviceTag = 1998;


// Shows or hides the views tagged first + j (j = 0, 1, ...) of each first tag,
// until none of the tags is found or the first reaches `last`.
void showTagged(ui::View& list, std::initializer_list<long> firsts, long last, bool shown) {
    // Tags are tried in steps: with firsts {103, 603}, j = 0 tries 103 and 603, j = 1 tries 104
    // and 604, and so on. Only the first of the firsts is checked against `last`.
    for (long j = 0; firsts.begin()[0] + j <= last; ++j) {
        bool found = false;
        for (long first : firsts) {
            if (auto view = list.viewWithTag(first + j)) {
                view->setHidden(!shown);
                found = true;
            }
        }
        // A step where none of the tags exists ends the walk, even if higher tags exist.
        if (!found) break;
    }
}

}  // namespace

QZMainVeySliderView::QZMainVeySliderView(const ui::Rect& frame) : ui::View(frame) {}

QZMainVeySliderView::~QZMainVeySliderView() = default;

std::shared_ptr<QZMainVeySliderView> QZMainVeySliderView::create(const ui::Rect& frame) {
    auto panel = std::make_shared<QZMainVeySliderView>(frame);
    // commonInit runs after make_shared because sectionHeader passes weak_from_this() as the
    // header delegate, which would be empty before the object is owned by a shared pointer.
    panel->commonInit();
    return panel;
}

void QZMainVeySliderView::commonInit() {
    // The blur is added first so it lies behind every other subview.
    blurView_ = qzslide::addDarkBlur(*this);
    dataPrepare();
    mainViews();

    // The profile is placed before the message section, which anchors to its bottom; devices then
    // anchor to messages and the level section to devices.
    personalMessView_ = QZPersionalMessVeyView::initWithFrame({}, mesDic_);
    contentView_->addSubview(personalMessView_);
    personalMessView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().top().trailing().equalTo(contentView_);
        make.height().equalTo(kProfileHeight);
    });
    messageViewSetup();
    deviceviewSetup();
    verifyViewSetup();
}

void QZMainVeySliderView::layoutSubviews() {
    // The blur was placed by frame, not by constraints, so it follows the bounds here.
    blurView_->setFrame(bounds());
    ui::View::layoutSubviews();
}

void QZMainVeySliderView::mainViews() {
    auto self = sharedAs<ui::View>();
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setBackgroundColor(ui::Color::clear());
    scrollView_->setAlwaysBounceVertical(true);
    addSubview(scrollView_);
    scrollView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(self).offset(20);
        make.leading().trailing().bottom().equalTo(self);
    });
    contentView_ = std::make_shared<ui::View>();
    contentView_->setBackgroundColor(ui::Color::clear());
    scrollView_->addSubview(contentView_);
    contentView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(scrollView_);
        make.width().equalTo(scrollView_);
        // The equal width allows only vertical scrolling; the low-priority height fills the
        // scroller when sections are short and gives way to the bottom pin from pinContent.
        make.height().equalTo(scrollView_).priorityLow();
    });
}

double QZMainVeySliderView::sectionWidth() const {
    const double width = bounds().width();
    // Before the first layout the panel's width is 0, so the screen's width is used instead.
    return width > 0 ? width : ui::Screen::main().bounds().width();
}

std::shared_ptr<QZPersionalTableViewVeyHeaderView> QZMainVeySliderView::sectionHeader(const std::string& style,
                                                                                     std::int64_t section,
                                                                                     const std::string& title) {
    auto header = QZPersionalTableViewVeyHeaderView::initWithFrame({0, 0, sectionWidth(), kHeaderHeight}, style);
    header->viewConstraint();
    header->setHeaderSection(section);
    header->setViewDelegate(weak_from_this());
    header->titleText(title);
    return header;
}

void QZMainVeySliderView::setListHeight(ui::View& list, const std::shared_ptr<ui::View>& reference) {
    // Lays out first so the reference row's frame is current: a row ending at y 100 gives a height
    // of 128, and a list without rows gives 28.
    layoutIfNeeded();
    auto ref = reference;
    if (!ref && !list.subviews().empty()) ref = list.subviews().back();
    const double bottom = ref ? ref->frame().maxY() : 0;
    list.updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(bottom + kListBottomMargin); });
}

void QZMainVeySliderView::pinContent(const std::shared_ptr<ui::View>& last) {
    // Remaking replaces the previous bottom pin, so the content always ends at exactly one
    // section, `last`.
    contentView_->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(scrollView_);
        make.width().equalTo(scrollView_);
        make.height().equalTo(scrollView_).priorityLow();
        make.bottom().equalTo(last->anchor(ui::LayoutAttribute::Bottom));
    });
}

// ---- messages

void QZMainVeySliderView::placeList(ui::View& container, const std::shared_ptr<ui::View>& header,
                                    const std::shared_ptr<ui::View>& list, double height,
                                    std::shared_ptr<ui::LayoutConstraint>& bottom) {
    // The list sits kGap below the header with a fixed starting height.
    auto box = container.sharedAs<ui::View>();
    container.addSubview(list);
    list->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(header->anchor(ui::LayoutAttribute::Bottom)).offset(kGap);
        make.leading().trailing().equalTo(box);
        make.height().equalTo(height);
    });
    // The container's previous bottom rule is switched off, so the container ends at the new
    // list's bottom; `bottom` keeps the new rule for the next rebuild.
    if (bottom) bottom->setActive(false);
    bottom = container.makeConstraints([&](ui::ConstraintMaker& make) {
        make.bottom().equalTo(list->anchor(ui::LayoutAttribute::Bottom));
    }).front();
}

void QZMainVeySliderView::refreshSection(QZPersionalTableViewVeyHeaderView& header, std::size_t title,
                                         bool foldable) {
    // A title index past the end shows an empty title.
    header.titleText(headerTitleArray_.size() > title ? headerTitleArray_[title] : "");
    header.refreshButtonTitle();
    header.showDetailBtn()->setHidden(!foldable);
    // An unselected button means folded, matching the folded state each list rebuild ends in.
    header.showDetailBtn()->setSelected(false);
}

void QZMainVeySliderView::addMessageList() {
    // The list is built from scratch at 142.5 high; foldMessages then sets its real height.
    secMessageView_ = QZPersionalSecVeyMessageView::initWithFrame({0, 0, sectionWidth(), 142.5});
    secMessageView_->setAllDataArray(perSecMesArray_);
    secMessageView_->setIsShowAll(true);
    secMessageView_->createTheInterfaceOfSecMessageView();
    placeList(*messageView_, messageHeaderView_, secMessageView_, 142.5, messageBottom_);
    foldMessages(false);
}

void QZMainVeySliderView::messageViewSetup() {
    messageView_ = std::make_shared<ui::View>();
    contentView_->addSubview(messageView_);
    // The messages take title index 3.
    messageHeaderView_ = sectionHeader("1", kMessageSection, headerTitleArray_.size() > 3 ? headerTitleArray_[3] : "");
    messageView_->addSubview(messageHeaderView_);
    messageHeaderView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().top().equalTo(messageView_);
        make.height().equalTo(kHeaderHeight);
    });
    messageView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(contentView_);
        make.top().equalTo(personalMessView_->anchor(ui::LayoutAttribute::Bottom));
    });
    addMessageList();
}

void QZMainVeySliderView::messageViewRefresh() {
    // The old list is removed before the new one is added; placeList switches off the old list's
    // bottom rule.
    if (secMessageView_) secMessageView_->removeFromSuperview();
    secMessageView_.reset();
    addMessageList();
    // The fold button appears only with more than 3 messages.
    refreshSection(*messageHeaderView_, 3, perSecMesArray_.size() > kFoldedMessages);
}

void QZMainVeySliderView::foldMessages(bool unfolded) {
    auto& list = *secMessageView_;
    showTagged(list, {103, 603}, kLastMessageTag, unfolded);
    // Folded, the rows tagged from 103 and 603 are hidden and the list ends at the view tagged
    // 102; unfolded, or when 102 is missing, it ends at its last subview.
    setListHeight(list, unfolded ? nullptr : list.viewWithTag(102));
}

// ---- used devices

void QZMainVeySliderView::addDeviceList() {
    persionalUsedDeviceView_ = QZPersionalUsedDeviceVeyView::initWithFrame({0, 0, sectionWidth(), kHeaderHeight});
    persionalUsedDeviceView_->setIsShowAllMess(true);
    persionalUsedDeviceView_->createTheInterfaceOfUsedDeviceViewConstraintWith(perDevicesMesArray_);
    placeList(*deviceView_, deviceHeaderView_, persionalUsedDeviceView_, kHeaderHeight, deviceBottom_);
    foldDevices(false);
}

void QZMainVeySliderView::deviceviewSetup() {
    deviceView_ = std::make_shared<ui::View>();
    contentView_->addSubview(deviceView_);
    deviceHeaderView_ = sectionHeader("1", kDeviceSection, headerTitleArray_.size() > 1 ? headerTitleArray_[1] : "");
    deviceView_->addSubview(deviceHeaderView_);
    deviceHeaderView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(contentView_);
        make.top().equalTo(deviceView_);
        make.height().equalTo(kHeaderHeight);
    });
    deviceView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(contentView_);
        make.top().equalTo(messageView_->anchor(ui::LayoutAttribute::Bottom));
    });
    addDeviceList();
}

void QZMainVeySliderView::deviceviewRefresh() {
    if (persionalUsedDeviceView_) persionalUsedDeviceView_->removeFromSuperview();
    persionalUsedDeviceView_.reset();
    addDeviceList();
    refreshSection(*deviceHeaderView_, 1, perDevicesMesArray_.size() > kFoldedDevices);
}

void QZMainVeySliderView::foldDevices(bool unfolded) {
    auto& list = *persionalUsedDeviceView_;
    // Device rows carry tags starting at 1002, 2002 and 3002.
    showTagged(list, {1002, 2002, 3002}, kLastDeviceTag, unfolded);
    const bool few = perDevicesMesArray_.size() <= kFoldedDevices;
    // With 2 devices or fewer nothing is hidden, so the height runs to the last subview even while
    // folded.
    setListHeight(list, unfolded || few ? nullptr : list.viewWithTag(1001));
}

// ---- security level

void QZMainVeySliderView::verifyViewSetup() {
    // The level section is rebuilt at each call and pins the content's bottom to itself.
    if (verifyView_) verifyView_->removeFromSuperview();
    verifyView_ = std::make_shared<ui::View>();
    contentView_->addSubview(verifyView_);
    auto header = sectionHeader("3", kLevelSection, headerTitleArray_.size() > 2 ? headerTitleArray_[2] : "");
    verifyView_->addSubview(header);
    header->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().top().equalTo(verifyView_);
        make.height().equalTo(kHeaderHeight);
    });
    verifyWayView_ = QZPersionalVerifyWayView::initWithFrame({0, 0, sectionWidth(), 132.5});
    verifyView_->addSubview(verifyWayView_);
    verifyWayView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(header->anchor(ui::LayoutAttribute::Bottom)).offset(kGap);
        make.leading().trailing().equalTo(verifyView_);
        make.height().equalTo(132.5);
    });
    verifyView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(contentView_);
        make.top().equalTo(deviceView_->anchor(ui::LayoutAttribute::Bottom));
        // The section's height comes from the verify-way view, 132.5 plus the gap below the
        // header.
        make.bottom().equalTo(verifyWayView_->anchor(ui::LayoutAttribute::Bottom));
    });
    pinContent(verifyView_);
}

void QZMainVeySliderView::refreshData() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    personalMessView_->refreshDataWithName(store.userRealName().value_or(""), store.userPhoneNumber().value_or(""),
                                           store.loginCompanyName().value_or(""),
                                           store.loginCompanyCode().value_or(""));
    // The sections are rebuilt in their anchoring order: messages, devices, then the level
    // section.
    messageViewRefresh();
    deviceviewRefresh();
    verifyViewSetup();
}

// ---- policy summary

void QZMainVeySliderView::policyViewSetupForData(const Categories& categories) {
    // The whole policy section is rebuilt at each call.
    if (policyView_) policyView_->removeFromSuperview();
    policyView_.reset();
    policyContentView_.reset();
    // Only the restrictions that name at least one application get a row; with
    // none (or for a common user) there is no policy section at all.
    Categories kept;
    for (const auto& category : categories)
        if (category.mes && !category.mes->empty()) kept.push_back(category);
    // With no category holding icons, or for a common user, the content ends at the level section.
    if (kept.empty() || QZLocalPersistenceUtil::sharedInstance().isCommonUser()) {
        pinContent(verifyView_);
        return;
    }
    const double W = sectionWidth();
    policyView_ = std::make_shared<ui::View>();
    contentView_->addSubview(policyView_);
    policyView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().equalTo(contentView_);
        make.top().equalTo(verifyView_->anchor(ui::LayoutAttribute::Bottom));
    });
    auto header = sectionHeader("3", kDeviceSection, QZLocalizedString("QZSlideView_my_applicationStrategy"));
    policyView_->addSubview(header);
    header->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().top().equalTo(policyView_);
        make.height().equalTo(kHeaderHeight);
    });
    // The 90-high frame is only a starting size; the constraints below decide the card's height.
    policyContentView_ = std::make_shared<QZPolicyContentView>(ui::Rect{0, 0, W, 90});
    policyView_->addSubview(policyContentView_);
    policyContentView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().trailing().bottom().equalTo(policyView_);
        make.top().equalTo(header->anchor(ui::LayoutAttribute::Bottom)).offset(kGap);
    });

    std::shared_ptr<QZPolicyDisplayAllView> previous;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        auto row = QZPolicyDisplayAllView::initWithFrame({0, 0, W, 87.5});
        row->backView()->setBtnImageArray(*kept[i].mes);
        row->commonInit();
        row->titleText(kept[i].note);
        // The detail shows the category's icon count; when the localized result is exactly "1
        // apps" it becomes "1 app", and other texts are left as they are.
        std::string detail = qzslide::fillFormat(QZLocalizedString("QZMainMessView_total_apps"),
                                                 std::to_string(kept[i].mes->size()));
        if (detail == "1 apps") detail = "1 app";
        row->detailText(detail);
        // The last row's separator line is hidden.
        if (i + 1 == kept.size()) row->lineHidden(true);
        policyContentView_->addSubview(row);
        row->makeConstraints([&](ui::ConstraintMaker& make) {
            make.leading().trailing().equalTo(policyContentView_);
            // Rows are chained, each starting at the bottom of the one before, the first at the
            // card's top.
            if (previous)
                make.top().equalTo(previous->anchor(ui::LayoutAttribute::Bottom));
            else
                make.top().equalTo(policyContentView_);
        });
        previous = row;
    }
    // Without a row the card ends at its own top, under the header alone.
    policyContentView_->makeConstraints([&](ui::ConstraintMaker& make) {
        if (previous)
            make.bottom().equalTo(previous->anchor(ui::LayoutAttribute::Bottom)).offset(kPolicyBottomMargin);
        else
            make.height().equalTo(0);
    });
    // The content now ends at the policy section.
    pinContent(policyView_);
}

// ---- folding

void QZMainVeySliderView::showOrHideMessageMethondWith(std::int64_t section) {
    // Taps from any other section change nothing.
    if (section != kMessageSection && section != kDeviceSection) return;
    const bool messages = section == kMessageSection;
    auto header = messages ? messageHeaderView_ : deviceHeaderView_;
    auto& button = *header->showDetailBtn();
    // A selected button means unfolded: the selection flips first and the new value decides how
    // the list is shown.
    button.setSelected(!button.isSelected());
    if (messages)
        foldMessages(button.isSelected());
    else
        foldDevices(button.isSelected());
}
