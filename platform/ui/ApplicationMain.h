#pragma once

// The application's entry on the stand-in platform: the delegate interface of
// the application object and the start-up that creates the delegate by class
// name, launches it and runs the main run loop.
//
// ApplicationMain::start() creates the delegate through the class registry,
// hands the application's state changes (ui::Application::setApplicationState)
// to it, routes the URL schemes declared in the main bundle's Info.plist
// ("CFBundleURLTypes") to it, calls its launch handler and then tells it that
// the application became active. run() does the same and then runs the main
// run loop until terminate() is called.
//
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {

class Window;

// The key of the URL options that names the application which opened the URL.
inline constexpr const char* kOpenURLOptionsSourceApplicationKey = "UIApplicationOpenURLOptionsSourceApplicationKey";

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // The launch handler; the options are empty on this platform.
    virtual bool didFinishLaunchingWithOptions(const foundation::Value& options) { return true; }
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillTerminate() {}
    // The window that shows the application's screens; none by default.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
    // A URL opened by another application (or by the system when the source is unknown).
    virtual bool openURL(const std::string& url, const foundation::Value& options) { return false; }
};

class ApplicationMain {
public:
    // Creates the delegate of the registered class `delegateClassName` (it must
    // derive from ApplicationDelegate), wires it and launches it. nullptr (and
    // a log line) when the class is unknown or is no delegate.
    static std::shared_ptr<ApplicationDelegate> start(const std::string& delegateClassName);
    // start(), then the main run loop until terminate(). Answers the exit code;
    // 1 when the delegate could not be created.
    static int run(const std::string& delegateClassName);
    // The running delegate; nullptr before start() (and after a shared-instance reset).
    static std::shared_ptr<ApplicationDelegate> delegate();
    // Another application opens a URL of ours: the delegate's openURL with the
    // source application in the options. False without a delegate.
    [[nodiscard]] static bool openURLFromApplication(const std::string& url,
                                                     const std::optional<std::string>& sourceApplication);
    // Tells the delegate that the application terminates, then makes run() return `code`.
    static void terminate(int code = 0);
};

}  // namespace ui
