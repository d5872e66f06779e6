#pragma once

// The side panel, page 0 of the springboard: over a dark blur, one vertical
// scroller with the profile block, the message section (updates, then
// recommendations, newest first) and the used-devices section (this device
// first, then the other devices of the stored history). Both sections fold to
// 3 messages and 2 devices behind their headers, and unfold on a tap.
//
// A tap on the profile posts "QZMainSlideViewPersionInfoNotification"; the
// message rows post "QZMessageViewDidClickNotification". "skin_write_finish"
// reloads the titles, the phone placeholder and the fold texts for as long as
// the panel lives. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"
#include "view/home/leftSlide/QZPersionalTableViewHeaderView.h"

namespace ui {
class GestureRecognizer;
class ScrollView;
class VisualEffectView;
}  // namespace ui

class QZModelAppCommonInfo;
class QZPersionalMessView;
class QZPersionalSecMessageView;
class QZPersionalUsedDeviceView;

class QZMainSliderView : public ui::View, public QZPersonalTableViewHeaderViewDelegate {
public:
    using Records = std::vector<std::shared_ptr<QZModelAppCommonInfo>>;
    static constexpr const char* kPersionInfoNotification = "QZMainSlideViewPersionInfoNotification";
    static constexpr long kMessageSection = 3, kDeviceSection = 1;

    // initWithFrame: with commonInit.
    static std::shared_ptr<QZMainSliderView> create(const ui::Rect& frame);
    explicit QZMainSliderView(const ui::Rect& frame = {});
    ~QZMainSliderView() override;

    // The device list again from the stored history, then refreshData. The list is not read.
    void refreshTheDataOfViewAfterRequestWith(const Records& installed);
    // The message list from the update and recommended records (null elements are dropped);
    // the installed list is not read.
    void refreshTheDataOfViewAfterRequestWithUpdateMessage(const Records& updates, const Records& recommended,
                                                           const Records& installed);

    void dataPrepare();
    void dealWithTheDataOfDeviceHistory();
    void refreshProfile();
    void refreshData();
    void updateMessageViewAlsoContentSize(bool alsoContentSize);
    static Records sortModelElements(const Records& elements);
    void updateContentSize();
    void languageChanged();
    void personalTableViewHeaderViewDidTap(QZPersionalTableViewHeaderView& header) override;
    void handleHeaderTapAction(ui::GestureRecognizer& gesture);

    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::View>& deviceView() const { return deviceView_; }
    const std::shared_ptr<QZPersionalMessView>& personalMessView() const { return personalMessView_; }
    const std::shared_ptr<QZPersionalTableViewHeaderView>& deviceHeaderView() const { return deviceHeaderView_; }
    const std::shared_ptr<QZPersionalUsedDeviceView>& persionalUsedDeviceView() const {
        return persionalUsedDeviceView_;
    }
    const std::shared_ptr<ui::View>& messageView() const { return messageView_; }
    const std::shared_ptr<QZPersionalTableViewHeaderView>& messageHeaderView() const { return messageHeaderView_; }
    const std::shared_ptr<QZPersionalSecMessageView>& secMessageView() const { return secMessageView_; }
    double personalInfoMaxY() const { return personalInfoMaxY_; }
    double messageViewH() const { return messageViewH_; }
    double deviceViewH() const { return deviceViewH_; }
    const std::vector<std::string>& headerTitleArray() const { return headerTitleArray_; }
    const foundation::Value::Array& perDevicesMesArray() const { return perDevicesMesArray_; }
    const Records& perSecMesArray() const { return perSecMesArray_; }

    void layoutSubviews() override;

private:
    void commonInit();
    void mainViews();
    void personalMessViewSetup();
    void messageViewSetup();
    void deviceviewSetup();
    void placeSections();
    // The row height of one message text (floor of its measured height).
    static double measuredTextHeight(const std::string& text);

    std::shared_ptr<ui::VisualEffectView> blurView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::View> deviceView_;
    std::shared_ptr<QZPersionalMessView> personalMessView_;
    std::shared_ptr<QZPersionalTableViewHeaderView> deviceHeaderView_;
    std::shared_ptr<QZPersionalUsedDeviceView> persionalUsedDeviceView_;
    std::shared_ptr<ui::View> messageView_;
    std::shared_ptr<QZPersionalTableViewHeaderView> messageHeaderView_;
    std::shared_ptr<QZPersionalSecMessageView> secMessageView_;
    double personalInfoMaxY_ = 0;
    double messageViewH_ = 0;
    double deviceViewH_ = 0;
    double messageListH_ = 0, deviceListH_ = 0;  // the lists' heights as laid out
    std::vector<std::string> headerTitleArray_;
    foundation::Value::Array perDevicesMesArray_;
    Records perSecMesArray_;
};
