#pragma once

// The alternative screen set's page of one managed application: a header of
// icon, name, size and category over a scrolling page of the introduction,
// the latest changes (both folded to what four lines hold, unfolded once by
// a tap) and the delivery information, with one action button in a bar at
// the bottom that installs, updates or opens the application.
//
// Its creator (the alternative app-center list, a tile of the alternative
// home) sets "appInfoModel" (required) and "appState" (the state it shows),
// then pushes it. On loading it asks the server for the application's
// details ("getTheAppDetailMessage") and builds the page from the reply; an
// application the server no longer has (code 80) gets a notice instead, and
// no tick follows. A record without its package, version name or id asks
// nothing: the page stays unbuilt and only the log tells. While shown, a
// 5-second timer (in the run loop's default mode, so it waits while the page
// is dragged) decides the install state afresh and writes an install it saw
// through into the installed table.
// The button runs the install flow in its alternative detail form.
//
// Split by concern:
//   QZAppDetailVeyViewController.cpp           life cycle, page, button, notice, ticks
//   QZAppDetailVeyViewController+Requests.cpp  the detail request and reply, the install flow
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controllers/applist/QZAcceptedInstalls.h"
#include "controllers/applist/QZAppDetailInstallState.h"
#include "controllers/applist/QZAppInstallFlow.h"
#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZViewController.h"
#include "platform/foundation/Value.h"

namespace ui {
class Button;
class Control;
class ScrollView;
class TextView;
class View;
}  // namespace ui
class QZModelAppCommonInfo;
class QZRequest;

class QZAppDetailVeyViewController : public QZViewController, public QZAppInstallFlowHost {
public:
    using Record = QZAppInstallFlowHost::Record;
    using Records = std::vector<Record>;

    // The tag of the bottom bar.
    static constexpr long kBottomBarTag = 1001;
    // The folded texts' font size and kern (QZFoldText gives their look).
    static constexpr float kTextSize = 14, kTextKern = 0;

    QZAppDetailVeyViewController();
    ~QZAppDetailVeyViewController() override;

    // Registers the class under "QZAppDetailVeyViewController" with its
    // properties "appInfoModel" and "appState" (std::uint64_t).
    static void registerClass();

    // ---- what the creator sets; install states as QZAppInstallFlow numbers them
    Record appInfoModel() const { return appInfoModel_; }
    void setAppInfoModel(Record record) { appInfoModel_ = std::move(record); }
    std::uint64_t appState() const { return appState_; }
    void setAppState(std::uint64_t state) { appState_ = state; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- the page (built once, by the detail reply)
    void createTheViewOfNewAppDetailcontroller();
    // The notice of an application the server no longer has.
    void greateTheViewWhenTheAppIsDelete();
    // The state's title on the button and whether it takes touches; states
    // other than 0 to 4 leave the button as it is.
    void setTheAppStateOnButton();
    // Unfold the introduction or the latest changes; the sender is the clear
    // button over the text, which then stops taking touches.
    void showTheAllIntruduction(ui::Control& sender);
    void showTheAllUpdateView(ui::Control& sender);
    // Puts the bottom bar back in place for the status bar's current height.
    void callInFrameAdjust();
    // Pops the screen without animation.
    void returnBtnClicked();
    // The size text of the header: "%.2f" megabytes of `appSize` bytes.
    static std::string sizeText(std::optional<std::int64_t> appSize);
    // The delivery date of `modifiedTime` (milliseconds): "yyyy-MM-dd", or
    // "2017-07-11" when there is none.
    static std::string deliveryDate(std::optional<std::int64_t> modifiedTime);

    // ---- the operation button and the install flow
    void clickButtonToOperationMethond(ui::Control& sender);
    std::shared_ptr<QZAppInstallFlow> installFlow();
    std::shared_ptr<ui::ViewController> installFlowScreen() override;
    // The install starts: state 0, the button titled loading and disabled, the ticks off.
    void installFlowDidStart(const Record& record) override;
    // 5 s after the policy reply, and at once after a policy failure: the ticks on again.
    void installFlowDidFinish(const Record& record) override;
    void installFlowDidFail(const Record& record) override;
    // State 1 pressed on system 12 and later.
    void installFlowMarkInstall() override { markInstall_ = 1; }
    // YES when a record of the list has the record's package name.
    static bool judgeTheModel(const QZModelAppCommonInfo& record, const Records& list);
    // YES when a dictionary of the list has the record's package name as "bundleID".
    static bool judgeTheModelInstalled(const QZModelAppCommonInfo& record, const foundation::Value::Array& installed);

    // ---- the detail request (QZAppDetailVeyViewController+Requests.cpp)
    void requestOfgetAppNewDetailMessage();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // ---- the install-state ticks
    // One tick: nothing while isOffTimer; else the decision of the system
    // band, then the button. An install followed since the loading button
    // ended shows as installing while the device installs it.
    void refreshTimerMethond();
    void refreshTimerMethondForiOS11();
    void timeRefreshFunctionForiOS12();
    void appBecomeActiveAppDetail();
    void appEnterBackgroundAppDetail();

    // ---- state and views
    bool isOffTimer() const { return isOffTimer_; }
    void setIsOffTimer(bool off) { isOffTimer_ = off; }
    bool avoidInstalls() const;
    std::int64_t markInstall() const { return markInstall_; }
    void setMarkInstall(std::int64_t mark) { markInstall_ = mark; }
    const foundation::Value::Array& allInstalledAppArray() const { return allInstalledAppArray_; }
    QZInstallStateTimer* refreshTimer() const { return refreshTimer_.get(); }
    std::shared_ptr<ui::ScrollView> BgScrollView() const { return bgScrollView_; }
    std::shared_ptr<ui::TextView> intrTextView() const { return intrTextView_; }
    std::shared_ptr<ui::View> upDateView() const { return upDateView_; }
    std::shared_ptr<ui::TextView> upDatetextView() const { return upDatetextView_; }
    std::shared_ptr<ui::View> publishView() const { return publishView_; }
    std::shared_ptr<ui::Button> operationButton();
    // The notice of a removed application shows.
    bool isRemovedNoticeShown() const { return removedNotice_ != nullptr; }

private:
    // The decisions over this screen's record, state and install mark.
    QZAppDetailInstallState installState();
    // A section's title at `titleTop` in `parent` and its folded text under it,
    // with the clear button over the text that unfolds it.
    std::shared_ptr<ui::TextView> addTextSection(ui::View& parent, double titleTop, const char* titleKey,
                                                 const std::string& text,
                                                 void (QZAppDetailVeyViewController::*unfoldAction)(ui::Control&),
                                                 const char* foldId);
    // Shows the whole text, moves the sections below and disables the sender.
    void unfold(const std::shared_ptr<ui::TextView>& textView, const std::optional<std::string>& text,
                ui::Control& sender);
    // Shows `text` in the text view, folded or whole, and fits its height.
    void showText(ui::TextView& textView, const std::string& text, bool folded);
    // The bottom bar's frame for the status bar of the moment.
    static ui::Rect bottomBarFrame();
    void observeStatusBar();
    void stopObservingStatusBar();

    Record appInfoModel_;
    std::uint64_t appState_ = QZAppInstallFlow::kStateLoading;
    std::int64_t markInstall_ = 0;
    bool isOffTimer_ = false;
    foundation::Value::Array allInstalledAppArray_;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads; gone after code 80
    std::shared_ptr<ui::ScrollView> bgScrollView_;
    std::shared_ptr<ui::TextView> intrTextView_;
    std::shared_ptr<ui::View> upDateView_;
    std::shared_ptr<ui::TextView> upDatetextView_;
    std::shared_ptr<ui::View> publishView_;
    std::shared_ptr<ui::Button> operationButton_;
    std::shared_ptr<ui::View> removedNotice_;
    std::shared_ptr<QZAppInstallFlow> installFlow_;
    QZAcceptedInstalls acceptedInstalls_;
    bool pageBuilt_ = false;
    bool observingStatusBar_ = false;
};
