#pragma once

// The application delegate. Its launch handler brings the process from a
// cold start to the first screen (AppDelegate.cpp); it answers the life-cycle
// events with the lock-time checks (AppDelegate+Lifecycle.cpp), takes URLs
// opened by other applications and the VoIP pushes (AppDelegate+URL.cpp),
// and offers the navigation-bar skin, the reachability monitor and the
// top-most screen lookup.
//
// Main thread only. The launch puts three blocks on the global queue (the
// display name for the framework, the URL-cache clearing with the device
// sign-in, the framework's encryption-configuration clean-up); none is awaited.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/system/PushRegistry.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Responder.h"

namespace foundation {
struct Notification;
}
namespace ui {
class ViewController;
class Window;
}  // namespace ui
class ViewController;
class QZHandleVoIPPush;

class AppDelegate : public ui::Responder,
                    public ui::ApplicationDelegate,
                    public sys::PushRegistryDelegate {
public:
    AppDelegate();
    ~AppDelegate() override;

    // ---- launch
    bool didFinishLaunchingWithOptions(const foundation::Value& options) override;
    void upgradeRYNClearAllData();
    void checkIsFrom205To206();
    void loadIOC();
    void setNavigationBarColor();
    void checkNetworkStatus();
    void registerNotification();
    void refreshTheStateBar();
    void refreshNavBar();
    void notifi(const foundation::Notification& notification);
    std::shared_ptr<ui::ViewController> topViewController();
    std::shared_ptr<ui::ViewController> _topViewController(const std::shared_ptr<ui::ViewController>& screen);


    std::shared_ptr<ui::Window> window() const override { return window_; }
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    const std::shared_ptr<QZHandleVoIPPush>& handleVoIPPush() const { return handleVoIPPush_; }
    const std::shared_ptr<sys::PushRegistry>& voipRegistry() const { return voipRegistry_; }
    std::uint64_t downloadBackIdentify() const { return downloadBackIdentify_; }
    // The launch steps that acted, by name, in the order they ran.
    const std::vector<std::string>& launchSteps() const { return launchSteps_; }

    // ---- life cycle and lock checks
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidBecomeActive() override;
    void applicationWillTerminate() override;
    // Ends the session after too many wrong gestures.
    void gestureLockWrong();
    // Ends the session after Touch ID was refused (the framework's passcode stays).
    void touchIDWrongMethond();
    // Starts one screenshot audit run; a second one while a run is going is ignored.
    void handleScreenshotIsPush(bool isPush);
    void requestOfSendScreenshotToServer();
    void setTheFingerVerificationWithSystemState();

    // ---- URL entry and VoIP pushes
    bool openURL(const std::string& url, const foundation::Value& options) override;
    // The older entry, with the source application and an annotation.
    bool openURLSourceApplication(const std::string& url, const std::optional<std::string>& sourceApplication,
                                  const foundation::Value& annotation);
    void arrangeUrlStringWithOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication);
    // The pairs after the first "//" (up to a second "//"), split at "&";
    // pieces without exactly one "=" are dropped; later names replace earlier ones.
    static foundation::Value::Dictionary dealWithTheUrl(const std::string& url);
    bool performActionsWithSDKURL(const std::string& url, const foundation::Value::Dictionary& messageDic);
    // Whether a call from `sourceApplication` may be acted on: it is a managed
    // application installed on the device, and `answerScheme` (when given)
    // is one of its URL schemes.
    static bool isTrustedCaller(const std::optional<std::string>& sourceApplication,
                                const std::optional<std::string>& answerScheme);
    void voipRegistration();
    void didUpdatePushCredentials(sys::PushRegistry& registry, const foundation::Data& token,
                                  const std::string& type) override;
    void didInvalidatePushTokenForType(sys::PushRegistry& registry, const std::string& type) override;
    void didReceiveIncomingPushWithPayload(sys::PushRegistry& registry, const foundation::Value& payload,
                                           const std::string& type, std::function<void()> completion) override;
    void addlocalNotificationForNewVersionwithDictionary(const foundation::Value& payload);
    void showThePushMessagewith(const foundation::Value& dictionary);
    // Any button of an alert whose delegate is the application delegate opens
    // the application's page of the system settings.
    void alertViewClickedButtonAtIndex(long buttonIndex);

private:
    void step(const char* name) { launchSteps_.push_back(name); }
    void showNoNetworkMessage();
    void observeNotifications();

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ViewController> root_;
    std::shared_ptr<QZHandleVoIPPush> handleVoIPPush_;
    std::shared_ptr<sys::PushRegistry> voipRegistry_;
    std::uint64_t downloadBackIdentify_ = 0;
    std::vector<std::string> launchSteps_;
    std::shared_ptr<int> observerOwner_ = std::make_shared<int>(0);
    bool observingReachability_ = false;
    // A lost network is told once: the status callback and the notification
    // both ask, one second after the loss, for the one message.
    bool noNetworkMessageDue_ = false;
    void showNoNetworkMessageSoon();
};
