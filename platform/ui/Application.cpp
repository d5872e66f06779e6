/*
 * Implements the shared application object: URL scheme parsing and routing, the run-state machine
 * with its notifications, background-task bookkeeping, the exit hook and the status-bar style. URL
 * lookups check, in order, the instance's handlers and installed schemes under urlMutex_, then
 * process-wide system handlers under their own mutex, then an optional declared-scheme function
 * held in an atomic. openURL decides synchronously whether a URL is known, but runs the handler,
 * the completion and any move to the background on a later main-loop turn. The shown status-bar
 * style comes from the key window's view tree; the preferred style comes from its view-controller
 * chain.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

Application& Application::shared() { return foundation::SharedInstances::get<Application>(); }

namespace {

// An atomic function pointer, so canOpenURL on worker threads can read it without a lock while
// another thread sets it.
std::atomic<Application::DeclaredSchemeQuery>& declaredSchemeQuery() {
    static std::atomic<Application::DeclaredSchemeQuery> query{nullptr};
    return query;
}

// False when no query is installed.
bool declaredByAnApplication(const std::string& scheme) {
    auto query = declaredSchemeQuery().load();
    return query && query(scheme);
}

struct SystemHandlers {
    std::mutex mutex;
    std::map<std::string, Application::SystemURLHandler> byScheme;  // guarded by mutex
};

SystemHandlers& systemHandlers() {
    static SystemHandlers handlers;
    return handlers;
}

// Copies the handler out under the lock, so the caller runs it without holding the mutex.
Application::SystemURLHandler systemHandlerFor(const std::string& scheme) {
    auto& handlers = systemHandlers();
    std::lock_guard lock(handlers.mutex);
    auto it = handlers.byScheme.find(scheme);
    return it == handlers.byScheme.end() ? nullptr : it->second;
}

}  // namespace

void Application::setSystemURLHandler(const std::string& scheme, SystemURLHandler handler) {
    // Appending a colon lets schemeOf check and lower-case a bare name, so "MyApp" becomes
    // "myapp". An empty or invalid name is ignored; the registration methods below use the same
    // step.
    auto key = schemeOf(scheme + ":");
    if (key.empty()) return;
    auto& handlers = systemHandlers();
    std::lock_guard lock(handlers.mutex);
    // A null handler removes the scheme's entry.
    if (handler) handlers.byScheme[key] = handler;
    else handlers.byScheme.erase(key);
}

void Application::setDeclaredSchemeQuery(DeclaredSchemeQuery query) { declaredSchemeQuery().store(query); }

std::string Application::schemeOf(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme = url.substr(0, colon);
    for (char c : scheme)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

bool Application::canOpenURL(const std::string& url) const {
    auto scheme = schemeOf(url);
    {
        std::lock_guard lock(urlMutex_);
        // Every question is recorded, including ones that have no scheme.
        canOpenQueries_.push_back(url);
        if (scheme.empty()) return false;
        if (handlers_.count(scheme) || installedSchemes_.count(scheme)) return true;
    }
    // These lookups run after urlMutex_ is released; the system table takes its own lock.
    return systemHandlerFor(scheme) != nullptr || declaredByAnApplication(scheme);
}

foundation::RecentRecords<std::string> Application::canOpenQueries() const {
    std::lock_guard lock(urlMutex_);
    return canOpenQueries_;
}

bool Application::openURL(const std::string& url, std::function<void(bool)> completion) {
    // Recorded before parsing, so URLs without a valid scheme are kept too.
    opened_.push_back(url);
    auto scheme = schemeOf(url);
    URLHandler handler;
    bool known = false;
    if (!scheme.empty()) {
        std::lock_guard lock(urlMutex_);
        if (auto it = handlers_.find(scheme); it != handlers_.end()) handler = it->second;
        // A handler the application registered wins: the system table is consulted only while
        // handler is still empty.
        known = handler || installedSchemes_.count(scheme);
    }
    if (!handler && !scheme.empty()) {
        if (auto system = systemHandlerFor(scheme)) {
            handler = system;
            known = true;
        }
    }
    known = known || (!scheme.empty() && declaredByAnApplication(scheme));
    // A URL that another application on the device takes opens that
    // application: this one resigns active and enters the background.
    const bool leaves = known && !handler;
    // Runs on a later turn. Without a handler, taken equals known. Example: an installed scheme
    // with no handler gives completion(true), then the state moves to Background.
    dispatch::mainloop::post([url, known, leaves, handler, completion = std::move(completion)] {
        bool taken = handler ? handler(url) : known;
        if (completion) completion(taken);
        if (leaves) Application::shared().setApplicationState(ApplicationState::Background);
    });
    // Returns whether the URL is known, before any handler has decided whether to take it.
    return known;
}

void Application::registerURLHandler(const std::string& scheme, URLHandler handler) {
    auto key = schemeOf(scheme + ":");
    if (key.empty()) return;
    std::lock_guard lock(urlMutex_);
    if (handler) handlers_[key] = std::move(handler);
    else handlers_.erase(key);
}

void Application::setCanOpenScheme(const std::string& scheme, bool installed) {
    auto key = schemeOf(scheme + ":");
    if (key.empty()) return;
    std::lock_guard lock(urlMutex_);
    if (installed) installedSchemes_.insert(key);
    else installedSchemes_.erase(key);
}

void Application::setApplicationState(ApplicationState s) {
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Moves one step at a time along Active, Inactive and Background, posting one notification per
    // step. Background to Active posts will-enter-foreground, then did-become-active. Setting the
    // current state posts nothing.
    while (state_ != s) {
        if (state_ == ApplicationState::Active) {
            state_ = ApplicationState::Inactive;
            center.post(WillResignActiveNotification);
        } else if (state_ == ApplicationState::Inactive && s == ApplicationState::Background) {
            state_ = ApplicationState::Background;
            center.post(DidEnterBackgroundNotification);
        } else if (state_ == ApplicationState::Inactive) {
            state_ = ApplicationState::Active;
            center.post(DidBecomeActiveNotification);
        } else {  // background
            state_ = ApplicationState::Inactive;
            center.post(WillEnterForegroundNotification);
        }
    }
}

long Application::beginBackgroundTask(const std::string& name, std::function<void()> expiration) {
    // Ids start at 1, so kInvalidBackgroundTask (0) is never issued. The name is not stored.
    auto id = nextTask_++;
    tasks_[id] = std::move(expiration);
    return id;
}

void Application::endBackgroundTask(long id) {
    // Ending an unknown id only logs, and the invalid id 0 is accepted silently.
    if (tasks_.erase(id) == 0 && id != kInvalidBackgroundTask)
        PLATFORM_LOG(foundation::LogLevel::Info, "end of unknown background task " + std::to_string(id));
}

void Application::expireBackgroundTasks() {
    // Walks a copy so handlers may end tasks; the count check skips tasks already ended by an
    // earlier handler in the same pass. Tasks are not removed here.
    auto tasks = tasks_;
    for (auto& [id, handler] : tasks)
        if (handler && tasks_.count(id)) handler();
}

void Application::exit(int code) {
    // The code is recorded before the hook runs, so exitCode() reports it even without a handler.
    exitCode_ = code;
    PLATFORM_LOG(foundation::LogLevel::Info, "exit requested with code " + std::to_string(code));
    if (exitHandler_) exitHandler_(code);
}

bool Application::isStatusBarHidden() const { return Screen::main().isStatusBarHidden(); }

void Application::setStatusBarHidden(bool hidden, bool) {
    // A call that changes nothing posts nothing. Otherwise will-change is posted before the screen
    // flips and did-change after it.
    if (hidden == isStatusBarHidden()) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(WillChangeStatusBarFrameNotification);
    Screen::main().setStatusBarHidden(hidden);
    center.post(DidChangeStatusBarFrameNotification);
}

Rect Application::statusBarFrame() const { return Screen::main().statusBarFrame(); }

namespace {
StatusBarStyle styleOver(const Color& colour) {
    // A luminance of 0.5 or more counts as light and gets Default (dark text); anything lower gets
    // LightContent.
    return colour.luminance() >= 0.5 ? StatusBarStyle::Default : StatusBarStyle::LightContent;
}

// The style for what the topmost view under the status bar's strip shows there: a navigation
// bar just below the strip (its background reaches up under it) or a background colour that
// covers the strip gives the ink that stands out from it; a picture (a wallpaper) the
// application's style; nullopt: look further down.
std::optional<StatusBarStyle> styleUnder(const View& view, const Rect& strip, StatusBarStyle application) {
    // Views that are hidden or have alpha at most 0.01 are skipped, together with their subtrees.
    if (view.isHidden() || view.alpha() <= 0.01) return std::nullopt;
    if (const auto* bar = dynamic_cast<const NavigationBar*>(&view)) {
        // A navigation bar counts only when its top edge in window coordinates lies within half a
        // point of the strip's bottom edge.
        if (std::abs(view.convertPointTo({0, 0}, nullptr).y - strip.maxY()) < 0.5) return styleOver(bar->shownBarColor());
    }
    const auto& children = view.subviews();
    // Children are visited last subview first, so the frontmost match decides before this view's
    // own content is checked.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (auto found = styleUnder(**it, strip, application)) return found;
    const Rect shown = view.convertRectTo(view.bounds(), nullptr);
    // The view's own content counts only if it covers the whole strip.
    if (shown.minX() > strip.minX() || shown.minY() > strip.minY() || shown.maxX() < strip.maxX() ||
        shown.maxY() < strip.maxY())
        return std::nullopt;
    if (const auto* image = dynamic_cast<const ImageView*>(&view); image && image->image()) return application;
    // A background with alpha below 0.5 is looked through, and the search moves further down.
    if (auto background = view.backgroundColor(); background && background->a >= 0.5) return styleOver(*background);
    return std::nullopt;
}
}  // namespace

StatusBarStyle Application::shownStatusBarStyle() const {
    const Rect strip = statusBarFrame();
    auto window = keyWindow();
    // With no key window or a strip of no height, the stored style is returned unchanged.
    if (!window || strip.height() <= 0) return statusBarStyle_;
    return styleUnder(*window, strip, statusBarStyle_).value_or(statusBarStyle_);
}

void Application::updateStatusBarAppearance() {
    auto window = keyWindow();
    if (!window || !window->rootViewController()) return;
    std::shared_ptr<ViewController> top = window->rootViewController();
    // Follows presented controllers first, then the child chosen for the status-bar style. The
    // self-checks and the 32-step limit stop a cycle from looping forever.
    for (int depth = 0; depth < 32; ++depth) {
        if (auto presented = top->presentedViewController(); presented && presented != top) top = presented;
        else if (auto child = top->childViewControllerForStatusBarStyle(); child && child != top) top = child;
        else break;
    }
    statusBarStyle_ = top->preferredStatusBarStyle();
}

std::shared_ptr<Window> Application::keyWindow() const { return Window::keyWindow(); }

std::vector<std::shared_ptr<Window>> Application::windows() const { return Window::visibleWindows(); }

}  // namespace ui
