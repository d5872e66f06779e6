#pragma once

// The application object: URLs opened (the recent ones recorded; our own
// schemes routed to their handlers), the icon badge, the run state with its
// notifications, background tasks, the status bar, and an exit hook in place
// of ending the process. One shared instance, fresh after
// SharedInstances::resetAll.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/RecentRecords.h"
#include "platform/ui/ViewController.h"

namespace ui {

class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };

class Application {
public:
    static constexpr const char* DidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
    static constexpr const char* WillResignActiveNotification = "ApplicationWillResignActiveNotification";
    static constexpr const char* DidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
    static constexpr const char* WillEnterForegroundNotification = "ApplicationWillEnterForegroundNotification";
    static constexpr const char* WillChangeStatusBarFrameNotification = "ApplicationWillChangeStatusBarFrameNotification";
    static constexpr const char* DidChangeStatusBarFrameNotification = "ApplicationDidChangeStatusBarFrameNotification";
    static constexpr long kInvalidBackgroundTask = 0;

    static Application& shared();

    // ---- URLs
    // A handler answers whether it took the URL.
    using URLHandler = std::function<bool(const std::string& url)>;
    // Records the URL. A URL whose scheme has a handler goes to it on the next
    // run-loop turn; then the completion (if any) hears whether it was taken.
    // A URL that another application takes (a scheme marked as installed or
    // declared by an installed application, without a handler here) opens
    // that application on the same turn: this one enters the background.
    // Returns canOpenURL(url).
    [[nodiscard]] bool openURL(const std::string& url, std::function<void(bool)> completion = {});
    // True for schemes with a handler, schemes marked as installed and schemes
    // that an installed application declares (see setDeclaredSchemeQuery).
    // Safe from any thread.
    bool canOpenURL(const std::string& url) const;
    void registerURLHandler(const std::string& scheme, URLHandler handler);
    // Marks a scheme as belonging to an application on the device (tests).
    void setCanOpenScheme(const std::string& scheme, bool installed = true);
    // Answers whether an installed application declares a scheme (lower case).
    // The workspace, which sits above this layer, installs it once for the
    // process; without one only handlers and marked schemes count.
    using DeclaredSchemeQuery = bool (*)(const std::string& scheme);
    static void setDeclaredSchemeQuery(DeclaredSchemeQuery query);
    // A scheme that the device itself serves (install links): openURL hands
    // such a URL to the handler on the next run-loop turn unless the
    // application registered a handler of its own. Set once for the process
    // by the area above this layer that serves it; nullptr removes it.
    using SystemURLHandler = bool (*)(const std::string& url);
    static void setSystemURLHandler(const std::string& scheme, SystemURLHandler handler);
    // The URLs openURL was given, in order: how many came, and the last
    // kKeptOpenedURLs of them by their numbers.
    static constexpr std::size_t kKeptOpenedURLs = 256;
    const foundation::RecentRecords<std::string>& openedURLs() const { return opened_; }
    // The canOpenURL questions asked, in order: how many came, and the last
    // kKeptCanOpenQueries of them (tests). Any thread.
    static constexpr std::size_t kKeptCanOpenQueries = 64;
    foundation::RecentRecords<std::string> canOpenQueries() const;

    // ---- badge and state
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n < 0 ? 0 : n; }
    ApplicationState applicationState() const { return state_; }
    // Moves the state and posts the notifications of each step (e.g. active to
    // background: will resign active, did enter background).
    void setApplicationState(ApplicationState s);

    // ---- background tasks
    long beginBackgroundTask(const std::string& name, std::function<void()> expiration);
    void endBackgroundTask(long id);
    std::size_t activeBackgroundTaskCount() const { return tasks_.size(); }
    // Runs the expiration handlers of the open tasks (the system's time is up).
    void expireBackgroundTasks();

    // ---- exit
    // Ending the process is replaced by this hook; without one the code is only recorded.
    void setExitHandler(std::function<void(int code)> handler) { exitHandler_ = std::move(handler); }
    void exit(int code);
    std::optional<int> exitCode() const { return exitCode_; }

    // ---- status bar
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle s, bool animated = false) { statusBarStyle_ = s; }
    // The style the status bar shows, so that its text stands out from what the top screen
    // shows under it in the key window: dark text on a light navigation bar or background,
    // light text on a dark or coloured one; over a picture (a wallpaper), the application's.
    StatusBarStyle shownStatusBarStyle() const;
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden, bool animated = false);
    Rect statusBarFrame() const;
    // Takes the status-bar style of the screen shown on top of the key window.
    void updateStatusBarAppearance();
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkIndicator_ = v; }

    // ---- windows
    std::shared_ptr<Window> keyWindow() const;
    std::vector<std::shared_ptr<Window>> windows() const;

private:
    static std::string schemeOf(const std::string& url);

    foundation::RecentRecords<std::string> opened_{kKeptOpenedURLs};
    // canOpenURL is asked from worker threads too: the questions, handlers and
    // installed schemes it reads are kept under this lock.
    mutable std::mutex urlMutex_;
    mutable foundation::RecentRecords<std::string> canOpenQueries_{kKeptCanOpenQueries};
    std::map<std::string, URLHandler> handlers_;
    std::set<std::string> installedSchemes_;
    long badge_ = 0;
    ApplicationState state_ = ApplicationState::Active;
    std::map<long, std::function<void()>> tasks_;
    long nextTask_ = 1;
    std::function<void(int)> exitHandler_;
    std::optional<int> exitCode_;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool idleTimerDisabled_ = false, networkIndicator_ = false;
};

}  // namespace ui
