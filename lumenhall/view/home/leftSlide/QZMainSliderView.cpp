/*
 * Builds the side panel's scrolling content and keeps each section's height in step with its data.
 * Setup reads the localized titles and the stored device history, then stacks the profile, message
 * and device blocks inside a content view. placeSections turns the cached list heights
 * messageListH_ and deviceListH_ into frames. The refresh methods recompute those heights from the
 * records, re-place the sections when a height changes, and add the blocks' heights into the
 * scroll view's content size. A header tap recomputes one list's height for its fold state and
 * animates the change behind a snapshot of that list's background.
 */
#include "view/home/leftSlide/QZMainSliderView.h"

#include <algorithm>
#include <cmath>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/VisualEffectView.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/home/leftSlide/QZPersionalMessView.h"
#include "view/home/leftSlide/QZPersionalSecMessageView.h"
#include "view/home/leftSlide/QZPersionalUsedDeviceView.h"
#include "view/home/leftSlide/QZSlideStyle.h"
#include "view/home/leftSlide/QZUsedDevices.h"

namespace {
constexpr double kHeaderHeight = 40;
constexpr double kProfileHeight = 111;
constexpr double kSectionGap = 15;
constexpr double kFoldedMessages = 3, kFoldedDevices = 2;

// Height of a device list showing k rows: 16 per row plus a 25 gap above, between and below the
// rows. k = 2 gives 32 + 75 = 107; k = 3 gives 48 + 100 = 148.
double deviceListHeight(double k) { return k * 16 + (k + 1) * 25; }
}  // namespace

QZMainSliderView::QZMainSliderView(const ui::Rect& frame) : ui::View(frame) {}

// Removes the skin_write_finish observer registered in commonInit.
QZMainSliderView::~QZMainSliderView() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<QZMainSliderView> QZMainSliderView::create(const ui::Rect& frame) {
    // commonInit is called here rather than in the constructor, because its sharedAs calls hand
    // the panel out as shared and weak pointers.
    auto panel = std::make_shared<QZMainSliderView>(frame);
    panel->commonInit();
    return panel;
}

void QZMainSliderView::commonInit() {
    // The blur is added first so it sits beneath every later subview.
    blurView_ = qzslide::addDarkBlur(*this);
    // dataPrepare has to come before the section setups, which read headerTitleArray_[0] and [1]
    // and size the device list from perDevicesMesArray_. mainViews has to come before them too,
    // since they add into contentView_.
    dataPrepare();
    mainViews();
    personalMessViewSetup();
    messageViewSetup();
    deviceviewSetup();
    // The closure captures only a weak pointer, so it does not keep the panel alive, and a
    // notification after the panel is gone does nothing.
    std::weak_ptr<QZMainSliderView> weak = sharedAs<QZMainSliderView>();
    foundation::NotificationCenter::defaultCenter().addObserver(sharedAs<QZMainSliderView>(), "skin_write_finish",
                                                                [weak](const foundation::Notification&) {
                                                                    if (auto self = weak.lock()) self->languageChanged();
                                                                });
    setNeedsLayout();
}

void QZMainSliderView::dataPrepare() {
    headerTitleArray_ = {QZLocalizedString("QZMainMessView_the_sproject_for_yourself"),
                         QZLocalizedString("QZMainMessView_used_devices_list"),
                         QZLocalizedString("QZMainMessView_the_level_of_Lumenhlal")};
    dealWithTheDataOfDeviceHistory();
}

void QZMainSliderView::dealWithTheDataOfDeviceHistory() {
    // Replaces the device list with the stored history for this device's formatted model name.
    // refreshData has to run afterwards for the list view to show it.
    perDevicesMesArray_ = qzslide::usedDevices(SSHardwareInfo::systemDeviceTypeFormatted(true));
}

void QZMainSliderView::mainViews() {
    scrollView_ = std::make_shared<ui::ScrollView>();
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setAlwaysBounceVertical(true);
    addSubview(scrollView_);
    contentView_ = std::make_shared<ui::View>();
    scrollView_->addSubview(contentView_);
}

void QZMainSliderView::personalMessViewSetup() {
    personalMessView_ = QZPersionalMessView::create();
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    // A tap anywhere on the profile block ends in handleHeaderTapAction, which posts the profile
    // notification.
    tap->addTarget(sharedAs<QZMainSliderView>(), &QZMainSliderView::handleHeaderTapAction);
    personalMessView_->addGestureRecognizer(tap);
    contentView_->addSubview(personalMessView_);
}

void QZMainSliderView::messageViewSetup() {
    messageView_ = std::make_shared<ui::View>();
    messageHeaderView_ = QZPersionalTableViewHeaderView::create();
    messageHeaderView_->setHeaderSection(kMessageSection);
    // The panel is the header's delegate; kMessageSection tells personalTableViewHeaderViewDidTap
    // which list to fold.
    messageHeaderView_->setDelegate(sharedAs<QZMainSliderView>());
    messageHeaderView_->setTitleText(headerTitleArray_[0]);
    secMessageView_ = QZPersionalSecMessageView::create();
    messageView_->addSubview(messageHeaderView_);
    messageView_->addSubview(secMessageView_);
    // Starting height before any data arrives. perSecMesArray_ is still empty here, so this gives
    // 3 × 61 + 25 = 208; updateMessageViewAlsoContentSize later replaces it with measured heights.
    messageListH_ = std::max<double>(static_cast<double>(perSecMesArray_.size()), 3) * 61 + 25;
    contentView_->addSubview(messageView_);
}

void QZMainSliderView::deviceviewSetup() {
    deviceView_ = std::make_shared<ui::View>();
    deviceHeaderView_ = QZPersionalTableViewHeaderView::create();
    deviceHeaderView_->setHeaderSection(kDeviceSection);
    deviceHeaderView_->setDelegate(sharedAs<QZMainSliderView>());
    deviceHeaderView_->setTitleText(headerTitleArray_[1]);
    persionalUsedDeviceView_ = QZPersionalUsedDeviceView::create();
    deviceView_->addSubview(deviceHeaderView_);
    deviceView_->addSubview(persionalUsedDeviceView_);
    // At least 2 rows of 41 plus 25, so 3 devices in the history give 3 × 41 + 25 = 148.
    // refreshData later switches to deviceListHeight.
    deviceListH_ = std::max<double>(static_cast<double>(perDevicesMesArray_.size()), 2) * 41 + 25;
    contentView_->addSubview(deviceView_);
}

void QZMainSliderView::placeSections() {
    // Stacks the blocks from the top of contentView_: the profile takes 0 to 111, the message
    // block starts at 111 with its 40-point header above the list, and the device block starts 15
    // below the message block's bottom.
    const double w = bounds().width();
    personalMessView_->setFrame({0, 0, w, kProfileHeight});
    messageView_->setFrame({0, kProfileHeight, w, messageListH_ + kHeaderHeight});
    messageHeaderView_->setFrame({0, 0, w, kHeaderHeight});
    secMessageView_->setFrame({0, kHeaderHeight, w, messageListH_});
    deviceView_->setFrame({0, messageView_->frame().maxY() + kSectionGap, w, deviceListH_ + kHeaderHeight});
    deviceHeaderView_->setFrame({0, 0, w, kHeaderHeight});
    persionalUsedDeviceView_->setFrame({0, kHeaderHeight, w, deviceListH_});
}

void QZMainSliderView::layoutSubviews() {
    ui::View::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    blurView_->setFrame(bounds());
    // The scroll view starts 20 below the top, and the content view another 20 inside it. Heights
    // are clamped at zero, so a panel shorter than these insets never gets a negative frame.
    scrollView_->setFrame({0, 20, w, std::max(0.0, h - 20)});
    contentView_->setFrame({0, 20, w, std::max(0.0, h - 40)});
    placeSections();
}

void QZMainSliderView::refreshProfile() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Missing stored values become empty strings, and an empty phone number shows the localized
    // unbound-phone text instead.
    const std::string name = store.userRealName().value_or("");
    std::string phone = store.userPhoneNumber().value_or("");
    if (phone.empty()) phone = QZLocalizedString("QZMainSettingsViewController_unbound_phone");
    personalMessView_->refreshDataWithName(name, phone, store.loginCompanyName().value_or(""),
                                           store.loginCompanyCode().value_or(""));
}

void QZMainSliderView::refreshData() {
    refreshProfile();
    // The profile block's height is the first term of the scroll content height.
    personalInfoMaxY_ = kProfileHeight;
    // false: the content size is set only once, at the end, after the device section's height is
    // known.
    updateMessageViewAlsoContentSize(false);

    const std::size_t n = perDevicesMesArray_.size();
    // The header can unfold the list only when there are more than 2 devices.
    deviceHeaderView_->setDetectTap(n > 2);
    // Rows shown: all of them when there are at most 2 or the header is unfolded, else 2. For
    // example, 5 devices folded give k = 2 and a list 107 high.
    const double k = (n <= 2 || deviceHeaderView_->isUnFolded()) ? static_cast<double>(n) : kFoldedDevices;
    const double height = deviceListHeight(k);
    // deviceListH_ and the section frames change only when k differs from the row count the list
    // view held before the setMessages call below. deviceViewH_ is set either way.
    if (static_cast<std::size_t>(k) != persionalUsedDeviceView_->messages().size()) {
        deviceListH_ = height;
        placeSections();
    }
    persionalUsedDeviceView_->setMessages(perDevicesMesArray_);
    deviceViewH_ = height + kHeaderHeight;
    updateContentSize();
}

QZMainSliderView::Records QZMainSliderView::sortModelElements(const Records& elements) {
    // Keeps the non-null records in their given order; nothing is sorted here.
    Records kept;
    for (const auto& e : elements)
        if (e) kept.push_back(e);
    return kept;
}

void QZMainSliderView::refreshTheDataOfViewAfterRequestWith(const Records&) {
    // The installed records are ignored; the device list is rebuilt from the stored history.
    dealWithTheDataOfDeviceHistory();
    refreshData();
}

void QZMainSliderView::refreshTheDataOfViewAfterRequestWithUpdateMessage(const Records& updates,
                                                                         const Records& recommended,
                                                                         const Records&) {
    // Updates keep their given order and come before every recommendation.
    Records list = sortModelElements(updates);
    Records recommendations = sortModelElements(recommended);
    // Newest first; records without a time follow, in their given order.
    std::stable_sort(recommendations.begin(), recommendations.end(), [](const auto& a, const auto& b) {
        if (!a->appPropertyTime || !b->appPropertyTime) return a->appPropertyTime.has_value() && !b->appPropertyTime;
        return *a->appPropertyTime > *b->appPropertyTime;
    });
    list.insert(list.end(), recommendations.begin(), recommendations.end());
    perSecMesArray_ = std::move(list);
    // true: the new message height goes straight into the content size.
    updateMessageViewAlsoContentSize(true);
}

double QZMainSliderView::measuredTextHeight(const std::string& text) {
    // Measured at the screen's width less 86, in the 14-point system font, rather than at the
    // panel's width. The height is floored, so 33.6 becomes 33.
    const double width = ui::Screen::main().bounds().width() - 86;
    return std::floor(ui::TextMeasure::measure(text, ui::Font::systemFont(14), width).height);
}

void QZMainSliderView::updateMessageViewAlsoContentSize(bool alsoContentSize) {
    const std::size_t n = perSecMesArray_.size();
    // The header can fold the list only when there are more than 3 messages.
    messageHeaderView_->setDetectTap(n > 3);
    std::vector<double> heights;
    double listHeight = 0;
    if (n > 0) {
        // Rows counted in the height: 3 when there are more than 3 and the list is folded, else
        // all of them.
        const std::size_t k = (n > 3 && !messageHeaderView_->isUnFolded()) ? 3 : n;
        double sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& r = *perSecMesArray_[i];
            const auto format = QZLocalizedString(r.isRecommend ? "QZMainMessView_apps_Recommanded"
                                                                : "QZMainMessView_appsNeedUpdate_number");
            // Each row is its message text height plus 22, measured with the same localized format
            // the row view fills. Heights are kept for every row so that an unfold can sum them
            // later.
            const double h = measuredTextHeight(qzslide::fillFormat(format, r.appName.value_or(""))) + 22;
            heights.push_back(h);
            if (i < k) sum += h;
        }
        // For example, 2 messages whose text measures 17 each give rows of 39, so the list is 78 +
        // 3 × 25 = 153.
        listHeight = sum + static_cast<double>(k + 1) * 25;
    } else {
        // With no records the list holds one placeholder row. Its height is the text height
        // without the 22 padding, and the list is that plus 50, e.g. 17 + 50 = 67.
        const double h0 = measuredTextHeight(QZLocalizedString("QZMainMessView_no_data"));
        heights.push_back(h0);
        listHeight = h0 + 50;
    }
    // Row heights have to be set before setAllDataArray, which reads them to place each row and
    // falls back to 36 for a missing one.
    secMessageView_->setRowHeights(heights);
    messageViewH_ = listHeight + kHeaderHeight;
    // The sections are re-placed only when the height changed.
    if (listHeight != messageListH_) {
        messageListH_ = listHeight;
        placeSections();
    }
    if (alsoContentSize) updateContentSize();
    // Each record becomes a row item; an empty list makes the row view show its no-data
    // placeholder.
    std::vector<QZPersionalSecMessageView::Item> items(perSecMesArray_.begin(), perSecMesArray_.end());
    secMessageView_->setAllDataArray(items);
}

void QZMainSliderView::updateContentSize() {
    // The content height is the three block heights plus 30; the width is left as it is.
    scrollView_->setContentSize(
        {scrollView_->contentSize().width, personalInfoMaxY_ + messageViewH_ + deviceViewH_ + 30});
}

void QZMainSliderView::personalTableViewHeaderViewDidTap(QZPersionalTableViewHeaderView& header) {
    const long section = header.headerSection();
    // A section other than messages or devices only refreshes the content size.
    if (section != kMessageSection && section != kDeviceSection) {
        updateContentSize();
        return;
    }
    const bool messages = section == kMessageSection;
    std::shared_ptr<QZRYNBaseView> list;
    double count = 0;
    if (messages) {
        list = secMessageView_;
        // The row view's item count, which is 1 when it shows the no-data placeholder.
        count = static_cast<double>(secMessageView_->allDataArray().size());
    } else {
        list = persionalUsedDeviceView_;
        count = static_cast<double>(persionalUsedDeviceView_->messages().size());
    }
    // Folded, the list shows 3 messages or 2 devices; unfolded, it shows all of its items.
    const double k = header.isUnFolded() ? count : (messages ? kFoldedMessages : kFoldedDevices);
    double height = 0;
    if (messages) {
        const auto& heights = secMessageView_->rowHeights();
        // Messages take 25 per gap plus the first k stored row heights. For example, unfolding 4
        // rows of 39 gives 5 × 25 + 156 = 281.
        height = (k + 1) * 25;
        for (std::size_t i = 0; i < static_cast<std::size_t>(k) && i < heights.size(); ++i) height += heights[i];
    } else {
        // Devices use deviceListHeight. The chosen list's cached height is set next, so the
        // placeSections call inside the animation lays out with it.
        height = deviceListHeight(k);
    }
    (messages ? messageListH_ : deviceListH_) = height;

    // A picture of the card stands in for its masked background while the list changes height.
    auto background = list->backgroudView();
    // The snapshot goes in 10 from the left, beneath the list's other subviews, and the real
    // background stays hidden until the animation ends.
    auto snapshot = ui::SnapshotView::of(*background, false);
    auto frame = snapshot->frame();
    frame.origin.x = 10;
    snapshot->setFrame(frame);
    list->insertSubview(snapshot, 0);
    background->setHidden(true);
    std::weak_ptr<QZMainSliderView> weak = sharedAs<QZMainSliderView>();
    std::weak_ptr<ui::View> weakBackground = background;
    const double width = list->bounds().width();
    // Over 0.25 s the sections move to their new frames and the snapshot stretches to the list's
    // width less 20 and the new height. The panel and background are captured weakly; the snapshot
    // is captured strongly, so it lives until the completion removes it.
    ui::View::animate(
        0.25,
        [weak, snapshot, width, height] {
            if (auto self = weak.lock()) self->placeSections();
            snapshot->setFrame({10, 0, std::max(0.0, width - 20), height});
        },
        [weakBackground, snapshot](bool) {
            if (auto bg = weakBackground.lock()) bg->setHidden(false);
            snapshot->removeFromSuperview();
        });
    (messages ? messageViewH_ : deviceViewH_) = height + kHeaderHeight;
    updateContentSize();
}

void QZMainSliderView::languageChanged() {
    // Reloads the titles, and also the device history, in the new language; the phone placeholder
    // returns through refreshProfile.
    dataPrepare();
    refreshProfile();
    messageHeaderView_->updateLanguageWithTitle(headerTitleArray_[0]);
    deviceHeaderView_->updateLanguageWithTitle(headerTitleArray_[1]);
}

void QZMainSliderView::handleHeaderTapAction(ui::GestureRecognizer&) {
    // Posts the profile notification with no object.
    foundation::NotificationCenter::defaultCenter().post(kPersionInfoNotification);
}
