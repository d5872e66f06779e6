#pragma once

// The live home screen of a signed-in user (application status 4): the
// wallpaper, the springboard with its side panel, icon pages and dock, the
// 5-second refresh of what is installed and being installed, the home
// tables ("sortedArrDBName", "bottomModelArrTable"), the screen's server
// requests and the first-use guides.
//
// Split by concern:
//   QZHomeViewController.cpp            life cycle, views, guides, rotation
//   QZHomeViewController+Tables.cpp     the two home tables and the rebuilds
//   QZHomeViewController+Reconcile.cpp  merges of recommendations and detections
//   QZHomeViewController+Refresh.cpp    the tick, detection by band, reload, activity
//   QZHomeViewController+Requests.cpp   the six requests and their replies
//
// Main thread only. The start-up requests of viewDidLoad go out from the
// main loop after the views are built. Replies arrive on the main thread.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/applist/QZInstallStateTimer.h"
#include "controllers/base/QZScreenSetRoot.h"
#include "controllers/base/QZViewController.h"
#include "controllers/home/QZHomeServerChecks.h"
#include "controllers/home/QZHomeTables.h"
#include "controllers/home/YbButton.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/network/QZRequest.h"
#include "platform/system/ImagePickerController.h"
#include "platform/ui/AlertView.h"
#include "view/home/QZSpringBoardView.h"
#include "view/home/guide/QZTeachAppCenterView.h"
#include "view/home/guide/QZTeachRcmdAppView.h"

namespace dispatch {
class Timer;
}
namespace ui {
class ImageView;
class Label;
class Button;
class ScrollView;
class AlertController;
}  // namespace ui
class QZDataManager;
class QZModelAppCommonInfo;
class QZModelCheckUpdate;
class QZCheckTokenModel;
class QZLogInModel;

class QZHomeViewController : public QZViewController,
                             public QZScreenSetRoot,
                             public QZHomeSpringBoardDelegate,
                             public QZRequestDelegate,
                             public QZTeachAppCenterViewDelegate,
                             public QZTeachRcmdAppViewDelegate,
                             public QZAppNewVersionNumberDelegate,
                             public YbButtonDelegate,
                             public ui::AlertViewDelegate,
                             public sys::ImagePickerControllerDelegate {
public:
    using Record = std::shared_ptr<QZModelAppCommonInfo>;
    using Records = std::vector<Record>;

    // Which styled request a reply belongs to.
    static constexpr std::uint64_t kStyleCheckToken = QZHomeServerChecks::kStyleCheckToken;
    static constexpr std::uint64_t kStyleReLogin = QZHomeServerChecks::kStyleReLogin;
    static constexpr std::uint64_t kStyleCheckUpdate = QZHomeServerChecks::kStyleCheckUpdate;
    static constexpr std::uint64_t kStyleRecommend = 6;

    static constexpr const char* kPagesTable = QZDatabaseOperation::kHomePagesTable;
    static constexpr const char* kDockTable = QZDatabaseOperation::kHomeDockTable;
    static constexpr const char* kAppStorePkg = "appStoreIcon";
    static constexpr const char* kSettingsPkg = "SettingsIcon";
    static constexpr const char* kAppStoreName = "应用商店";
    static constexpr const char* kSettingsName = "设置中心";

    QZHomeViewController();
    ~QZHomeViewController() override;

    // Registers the class under "QZHomeViewController" for the root screen switch.
    static void registerClass();

    // ---- life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillTransitionToSize(ui::Size size) override;

    // ---- views and guides
    void setupViews();
    void appCenterTeachViewFinishedShowing(QZTeachAppCenterView& view) override;
    void showRcmdAppTeachView();
    void teachRcmdAppViewFinishedShowing(QZTeachRcmdAppView& view) override;
    // The one-time notice about sandboxed applications too old for system 13.
    void presentUpdateAppsInformation(bool show);
    void callInFrameAdjust();

    // ---- home tables
    void bottomViewModelDataBaseInitialize();
    void getMainScreenDataSource();
    void dealWithTheBottomArray(Records& bottom);
    void passClickEventView(QZScreenIconView& icon, const Record& model) override;
    void writeAppDataModelToDataBaseSpringBoardDelegate(const Records& pageModels, const Records& bottomModels) override;

    // ---- list reconciliation
    void recommandAppDataProcess(QZRequest& request);
    Records& operationTheArray(Records& base, const Records& first, const Records& second, const Records& dock);

    // ---- refresh of install states
    void refreshTimerMethond();
    void timerRefreshFunction();
    void timeRefreshFunctionForiOS11Home(const Records& candidates);
    void timeRefreshFunctionForiOS12Home(const Records& candidates);
    // Package name -> record; a later record of a package replaces an earlier
    // one; records without a package name are left out.
    static std::map<std::string, Record> arrayToDictionary(const Records& records);
    static Records getTheNewMessageOfAppIniOS11With(const foundation::Value::Array& entries, const Records& records);
    void dealAllDataIsLower();
    Records& basicModelDataInstallingAndInstalledProcess(Records& records);
    Records& bottomBasicModelDataInstallingAndInstalledProcess(Records& records);
    static void pickupTheSameElementInArray(Records& records);
    void refreshHomeVC(const foundation::Value& notification = {});
    void appBecomeActive();
    void appEnterBackground();
    void wallPaperChanged();
    // Removes the two leftover key files; `isPriDeleted` only when both went.
    static void removeNativeFile();

    // ---- server requests
    void requestOfDeviceUsedHistory();
    void requestOfRecommandApp();
    void requestOfCheckUpdate();
    void requestOfgetAppPolicy(const Record& app);
    void requestOfcheckTheTokenValid();
    void requestOfReLogin();
    // The shared handlers of the styled requests; `style` is the style of the
    // request that this reply answers.
    void requestSucceedMethond(QZRequest& request, std::uint64_t style);
    void requestFail(QZRequest& request, std::uint64_t style);
    void requestSucceedMethondDevice(QZRequest& request);
    void requestFailDevice(QZRequest& request);
    void requestSucceedMethondGetPolicy(QZRequest& request);
    void requestFailGetPolicy(QZRequest& request);
    void processDataResponseOfCheckToken(QZRequest& request);
    void writeTokenCheckResponseUserInfo(const QZCheckTokenModel& model);
    void processDataResponseOfReLogIn(QZRequest& request);
    void writeReLogInResponseUserInfo(const QZLogInModel& model);
    void responseDataTransformToModelError();
    void processDataResponseOfCheckUpdateHomeVC(QZRequest& request);
    void processDataResponseFromCheckUpdateHomeVC(const QZModelCheckUpdate& model);
    void processDataResponseFromCheckDeviceHistory(QZRequest& request);
    void processRequestPolicyResponseDataSucceed(QZRequest& request);
    // Writes the first record of each element (a list of application
    // dictionaries) to the "homeAppList" table; only the first record the
    // process ever passes is written (updated by "name", or the table created).
    // Nothing calls it.
    static void stroeAppChangedStatus(const foundation::Value::Array& changes);
    static constexpr const char* kHomeAppListTable = QZHomeServerChecks::kHomeAppListTable;
    // Records a started installation in the clicked table and the candidates.
    void installRecommandApp(const Record& app);

    // ---- taps, opening and installing (QZHomeViewController+Open.cpp)
    static constexpr std::uint64_t kCameraTag = 3;  // the camera icon's systemAppTag
    static constexpr long kTrustAlertTag = 10001;
    void didClickedApp(const Record& app);
    // Opens the application by bundle identifier; true when it opened.
    bool openApplication(const QZModelAppCommonInfo& app);
    // True when a record of installedArray has the package name.
    bool installedInList(const QZModelAppCommonInfo& app) const;
    void showTrustAlert();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;
    // Install link to the platform, policy request, download callback.
    void startInstallation(const Record& app);
    // The download report of the application (qzdownload::requestCallBackDownload).
    void requestCallBackDownload(const Record& app);
    // The camera picker of the camera icon, its delegate and the album's answer.
    void openCamera();
    void imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                            const sys::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(sys::ImagePickerController& picker) override;
    void imageDidFinishSavingWithError(const std::shared_ptr<ui::Image>& image,
                                       const std::shared_ptr<foundation::Error>& error, void* contextInfo);
    // The picker whose picture is being saved.
    const std::shared_ptr<sys::ImagePickerController>& pickerImage() const { return pickerImage_; }

private:
    std::shared_ptr<sys::ImagePickerController> pickerImage_;

public:

    // ---- update reminders and the profile entry
    void didFinishedCountAppNewVersion(const std::shared_ptr<Records>& appUpdateArray) override;
    void popAlertViewController(const foundation::Value::Dictionary& notice);
    void updateRemindNeedUpdataDataIsInstalled();
    void messageViewDidClick(const foundation::Value& notification);
    void handleAppNewVersion(const foundation::Value& notification);
    void handlePersonInfoAction(const foundation::Value& notification);

    // ---- fields
    std::uint64_t requestStyle() const;
    bool isRightToken() const;
    bool updateRecommend() const { return updateRecommend_; }
    // A tick came during a drag or edit mode; the springboard is rebuilt when they end.
    bool rebuildDeferred() const { return rebuildDeferred_; }
    bool avoidTheClicks() const { return avoidTheClicks_; }
    void setAvoidTheClicks(bool v) { avoidTheClicks_ = v; }
    bool verUpdatePresented() const { return verUpdatePresented_; }
    std::shared_ptr<dispatch::Timer> refreshTimer() const { return refreshTimer_ ? refreshTimer_->timer() : nullptr; }
    Records& installedArray() { return installedArray_; }
    Records& installingArray() { return installingArray_; }
    Records& bottomInstalledArray();
    Records& appListArray() { return appListArray_; }
    Records& allDataArray() { return allDataArray_; }
    const std::shared_ptr<QZSpringBoardView>& springBoardView() const { return springBoardView_; }
    const std::shared_ptr<QZAppNewVersionRequest>& appNewVersionRequest() const { return appNewVersionRequest_; }
    std::shared_ptr<ui::ImageView> backgroundView() const { return backgroundView_.lock(); }
    std::shared_ptr<ui::View> noDataView() const { return noDataView_; }
    void setNoDataView(std::shared_ptr<ui::View> v) { noDataView_ = std::move(v); }
    std::shared_ptr<ui::View> headerEdittingView() const { return headerEdittingView_; }
    void setHeaderEdittingView(std::shared_ptr<ui::View> v) { headerEdittingView_ = std::move(v); }
    // Favourites-grid fields: created on first read, never shown.
    const std::shared_ptr<ui::ImageView>& settingImageView();
    const std::shared_ptr<YbButton>& blankBtn();
    std::vector<std::shared_ptr<YbButton>>& selectedbtnArray();
    const std::shared_ptr<YbButton>& targetButton() const { return targetButton_; }

    // ---- update reminders (with didFinishedCountAppNewVersion, popAlertViewController (the
    // portal's notice of utility/clientUpdate, whose "next time" brings the held-back reminder),
    // updateRemindNeedUpdataDataIsInstalled, messageViewDidClick and handleAppNewVersion above)
    // The reminder of the applications to update (`apps` not empty): at most
    // once a day, once a week or never, as the user chose; an alert still on
    // screen takes the new text in any case.
    void updateRemindWithApps(const Records& apps);
    // The update reminder on screen, if any.
    std::shared_ptr<ui::AlertController> updateAlertController() const { return updateAlertController_.lock(); }

private:
    std::shared_ptr<QZSpringBoardView> makeSpringBoard(bool landscape, long page);
    // The token, re-login and update checks, made on first use.
    QZHomeServerChecks& checks();
    // Hides and removes every progress overlay on the home view.
    void hideOverlays();
    void rebuildSpringBoard();
    Records dockRows();
    // The shared data manager of the application lists.
    static QZDataManager& dataManager();

    bool updateRecommend_ = false;

    std::weak_ptr<ui::ImageView> hearderImageView_;
    std::weak_ptr<ui::Label> noteLabel_;
    std::weak_ptr<ui::Button> appstoreButton_;
    std::weak_ptr<ui::Label> messLabel_;
    std::weak_ptr<ui::ImageView> noteImageView_;
    std::weak_ptr<ui::View> lineView_;
    std::shared_ptr<ui::ScrollView> appListScrollView_;
    std::shared_ptr<ui::View> headerEdittingView_;
    std::shared_ptr<ui::View> noDataView_;
    std::shared_ptr<ui::ImageView> settingImageView_;
    std::unique_ptr<QZHomeServerChecks> checks_;
    std::shared_ptr<YbButton> targetButton_;
    std::unique_ptr<QZInstallStateTimer> refreshTimer_;  // made when the view loads
    Records installedArray_;
    Records installingArray_;
    std::optional<Records> bottomInstalledArray_;
    Records appListArray_;
    bool avoidTheClicks_ = false;
    std::shared_ptr<QZSpringBoardView> springBoardView_;
    std::shared_ptr<QZAppNewVersionRequest> appNewVersionRequest_;
    std::weak_ptr<ui::ImageView> backgroundView_;
    // The guides shown over the window: they belong to this screen, so they
    // hide while another screen is on top and go with the screen.
    std::vector<std::weak_ptr<ui::View>> guides_;
    void showGuides(bool shown);
    std::weak_ptr<ui::AlertController> updateAlertController_;
    bool verUpdatePresented_ = false;
    std::shared_ptr<YbButton> blankBtn_;
    std::optional<std::vector<std::shared_ptr<YbButton>>> selectedbtnArray_;
    Records allDataArray_;
    // A rebuild was held back while an icon was dragged or the pages were in edit mode.
    bool rebuildDeferred_ = false;
    // A tick filled installedArray since the screen loaded (the disappearance writes it only then).
    bool installedFilled_ = false;
};
