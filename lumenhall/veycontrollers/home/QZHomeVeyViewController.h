#pragma once

// The home screen of the alternative screen set: a banner with the settings
// icon, the store row, and one scrolling grid of four columns with a tile
// (YbButton) for every managed application of the signed-in user that is
// installed or being installed; with none, an empty-state picture whose
// invitation leads to the app center. A tile opens its application, or its
// detail screen while it is being installed or cannot be found on the device.
// The install states follow a 5-second refresh while the screen shows.
//
// A long press on a tile puts the grid into edit mode (the tiles shake, an
// edit bar with a done button covers the store row); a tile dragged in edit
// mode swaps places with each tile the finger enters, and every swap
// rewrites the order table ("sortedArrDBName"). Asked to delete a tile, the
// screen confirms (tag 2001) and removes the application's installed row.
// Every published installed count rewrites the installed table and reports
// the installed applications. On loading it checks for a newer portal (the
// notice of QZClientUpdateNotice); on every appearance from system 13 on it
// may show the compatibility notice, which leads to the app center.
//
// Its six fixed views come from the layout registered under the class name
// (kLayoutName); a screen made without it places nothing but the settings
// area and the grid.
//
// Split by concern:
//   QZHomeVeyViewController.cpp           life cycle, views, grid, taps, navigation
//   QZHomeVeyViewController+Refresh.cpp   the ticks by system version, the clicked
//                                         list, the installed count
//   QZHomeVeyViewController+Edit.cpp      edit mode, the drag and swap, the deletion,
//                                         the observations, the checks and notices
//   QZHomeVeyInterface.cpp                the layout
//   QZHomeVeyViewController+Slider.cpp    the side panel
//
// A right swipe slides the side panel (QZMainVeySliderView) in from the left
// over 85 % of the width; a left swipe or a tap beside it closes it.
//
// Main thread only. It runs inside a navigation controller, whose bar it
// hides while it shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZScreenSetRoot.h"
#include "controllers/base/QZViewController.h"
#include "controllers/home/QZHomeServerChecks.h"
#include "controllers/home/YbButton.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/GestureRecognizer.h"

namespace dispatch {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class Label;
class ScrollView;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
class View;
}  // namespace ui
class QZMainVeySliderView;
class QZModelAppCommonInfo;

class QZHomeVeyViewController : public QZViewController,
                                public QZScreenSetRoot,
                                public YbButtonDelegate,
                                public ui::AlertViewDelegate,
                                public ui::GestureRecognizerDelegate {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;

    static constexpr const char* kLayoutName = "QZHomeVeyViewController";
    // Tiles are 60 × 80 points, rows 110 apart, the first at y = 21.
    static constexpr double kTileWidth = 60;
    static constexpr double kTileHeight = 80;
    static constexpr double kRowPitch = 110;
    static constexpr double kFirstRowY = 21;
    static constexpr long kDeleteAlertTag = 2001;
    // The order table that the first swap names in the settings store.
    static constexpr const char* kSortedTable = "sortedArrDBName";

    // The views of the layout; the screen holds them weakly and only places them.
    struct Outlets {
        std::weak_ptr<ui::ImageView> hearderImageView;
        std::weak_ptr<ui::Label> noteLabel;
        std::weak_ptr<ui::Button> appstoreButton;
        std::weak_ptr<ui::Label> messLabel;
        std::weak_ptr<ui::ImageView> noteImageView;
        std::weak_ptr<ui::View> lineView;
    };

    QZHomeVeyViewController();
    explicit QZHomeVeyViewController(std::string nibName);
    ~QZHomeVeyViewController() override;

    // Registers the class and its layout under "QZHomeVeyViewController".
    static void registerClass();
    // The layout alone (QZHomeVeyInterface.cpp).
    static void registerLayout();
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- views and grid
    // Places the fixed views; the settings area and the grid are made once.
    void createTheViewOfHomeViewController();
    // Replaces the empty-state view.
    void createTheViewAtNoDateState();
    static long getTheNumberOfList() { return 4; }
    // Column gap on a screen of `width` for `columns` tiles: 16, 27, 34 on 320, 375, 414.
    static double columnGap(double width, long columns);
    // The frame of the tile with index `i`.
    static ui::Rect tileFrame(double width, long columns, std::size_t i);
    // Rebuilds all tiles from the first `count` records of allDataArray.
    void adjustOfListNum(long columns, std::size_t count);
    // Places the views at the grid positions of their indexes.
    void adjustOfListNum(long columns, const std::vector<std::shared_ptr<ui::View>>& views);
    // The same, animated over 0.5 seconds.
    void reloadData(const std::vector<std::shared_ptr<ui::View>>& views);

    // ---- lists
    // Merges the installing and installed lists into the grid list `grid`:
    // new packages appended in pool order, vanished ones dropped, nothing moved.
    static Records& operationTheArray(Records& grid, const Records& installing, const Records& installed);

    // ---- actions
    void addBtnClick(YbButton& tile);
    void turnToAppStoreViewController();
    void tapAvatarView();
    // Every tile's edit mode; YES also hides the settings icon and adds the
    // edit bar (once). NO leaves the bar to the caller.
    void allBtnIsEditing(bool editing);
    // Ends edit mode: tiles still, the bar gone, the settings icon back.
    void finishTheEdtting(ui::Object* sender = nullptr);
    void refreshHomeVC();
    void refreshBannerImage();

    // ---- refresh of install states (QZHomeVeyViewController+Refresh.cpp)
    void refreshTimerMethond();
    void timerRefreshFunction();
    void timeRefreshFunctionForiOS11Home(Records candidates);
    void timeRefreshFunctionForiOS12Home(Records candidates);
    void appBecomeActive();
    void appEnterBackground();
    // The clicked-applications table brought up to the app-list table's versions.
    static Records updateAppClickedArr();
    // The records without repeated package names, the first of each kept.
    static Records pickupTheSameElementInArray(Records records);

    // ---- edit mode, drag, deletion (QZHomeVeyViewController+Edit.cpp)
    bool respondsTo(Message) const override { return true; }
    void buttonDidLongPress(YbButton& tile, ui::GestureRecognizer& recognizer) override;
    void buttonDidPan(YbButton& tile, ui::GestureRecognizer& recognizer) override;
    // Asks, with the alert of tag 2001, whether to delete the tile's application.
    void deleteButton(YbButton& tile) override;
    // Index 1 of the alert of tag 2001: the tile leaves the grid and its
    // application's row the installed table (the application stays installed).
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;
    // "isIntersect" of a tile (`object`) set YES: it swaps places with the
    // placeholder, the records too, and the order table is rewritten.
    // "count" of countModelHome: the installed table is rewritten from
    // installedArray (whole or not at all) and the installed applications
    // are reported to the server. Other key paths: nothing.
    void observeValueForKeyPath(const std::string& keyPath, const void* object, const foundation::Value& newValue);

    // ---- server checks and notices (QZHomeVeyViewController+Edit.cpp)
    QZHomeServerChecks& checks();
    void requestOfcheckTheTokenValid() { checks().requestOfcheckTheTokenValid(); }
    void requestOfReLogin() { checks().requestOfReLogin(); }
    void requestOfCheckUpdate() { checks().requestOfCheckUpdate(); }
    std::uint64_t requestStyle() const { return checks_ ? checks_->requestStyle() : 0; }
    bool isRightToken() const { return checks_ && checks_->isRightToken(); }
    static void stroeAppChangedStatus(const foundation::Value::Array& changes) {
        QZHomeServerChecks::stroeAppChangedStatus(changes);
    }
    // The portal's update notice; "next time" only closes it.
    void popAlertViewController(const foundation::Value::Dictionary& notice);
    // The compatibility notice, from the second check on; it leads to the
    // alternative app center.
    void presentUpdateAppsInformation(bool show);

    // ---- side panel (QZHomeVeyViewController+Slider.cpp)
    // Slides the panel in (made at the first opening) and refreshes it; not while editing.
    void showSliderView();
    // Slides it out.
    void hideSliderView();
    bool isSliderShown() const { return sliderShown_; }
    // The panel's data from installedArray: devices, policies and every section but the messages.
    void refreshSliderView();
    // The panel, made at its first opening; null before.
    const std::shared_ptr<QZMainVeySliderView>& sliderView() const { return sliderView_; }
    // The panel's swipes recognize beside the tiles' drags.
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& g,
                                                        ui::GestureRecognizer& other) override;

    // ---- fields
    const std::shared_ptr<ui::ScrollView>& appListScrollView() const { return appListScrollView_; }
    const std::shared_ptr<ui::View>& headerEdittingView() const { return headerEdittingView_; }
    void setHeaderEdittingView(std::shared_ptr<ui::View> v) { headerEdittingView_ = std::move(v); }
    const std::shared_ptr<ui::View>& noDataView() const { return noDataView_; }
    const std::shared_ptr<ui::ImageView>& settingImageView() const { return settingImageView_; }
    const std::shared_ptr<ui::View>& settingArea() const { return settingArea_; }
    // The running refresh timer, or null.
    std::shared_ptr<dispatch::Timer> refreshTimer() const { return refreshTimer_ ? refreshTimer_->timer() : nullptr; }
    Records& installedArray() { return installedArray_; }
    Records& installingArray() { return installingArray_; }
    Records& appListArray() { return appListArray_; }
    Records& allDataArray() { return allDataArray_; }
    bool avoidTheClicks() const { return avoidTheClicks_; }
    const std::shared_ptr<QZModelAppCommonInfo>& countModelHome() const { return countModelHome_; }
    std::int64_t appCountHome() const { return appCountHome_; }
    const std::shared_ptr<YbButton>& blankBtn();
    std::vector<std::shared_ptr<YbButton>>& selectedbtnArray() { return selectedbtnArray_; }
    const std::shared_ptr<YbButton>& targetButton() const { return targetButton_; }
    bool isDragging() const;

private:
    // What the tiles show: package names in grid order with their installing marks.
    using Layout = std::vector<std::pair<std::string, bool>>;
    Layout layoutOf(const Records& records) const;
    // The grid's rebuild after the lists changed: duplicates out, tiles, or the empty state.
    void showGrid();
    // Grid and count steps of a tick.
    void finishTick(bool merged);
    // Sets countModelHome's count; its observer (from viewDidLoad) is told every time.
    void publishCount(std::int64_t count);
    // A tick or a deletion may not rebuild the grid under a drag or an open confirmation.
    bool gridBusy() const;
    void pushScreen(const std::string& className, bool animated);
    // The settings screen, with the back item it shows.
    void openSettings(bool animated);
    void pauseRefreshTimer();
    bool isNotchedScreen() const;
    void addSliderSwipes();

    Outlets outlets_;
    std::shared_ptr<ui::ScrollView> appListScrollView_;
    std::shared_ptr<ui::View> headerEdittingView_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<ui::ImageView> settingImageView_;
    std::shared_ptr<ui::View> settingArea_;
    std::shared_ptr<ui::TapGestureRecognizer> settingTap_;
    std::shared_ptr<YbButton> targetButton_;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    Records installedArray_;
    Records installingArray_;
    Records appListArray_;
    bool avoidTheClicks_ = false;
    // The settings screen was opened from here and this appearance is the way back from it.
    bool settingsOpened_ = false;
    std::shared_ptr<QZModelAppCommonInfo> countModelHome_;
    std::int64_t appCountHome_ = 0;
    std::shared_ptr<YbButton> blankBtn_;
    std::vector<std::shared_ptr<YbButton>> selectedbtnArray_;
    Records allDataArray_;
    Layout laidOut_;
    std::function<void(const foundation::Value&)> countObserver_;
    std::unique_ptr<QZHomeServerChecks> checks_;
    std::weak_ptr<ui::AlertView> deleteAlert_;
    std::shared_ptr<QZMainVeySliderView> sliderView_;
    std::shared_ptr<ui::View> sliderCover_;  // the panel and the dimmed rest that closes it
    std::shared_ptr<ui::SwipeGestureRecognizer> openSwipe_, closeSwipe_;
    bool sliderShown_ = false;
};
