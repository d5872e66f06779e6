// Taps on the home screen's icons: the app center, the settings and the
// camera icons, and application icons, which open the application, start
// its installation (install link, policy request, download callback) or
// say why it cannot be opened; the trust alert and its settings page; the
// camera with the photo saved to the album; the profile entry of the side
// panel.
#include <any>
#include <cstdlib>

#include "common/DataManager/QZDataManager.h"
#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/h5/QZH5AppViewController.h"
#include "controllers/home/QZHomeViewController.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Error.h"
#include "platform/system/ImagePickerController.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "utility/downloadCallback/QZDownloadCallback.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/dialog/UIUtils.h"

using namespace qzhome;
using foundation::Value;

namespace {

// The word of an installed, current application (QZDataManager::appStatusForApp).
constexpr const char* kStatusOpen = "打开";

// Appends "://" to the scheme, so a record without one asks about "://" alone.
bool schemeOpens(const QZModelAppCommonInfo& app) {
    return ui::Application::shared().canOpenURL(app.urlScheme.value_or("") + "://");
}

void showCannotInstall() {
    UIUtils::dialogWithTitle(QZLocalizedString("QZAPPCenterViewController_cannot_install_app"),
                             QZLocalizedString("QZAPPCenterViewController_already_exit_app"));
}

// Null when the registry cannot create the named class or when the object it creates is not a view
// controller.
std::shared_ptr<ui::ViewController> screenNamed(const char* name) {
    return std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(name));
}

}  // namespace

// ---- taps

void QZHomeViewController::passClickEventView(QZScreenIconView& icon, const Record& model) {
    // The guard stops a second tap while one is being handled. Paths that push a screen or open an
    // application leave it set; the others clear it.
    if (avoidTheClicks_) return;
    avoidTheClicks_ = true;
    switch (icon.systemAppTag()) {
    case QZScreenIconView::kAppCenterTag:
        if (auto center = screenNamed("QZAppCenterViewController2010")) {
            (void)ui::ClassRegistry::shared().setValue(
                *center, "updateNum", std::any(static_cast<long>(appNewVersionRequest_->appUpdateArray().size())));
            if (auto navigation = navigationController()) navigation->pushViewController(center, true);
        }
        break;
    case QZScreenIconView::kSettingsTag:
        if (auto settings = screenNamed("QZMainSettingsViewController"))
            if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
        break;
    case kCameraTag:
        // Cleared before the picker opens, since the camera pushes no screen.
        avoidTheClicks_ = false;
        openCamera();
        break;
    default:
        didClickedApp(model);
        break;
    }
}

bool QZHomeViewController::installedInList(const QZModelAppCommonInfo& app) const {
    if (!app.pkgName) return false;
    // Compares the optional package names, so a record in the list with no package never matches.
    for (const auto& r : installedArray_)
        if (r && r->pkgName == app.pkgName) return true;
    return false;
}

void QZHomeViewController::didClickedApp(const Record& app) {
    // A tap on an icon with no record only clears the guard.
    if (!app) {
        QZLOG("logInfo:an icon without an application record was tapped");
        avoidTheClicks_ = false;
        return;
    }
    const std::string pkg = app->pkgName.value_or("");
    auto& operation = QZDatabaseOperation::sharedInstance();
    const long sort = Value(app->appSort.value_or("")).intValue();

    if (app->isH5App()) {
        const Value info = QZH5Applications::applicationInformation(pkg);
        // An H5 application with a non-empty information dictionary opens in its runner and keeps
        // the guard set. Otherwise it asks for the policy and the download callback and fetches
        // its resources, whose outcome is only logged.
        if (info.isDictionary() && !info.asDict()->empty()) {
            auto runner = std::make_shared<QZH5AppViewController>();
            runner->setAppModel(app);
            runner->setH5AppDictionary(info);
            if (auto navigation = navigationController()) navigation->pushViewController(runner, true);
            return;
        }
        avoidTheClicks_ = false;
        requestOfgetAppPolicy(app);
        requestCallBackDownload(app);
        QZDownloadH5FileHandle::sharedInstance()->downloadResourceFile(app, [](const Value& information, bool success) {
            QZLOGF("logInfo:H5 download %s %s", success ? "success" : "fail", information.toJson().value_or("").c_str());
        });
        return;
    }

    if (app->isRecommend == "YES") {
        // Counts as installed when the scheme opens, or when appSort is "0" and the package is in
        // the installed list; if opening it then fails, the trust alert is shown.
        if (schemeOpens(*app) || (sort == 0 && installedInList(*app))) {
            if (!openApplication(*app)) showTrustAlert();
            return;
        }
        avoidTheClicks_ = false;
        // Not installed: an application that the installed check finds and whose appSort is "1"
        // gets the cannot-install dialog; every other one starts installing.
        if (operation.isAppIsInstalledBothInIOS11AndLowerWith(pkg) && sort == 1)
            showCannotInstall();
        else
            startInstallation(app);
        return;
    }

    // A non-recommended application is opened first, and success keeps the guard set.
    if (openApplication(*app)) return;
    const bool trust = schemeOpens(*app) || (sort == 0 && installedInList(*app));
    avoidTheClicks_ = false;
    if (trust) {
        showTrustAlert();
    } else if (operation.isAppIsInstalledBothInIOS11AndLowerWith(pkg) && sort == 1) {
        // Only the status word of a current installed application blocks installation; any other
        // status starts it.
        if (dataManager().appStatusForApp(*app) == kStatusOpen)
            showCannotInstall();
        else
            startInstallation(app);
    }
}

bool QZHomeViewController::openApplication(const QZModelAppCommonInfo& app) {
    auto workspace = QZDatabaseOperation::sharedInstance().platformHandles().workspace;
    // False with no workspace or with a missing or empty package name, without calling the
    // workspace.
    const bool opened = workspace && app.pkgName && !app.pkgName->empty() &&
                        workspace->openApplicationWithBundleID(*app.pkgName);
    QZLOG(opened ? "打开" : "打开应用失败");
    return opened;
}

// ---- trust alert

void QZHomeViewController::showTrustAlert() {
    auto alert = std::make_shared<ui::AlertView>(
        QZLocalizedString("alertView_remind_top_title"), QZLocalizedString("QZDatabaseOperation_should_add_trust"),
        std::static_pointer_cast<ui::AlertViewDelegate>(sharedAs<QZHomeViewController>()),
        QZLocalizedString("alertView_sure_button_title"));
    alert->setTag(kTrustAlertTag);
    alert->show();
    QZLOG("没打开");
}

void QZHomeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) {
    // Acts only on the trust alert's first button.
    if (alert.tag() != kTrustAlertTag || index != 0) return;
    // The system version is read as a float: "12.4" gives 12.4 and opens the newer settings URL,
    // while "9" opens the older one.
    const float version = std::strtof(ui::Device::current().systemVersion().c_str(), nullptr);
    if (version >= 10)
        (void)ui::Application::shared().openURL("App-Prefs:root=General&path=ManagedConfigurationList");
    else if (version <= 9)
        (void)ui::Application::shared().openURL("prefs:root=General&path=ManagedConfigurationList");
}

// ---- installation

void QZHomeViewController::startInstallation(const Record& app) {
    // The link exists only when the record has an appFid and the replacement gives one back; the
    // policy and callback requests go out either way.
    const auto link = app->appFid ? QZDatabaseOperation::sharedInstance().replaceURLCharacter(*app->appFid)
                                  : std::nullopt;
    if (link)
        (void)ui::Application::shared().openURL(*link);
    else
        QZLOGF("logInfo:no install link for %s", pkgOf(app).c_str());
    requestOfgetAppPolicy(app);
    requestCallBackDownload(app);
}

void QZHomeViewController::requestCallBackDownload(const Record& app) {
    // A null record sends no callback.
    if (app) (void)qzdownload::requestCallBackDownload(*app, sharedAs<QZHomeViewController>());
}

// ---- profile

void QZHomeViewController::handlePersonInfoAction(const Value&) {
    // Hands the home screen to the profile screen as its delegate through the registry, then
    // pushes it.
    auto profile = screenNamed("QZPersonInfoViewController");
    if (!profile) return;
    (void)ui::ClassRegistry::shared().setValue(
        *profile, "delegate", std::any(std::static_pointer_cast<ui::Object>(sharedAs<QZHomeViewController>())));
    if (auto navigation = navigationController()) navigation->pushViewController(profile, true);
}

// ---- camera

void QZHomeViewController::openCamera() {
    auto picker = std::make_shared<sys::ImagePickerController>();
    picker->setDelegate(std::static_pointer_cast<sys::ImagePickerControllerDelegate>(sharedAs<QZHomeViewController>()));
    picker->setAllowsEditing(true);
    // The delegate is set before this check; without a camera the picker is dropped and never
    // shown.
    if (!sys::ImagePickerController::isSourceTypeAvailable(sys::ImagePickerController::SourceType::Camera)) {
        QZLOG("没有摄像头");
        return;
    }
    picker->setSourceType(sys::ImagePickerController::SourceType::Camera);
    presentViewController(picker, true);
}

void QZHomeViewController::imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                                             const sys::ImagePickerInfo& info) {
    // Kept so that the save callback, which arrives later, can dismiss the picker.
    pickerImage_ = picker.sharedAs<sys::ImagePickerController>();
    // Results from any source other than the camera return here without saving or dismissing.
    if (picker.sourceType() != sys::ImagePickerController::SourceType::Camera) return;
    const auto found = info.find(sys::kImagePickerControllerOriginalImage);
    // Without an original image, null is passed on to the album.
    const auto photo = found != info.end() ? found->second : nullptr;
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    // The home screen is held weakly, so a pending save does not keep it alive; if it is gone, the
    // picker is not dismissed here.
    sys::PhotoAlbum::shared().saveImage(photo, [weak, photo](std::shared_ptr<foundation::Error> error) {
        if (auto self = weak.lock()) self->imageDidFinishSavingWithError(photo, error, nullptr);
    });
}

void QZHomeViewController::imageDidFinishSavingWithError(const std::shared_ptr<ui::Image>&,
                                                         const std::shared_ptr<foundation::Error>& error, void*) {
    if (error)
        QZLOGF("保存失败 %s", error->description().c_str());
    else
        QZLOG("保存成功");
    // Dismisses the kept picker whether the save succeeded or failed.
    if (pickerImage_) pickerImage_->dismissViewControllerAnimated(true);
}

void QZHomeViewController::imagePickerControllerDidCancel(sys::ImagePickerController& picker) {
    // A cancel dismisses the picker directly, without using the kept reference.
    picker.dismissViewControllerAnimated(true);
}
