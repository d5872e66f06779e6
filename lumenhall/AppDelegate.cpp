#include "AppDelegate.h"

#include <chrono>
#include <utility>

#include "QZHomeControlleriPhone.h"
#include "ViewController.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "common/QZUserNotice.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "library/Rowbase/Rowbase.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"
#include "shell/QZLockCheck.h"
#include "shell/QZShellServices.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/crashLog/QZCrashLog.h"
#include "utility/handleAPNSPush/QZHandleVoIPPush.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/log/QZMarsXogManager.h"
#include "utility/network/QZImageDownloadSigning.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/uuid/QZGlobalValue.h"
#include "utility/uuid/QZKeychainManager.h"
#include "utility/uuid/QZPasswordTool.h"
#include "utility/uuid/UUID.h"
#include "view/widgets/UIColor+QZ.h"
#include "veskit/QZSandboxSDK.h"

namespace {
constexpr const char* kUpgradeMark = "KEYCHAIN_UPGRADE_MARK";
}

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() { foundation::NotificationCenter::defaultCenter().removeObserver(observerOwner_.get()); }

bool AppDelegate::didFinishLaunchingWithOptions(const foundation::Value&) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The main interface: the window and its root screen, shown when the launch is done.
    window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    root_ = std::make_shared<ViewController>();
    // From the first request on, replies pass the result-code registry and
    // image downloads are signed.
    QZErrorHandler::installReplyRouter();
    QZImageDownloadSigning::install();

    // The documents folder carries no file-protection attribute here: nothing to lift.
    step("documentsProtection");
    // The log file appender.
    QZMarsXogManager::initXlogerFilePath();
    step("openLog");
    // The framework's app group, from the provisioning profile.
    if (auto group = QZAppGroupUtil::appGroupIdentifier()) veskit::QZSandboxSDK::setAppGroupIdentifier(*group);
    if (veskit::QZSandboxSDK::backUpOldGroupVersion() == 0) QZLOG("备份失败");
    step("appGroup");
    // Data of older versions: the one-time reset of a 2.x install, and the
    // gesture pattern handed to the framework once.
    upgradeRYNClearAllData();
    checkIsFrom205To206();
    // The portal runs as itself, not as a framework inside another application.
    QZLocalPersistenceUtil::setBool(false, QZSettingsKey::PortalIsFramework);
    step("portalIsFramework");
    // The object factory: application classes and the bundle's factories.
    loadIOC();
    // A device without a company code takes the company and the server
    // address from the bundle's "customProperty".
    if (store.loginCompanyCode().value_or("").empty()) {
        if (auto plist = foundation::bundle::plistResource("customProperty")) {
            const auto& company = (*plist)["companyCode"];
            if (company.isString() && !company.stringValue().empty()) {
                store.setLoginCompanyCode(company.stringValue());
                step("seedCompanyCode");
            }
            const auto& server = (*plist)["serverAPI"];
            if (server.isString() && !server.stringValue().empty()) {
                QZLocalPersistenceUtil::setObject(server, QZSettingsKey::IPTextField);
                step("seedServerAddress");
            }
        }
    }
    // The device identifier, kept the same in the keychain and the app group.
    UUID::dealUuidAtLanchBeforeCreate();
    (void)QZGlobalValue::uuid();
    step("deviceIdentifier");
    // The language switch starts at "0" (the system's language); the first run
    // also gives the framework the application's display name.
    if (store.isSetLanguageSwitch()) {
        if (store.userLanguageSwitch().value_or("") == "0") {
            store.setUserLanguageSwitch("0");
            step("languageFollowsSystem");
        }
    } else {
        store.setUserLanguageSwitch("0");
        step("languageFirstRun");
        dispatch::Queue::global().async([] {
            // Without a name in the table, the empty default.
            (void)veskit::QZSandboxSDK::setManagerAppName(QZLanguageUtil::displayName().value_or(""));
        });
    }
    // A signed-in session: the framework's lock time may be newer than ours.
    const bool signedIn = store.clientPassword().has_value();
    if (signedIn) {
        QZLockCheck::reconcileRecord();
        step("lockTimeReconciled");
    }
    // Light status bar.
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
    // Until the user accepts the privacy terms, the consent screen comes first.
    if (!store.isReadTheProtocol()) {
        QZAppStatusStore::set(QZAppStatus::Consent);
        step("consentDue");
    }
    // The home controller that switches the top-level screens.
    root_->setHomeController(std::make_shared<QZHomeControlleriPhone>());
    step("homeController");
    // The navigation bar's look from the skin; the server address to the log.
    setNavigationBarColor();
    QZLOGF("server address: %s", QZProjectInfo::sharedInstance().serverURL().c_str());
    // Pushes: the VoIP handler, notice rights and remote pushes, the VoIP registry.
    handleVoIPPush_ = std::make_shared<QZHandleVoIPPush>();
    registerNotification();
    if (sys::Workspace::systemVersionNumber() >= 8.0) voipRegistration();
    step("push");
    // The framework's delegate.
    QZShellServices::createFrameworkDelegate();
    // A signed-in session: the list of deleted apps per user, and the device
    // sign-in in the background.
    if (signedIn) {
        if (auto userId = store.clientUserId()) store.setDeleteAppsName("allUserDeleteApps" + *userId);
        // The stand-in's HTTP client keeps no URL cache, so only the sign-in remains to do.
        dispatch::Queue::global().async([] { QZShellServices::requestOfSignInToServer(); });
        step("deviceSignIn");
    }
    // Status-bar and skin notifications; the framework's old encryption settings
    // cleared in the background.
    observeNotifications();
    dispatch::Queue::global().async([] { (void)veskit::QZSandboxSDK::cleanEncryptionConfig(); });
    // The no-network message on losing the network; the crash log handler.
    checkNetworkStatus();
    QZCrashLog::sharedInstance().writeCrashLog();
    step("networkAndCrashLog");
    // A double-height status bar (a call or hotspot) on a screen without a notch
    // moves the navigation down.
    const auto& screen = ui::Screen::main();
    const auto size = screen.bounds().size;
    const bool notched = (size.width == 375 && size.height == 812) || (size.width == 414 && size.height == 896);
    if (screen.statusBarHeight() > 20 && !notched) {
        store.setIsNavgationChanged(true);
        step("doubleHeightStatusBar");
    }
    // The root screen loads now and chooses the first screen.
    window_->setBackgroundColor(ui::Color::white());
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    return true;
}

void AppDelegate::observeNotifications() {
    auto& center = foundation::NotificationCenter::defaultCenter();
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    center.addObserver(observerOwner_, ui::Application::DidChangeStatusBarFrameNotification,
                       [weak](const foundation::Notification&) {
                           if (auto self = weak.lock()) self->refreshTheStateBar();
                       });
    center.addObserver(observerOwner_, "skin_write_finish", [weak](const foundation::Notification&) {
        if (auto self = weak.lock()) self->refreshNavBar();
    });
}

void AppDelegate::upgradeRYNClearAllData() {
    if (!QZKeychainManager::load(kUpgradeMark).isNil()) return;
    const auto version = QZGlobalValue::appVersion();
    if (version.empty() || version[0] != '2') return;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto db = Rowbase::shareDatabase();
    for (const auto& table : {store.clientUserFileName(), store.userClickedAppListName(), store.userAppListName()})
        if (table && db) (void)db->vt_deleteTable(*table);
    store.setLoginCompanyCode(std::nullopt);
    QZKeychainManager::deleteItem(QZPasswordTool::kUserNameItem);
    store.setClientUserName(std::nullopt);
    store.setSecurityId(std::nullopt);
    store.setClientPassword(std::nullopt);
    store.setSessionToken(std::nullopt);
    QZKeychainManager::save(kUpgradeMark, foundation::Value("YES"));
    step("upgradeClearAllData");
}

void AppDelegate::checkIsFrom205To206() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (store.isFrom205To206()) return;
    auto pattern = store.gesturePassword();
    if (pattern && !pattern->empty() && store.clientPassword() && store.gestureLockOpen()) {
        QZShellServices::setSandBoxGestureLockWith(*pattern);
        step("gesturePasscodeHandOver");
    }
    store.setIsFrom205To206(true);
}

void AppDelegate::loadIOC() {
    ioc::registerClasses();
    IOCInstanceLoader::sharedInstance()->loadBundleFactories();
    step("loadIOC");
}

void AppDelegate::setNavigationBarColor() {
    // A key the skin and the defaults both lack leaves that part of the look unset.
    const auto colour = [](const char* key) -> std::optional<ui::Color> {
        auto text = QZShellServices::skinColorString(key);
        if (!text) return std::nullopt;
        return qzcolor::colorWithHexString(*text);
    };
    ui::NavigationBar::Appearance appearance;
    appearance.backIndicatorImage = ui::Image::named("nav_back");
    appearance.barTintColor = colour("navBarBackGroundColor2010");
    appearance.tintColor = colour("navBarLeftButtonColor");
    appearance.titleTextAttributes.foregroundColor = colour("navBarTitleColor");
    if (auto size = QZShellServices::skinFontSize("navBarTitleFont"))
        appearance.titleTextAttributes.font = ui::Font::systemFont(*size);
    ui::NavigationBar::setAppearance(std::move(appearance));
}

void AppDelegate::refreshTheStateBar() {
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
}

void AppDelegate::refreshNavBar() {
    setNavigationBarColor();
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent, false);
}

std::shared_ptr<ui::ViewController> AppDelegate::topViewController() {
    auto key = ui::Window::keyWindow();
    if (!key) return nullptr;
    auto top = _topViewController(key->rootViewController());
    while (top && top->presentedViewController()) top = _topViewController(top->presentedViewController());
    return top;
}

std::shared_ptr<ui::ViewController> AppDelegate::_topViewController(const std::shared_ptr<ui::ViewController>& screen) {
    if (auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen))
        return _topViewController(navigation->topViewController());
    if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(screen))
        return _topViewController(tabs->selectedViewController());
    return screen;
}

void AppDelegate::checkNetworkStatus() {
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    auto& reachability = net::Reachability::shared();
    reachability.setStatusChangeHandler([weak](net::ReachabilityStatus status) {
        if (status != net::ReachabilityStatus::NotReachable) return;
        if (auto self = weak.lock()) self->showNoNetworkMessageSoon();
    });
    // The login screens call this again before each login: one observation is enough.
    if (!observingReachability_) {
        observingReachability_ = true;
        foundation::NotificationCenter::defaultCenter().addObserver(
            observerOwner_, net::Reachability::kDidChangeNotification, [weak](const foundation::Notification& n) {
                if (auto self = weak.lock()) self->notifi(n);
            });
    }
    reachability.startMonitoring();
}

void AppDelegate::notifi(const foundation::Notification& notification) {
    const auto& status = notification.userInfo[net::Reachability::kStatusKey];
    if (!status.isNumber()) return;
    const auto value = status.intValue();
    if (value == 0) {
        QZLocalPersistenceUtil::setBool(true, QZSettingsKey::networkLose);
        showNoNetworkMessageSoon();
    } else if (value == 1 || value == 2) {
        if (!QZLocalPersistenceUtil::objectForKey(QZSettingsKey::networkLose).isNil())
            QZLocalPersistenceUtil::setObject(foundation::Value(), QZSettingsKey::networkLose);
    }
}

void AppDelegate::showNoNetworkMessageSoon() {
    if (std::exchange(noNetworkMessageDue_, true)) return;
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    dispatch::mainloop::after(std::chrono::seconds(1), [weak] {
        auto self = weak.lock();
        if (!self) return;
        self->noNetworkMessageDue_ = false;
        self->showNoNetworkMessage();
    });
}

void AppDelegate::showNoNetworkMessage() {
    if (QZDatabaseOperation::sharedInstance().isShowTheError()) return;
    QZUserNotice::shared().showMessage(QZLanguageUtil::localizedString("QZRequest_no_net"));
}

void AppDelegate::registerNotification() {
    std::weak_ptr<AppDelegate> weak = sharedAs<AppDelegate>();
    QZShellServices::registerNotification(window_, [weak](const foundation::Value& payload) {
        if (auto self = weak.lock()) self->addlocalNotificationForNewVersionwithDictionary(payload);
    });
}
