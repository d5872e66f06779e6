/*
 * Launches an application from a registered delegate class name. start creates the delegate and
 * subscribes it to the state notifications, then routes the bundle's declared URL schemes to it
 * and points exit at stopping the main loop. Last, it sends the launch and become-active calls.
 * run adds the main loop and returns the exit code. State sits in a MainState held by
 * SharedInstances, where delegate(), openURLFromApplication and terminate find it.
 */
#include "platform/ui/ApplicationMain.h"

#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"

namespace ui {

namespace {

// What the running application keeps: the delegate and the owner of its observations.
struct MainState {
    // The created object, kept alongside delegate, which is the same object cast for typed calls.
    std::shared_ptr<Object> object;  // the delegate as created (keeps it alive)
    std::shared_ptr<ApplicationDelegate> delegate;
    // Passed as the owner of every observation that observe adds.
    std::shared_ptr<int> observerOwner = std::make_shared<int>(0);
    // Set by the exit handler and returned by run; it stays 0 when the loop stops some other way.
    int exitCode = 0;
};

MainState& state() { return foundation::SharedInstances::get<MainState>(); }

// Reads each CFBundleURLTypes entry's CFBundleURLSchemes. Levels that are missing or not arrays
// are skipped, and so are non-string or empty names.
std::vector<std::string> declaredSchemes() {
    std::vector<std::string> schemes;
    const auto& info = foundation::bundle::infoDictionary();
    const auto* types = info["CFBundleURLTypes"].asArray();
    if (!types) return schemes;
    for (const auto& type : *types) {
        const auto* list = type["CFBundleURLSchemes"].asArray();
        if (!list) continue;
        for (const auto& s : *list)
            if (s.isString() && !s.stringValue().empty()) schemes.push_back(s.stringValue());
    }
    return schemes;
}

void observe(const std::string& name, void (ApplicationDelegate::*handler)()) {
    auto& s = state();
    // A weak capture, so the observation never keeps the delegate alive and does nothing once it
    // is gone.
    std::weak_ptr<ApplicationDelegate> weak = s.delegate;
    foundation::NotificationCenter::defaultCenter().addObserver(
        s.observerOwner, name, [weak, handler](const foundation::Notification&) {
            if (auto d = weak.lock()) ((*d).*handler)();
        });
}

}  // namespace

std::shared_ptr<ApplicationDelegate> ApplicationMain::start(const std::string& delegateClassName) {
    // An unknown class, or an object that is not an ApplicationDelegate, makes start return
    // nullptr before any state changes.
    auto object = ClassRegistry::shared().create(delegateClassName);
    auto delegate = std::dynamic_pointer_cast<ApplicationDelegate>(object);
    if (!delegate) {
        PLATFORM_LOG(foundation::LogLevel::Debug, "application delegate class " + delegateClassName + " is unknown or no delegate");
        return nullptr;
    }
    auto& s = state();
    s.object = object;
    s.delegate = delegate;
    observe(Application::WillResignActiveNotification, &ApplicationDelegate::applicationWillResignActive);
    observe(Application::DidEnterBackgroundNotification, &ApplicationDelegate::applicationDidEnterBackground);
    observe(Application::WillEnterForegroundNotification, &ApplicationDelegate::applicationWillEnterForeground);
    observe(Application::DidBecomeActiveNotification, &ApplicationDelegate::applicationDidBecomeActive);
    // Each handler looks up the current delegate when it is called and reports whether that
    // delegate's openURL took the URL.
    for (const auto& scheme : declaredSchemes()) {
        Application::shared().registerURLHandler(scheme, [](const std::string& url) {
            auto d = ApplicationMain::delegate();
            return d && d->openURL(url, foundation::Value::Dictionary{});
        });
    }
    // exit records the code here and stops the main loop, which is what lets run return.
    Application::shared().setExitHandler([](int code) {
        state().exitCode = code;
        dispatch::mainloop::stop();
    });
    // Both calls are made directly on the delegate, after the observers and URL handlers are in
    // place.
    delegate->didFinishLaunchingWithOptions(foundation::Value::Dictionary{});
    delegate->applicationDidBecomeActive();
    return delegate;
}

int ApplicationMain::run(const std::string& delegateClassName) {
    // Returns 1 when the delegate could not be created, without running the loop.
    if (!start(delegateClassName)) return 1;
    dispatch::mainloop::run();
    return state().exitCode;
}

std::shared_ptr<ApplicationDelegate> ApplicationMain::delegate() { return state().delegate; }

bool ApplicationMain::openURLFromApplication(const std::string& url, const std::optional<std::string>& sourceApplication) {
    auto d = delegate();
    if (!d) return false;
    foundation::Value::Dictionary options;
    // The source application is added under kOpenURLOptionsSourceApplicationKey only when one is
    // given.
    if (sourceApplication) options[kOpenURLOptionsSourceApplicationKey] = foundation::Value(*sourceApplication);
    return d->openURL(url, foundation::Value(std::move(options)));
}

void ApplicationMain::terminate(int code) {
    // The delegate hears will-terminate before exit, whose hook, set by start, stops the main
    // loop.
    if (auto d = delegate()) d->applicationWillTerminate();
    Application::shared().exit(code);
}

}  // namespace ui
