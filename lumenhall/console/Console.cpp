/*
 * Drives the running application from a line-based script. A reader thread takes each line and
 * runs it on the main loop through execute. Each command's handler touches, types into or
 * reconfigures the simulated device and returns an Outcome, which execute turns into printed
 * lines. print settles the loop and layout, then says what changed since its last call and dumps
 * the screen when its visible dump differs. A ConsoleClock stands still while a command runs and
 * moves only through pass and advance. Waits go back to the reader thread, so the main loop keeps
 * running while it sleeps.
 */
#include "console/Console.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include "AppDelegate.h"
#include "common/QZAppStatus.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "utility/log/LogHelper.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Reachability.h"
#include "platform/system/Camera.h"
#include "platform/system/DeveloperTrust.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/PushRegistry.h"
#include "platform/system/Workspace.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "common/DataManager/QZH5Applications.h"
#include "view/alert/QZAlertView.h"
#include "view/home/QZScreenIconView.h"

namespace console {

// Adds a forward offset to either the real time or an instant captured by hold. The offset only
// grows and survives hold and release.
class ConsoleClock : public dispatch::Clock {
public:
    std::chrono::steady_clock::time_point now() const override {
        // A held value of zero means the clock is not held, so the real clock is read. Any other
        // value is the steady tick count taken at hold.
        const auto held = heldSteady_.load();
        return (held ? std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(held))
                     : std::chrono::steady_clock::now()) +
               offset();
    }
    // The wall time follows the same hold and offset as the steady time, with the offset cast to
    // the system clock's tick.
    std::chrono::system_clock::time_point wallNow() const override {
        const auto held = heldWall_.load();
        return (held ? std::chrono::system_clock::time_point(std::chrono::system_clock::duration(held))
                     : std::chrono::system_clock::now()) +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(offset());
    }
    void advance(std::chrono::nanoseconds by) {
        // Zero and negative steps are ignored, so the clock never runs backwards.
        if (by.count() > 0) offset_ += by.count();
    }
    // While held, the clock moves only by advance(): a command's touches take the
    // time its steps say, however slowly the machine runs them. Released, it
    // catches up with the time that passed meanwhile.
    void hold() {
        // Each hold starts from the real now. Advances made before it stay in the offset and are
        // added on top.
        heldSteady_ = std::chrono::steady_clock::now().time_since_epoch().count();
        heldWall_ = std::chrono::system_clock::now().time_since_epoch().count();
    }
    void release() {
        heldSteady_ = 0;
        heldWall_ = 0;
    }

private:
    // Nanoseconds, kept as a plain count so it can be atomic and read from any thread.
    std::chrono::nanoseconds offset() const { return std::chrono::nanoseconds(offset_.load()); }
    std::atomic<long long> offset_{0};
    std::atomic<std::chrono::steady_clock::rep> heldSteady_{0};  // 0: not held
    std::atomic<std::chrono::system_clock::rep> heldWall_{0};
};

// Collects the bundle identifiers the workspace reports as installed until print takes them.
class InstallWatch : public sys::WorkspaceObserver {
public:
    void applicationsDidInstall(const std::vector<std::string>& bundleIdentifiers) override {
        // The same mutex guards append and take. take therefore hands over each id reported so far
        // once and leaves the list empty.
        std::lock_guard lock(mutex_);
        installed_.insert(installed_.end(), bundleIdentifiers.begin(), bundleIdentifiers.end());
    }
    void applicationsDidUninstall(const std::vector<std::string>&) override {}
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(installed_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::string> installed_;
};

namespace {

// The text a user would read on the view. An empty text field gives its placeholder; views of
// other kinds give the empty text.
std::string textOf(const ui::View& view) {
    if (auto* l = dynamic_cast<const ui::Label*>(&view)) return l->text();
    if (auto* b = dynamic_cast<const ui::Button*>(&view)) return b->currentTitle();
    if (auto* f = dynamic_cast<const ui::TextField*>(&view)) return f->text().empty() ? f->placeholder() : f->text();
    if (auto* t = dynamic_cast<const ui::TextView*>(&view)) return t->text();
    return {};
}

// Every shown view that matches, in the order the screen is printed (each
// view before its subviews); a button's own title label counts as the button.
void collect(const std::shared_ptr<ui::View>& v, const std::function<bool(const ui::View&)>& matches,
             std::vector<std::shared_ptr<ui::View>>& out) {
    // Hidden views, and views at alpha 0.01 or below, are skipped together with their whole
    // subtree.
    if (!v || v->isHidden() || v->alpha() <= 0.01) return;
    if (matches(*v)) out.push_back(v);
    // Skipping a button's own parts keeps it from matching twice, once itself and once through its
    // title label.
    auto* button = dynamic_cast<const ui::Button*>(v.get());
    for (const auto& sub : v->subviews())
        if (!button || !button->isPartOfButton(sub.get())) collect(sub, matches, out);
}

// The row, button or cell that a touch on the view goes to: the view itself
// or the nearest view around it that takes touches (a control, a table or
// collection cell, a view with a gesture recognizer that is on).
const ui::View* touchedRow(const ui::View& view) {
    // Walks up the superview chain, starting with the view itself.
    for (const ui::View* v = &view; v; v = v->superview().get()) {
        if (dynamic_cast<const ui::Control*>(v) || dynamic_cast<const ui::TableViewCell*>(v) ||
            dynamic_cast<const ui::CollectionViewCell*>(v))
            return v;
        for (const auto& recognizer : v->gestureRecognizers())
            if (recognizer && recognizer->isEnabled()) return v;
    }
    // With no ancestor that takes touches, the view counts as its own row.
    return &view;
}

// The first view, topmost window first, that matches and that a touch at its
// centre reaches (itself, a view inside it, a view around it that takes the
// touch, or another view inside the row that the view belongs to); nullptr
// with `covered` set when each match lies under another view.
std::shared_ptr<ui::View> firstReachable(const std::function<bool(const ui::View&)>& matches, bool& covered) {
    covered = false;
    // The windows are walked from the last to the first, taken as topmost first.
    auto windows = ui::Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        // Laid out first: a list whose reload waits for the layout shows other rows after it.
        (*it)->layoutIfNeeded();
        std::vector<std::shared_ptr<ui::View>> found;
        collect(*it, matches, found);
        for (const auto& view : found) {
            auto b = view->bounds();
            // A hit test at the match's centre, in window coordinates. The match is reachable when
            // the hit view lies inside it or encloses it.
            auto hit = (*it)->hitTest(view->convertPointTo({b.midX(), b.midY()}, it->get()), nullptr);
            if (hit && (hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()))) return view;
            // A label inside a row, under a background of the same row: the row takes the tap.
            if (const auto* row = touchedRow(*view); hit && row != view.get() && hit->isDescendantOfView(row)) return view;
            // covered can be true even when a later match is returned. The callers read it only
            // when nothing is returned.
            covered = true;
        }
    }
    return nullptr;
}

// The text a view shows, or its accessibility label (an icon whose name is hidden).
bool shows(const ui::View& view, const std::string& text) {
    // An empty accessibility label never matches, so a view with no label is matched only by its
    // shown text.
    return textOf(view) == text || (!view.accessibilityLabel().empty() && view.accessibilityLabel() == text);
}

// Whether a view on a shown window shows the text; "#id" asks for the view with that
// accessibility id, "#id text" for that view showing the text.
bool anyViewShows(const std::string& wanted) {
    std::string id, text = wanted;
    // "#login.button Open" gives id "login.button" and text "Open". "#login.button" alone gives
    // the id with an empty text, which matches any shown view with that id.
    if (wanted.front() == '#') {
        const auto space = wanted.find(' ');
        id = wanted.substr(1, space == std::string::npos ? std::string::npos : space - 1);
        text = space == std::string::npos ? std::string() : wanted.substr(space + 1);
    }
    for (const auto& window : ui::Window::visibleWindows()) {
        std::vector<std::shared_ptr<ui::View>> found;
        collect(window, [&](const ui::View& v) {
            if (!id.empty() && v.accessibilityIdentifier() != id) return false;
            return text.empty() || shows(v, text);
        }, found);
        if (!found.empty()) return true;
    }
    return false;
}

// "at <x> <y>": a point of the screen.
std::optional<ui::Point> pointIn(const std::string& text) {
    if (text.rfind("at ", 0) != 0) return std::nullopt;
    std::istringstream words(text.substr(3));
    double x = 0, y = 0;
    std::string rest;
    // A third word after the two numbers, or a non-finite number, gives no point. "at 10 20" gives
    // (10, 20); "at 10 20 30" gives nothing.
    if (!(words >> x >> y) || (words >> rest) || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
    return ui::Point{x, y};
}

// The paged scroller shown on top (the home screen's pages), if any.
std::shared_ptr<ui::ScrollView> pagedScroller() {
    std::shared_ptr<ui::ScrollView> found;
    auto windows = ui::Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend() && !found; ++it) {
        std::vector<std::shared_ptr<ui::View>> all;
        collect(*it, [](const ui::View& v) {
            auto* scroller = dynamic_cast<const ui::ScrollView*>(&v);
            // Only a paged scroller whose content is wider than its bounds by more than one point
            // counts, so a single-page scroller is passed over.
            return scroller && scroller->isPagingEnabled() &&
                   scroller->contentSize().width > scroller->bounds().width() + 1;
        }, all);
        // The last match in print order is taken, and the first window from the top that has one
        // ends the search.
        if (!all.empty()) found = std::static_pointer_cast<ui::ScrollView>(all.back());
    }
    return found;
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < text.size();) {
        auto c = static_cast<unsigned char>(text[p]);
        // A character's byte count comes from its first UTF-8 byte: 0xxxxxxx is one byte, 110xxxxx
        // two, 1110xxxx three, 11110xxx four. Any other byte, such as a stray continuation byte,
        // is taken alone. substr clips a character cut off at the end of the text.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(p, n));
        p += n;
    }
    return out;
}

void settle() {
    // Four rounds of draining the main loop and laying out. Work that a layout posts, and layout
    // that work causes, run before the screen is read.
    for (int i = 0; i < 4; ++i) {
        dispatch::mainloop::drain();
        ui::View::runLayoutPass();
    }
}

// Taps the middle of the view `times` times in a row (tap counts 1, 2, ...);
// false when its window takes no touch there.
bool touch(const std::shared_ptr<ui::View>& view, int times = 1) {
    // A view outside any window cannot be touched.
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    window->layoutIfNeeded();
    auto b = view->bounds();
    auto at = view->convertPointTo({b.midX(), b.midY()}, window.get());
    // Each touch of a repeated tap carries its tap count, 1 then 2, so two taps read as a double
    // tap.
    for (int count = 1; count <= times; ++count) {
        auto touch = window->touchBegan(at, count);
        // A refusal part way leaves the earlier taps delivered.
        if (!touch) return false;
        window->touchEnded(touch);
    }
    return true;
}

// A number of seconds from the command's text: nullopt unless it is a finite
// number from `least` to `most`.
std::optional<double> secondsIn(const std::string& text, double least, double most) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    // strtod reads a leading number and ignores what follows, so "5s" gives 5. Text with no number
    // at all, "inf", "nan" and values outside the range all give nothing.
    if (end == text.c_str() || !std::isfinite(seconds) || seconds < least || seconds > most) return std::nullopt;
    return seconds;
}

// Default stream formatting: 0.5 prints as "0.5" and 60 as "60".
std::string secondsText(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

constexpr double kLongestStep = 10.0 * 365 * 24 * 3600;  // "advance": ten years
constexpr double kLongestWait = 24 * 3600;               // "wait": a day
constexpr double kLongestUntil = 60;                     // "wait until" without a bound

// A command line split into the command's name and the rest.
struct Parsed {
    std::string line;  // without the spaces around it
    std::string name;
    std::string arguments;
};

// nullopt for a line that is empty or a comment.
std::optional<Parsed> parse(const std::string& raw) {
    // Trailing spaces and carriage returns are cut before the line is read, so a script with CRLF
    // line ends reads the same.
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    auto first = line.find_first_not_of(' ');
    // A line whose first non-space character is '#' is a comment. A '#' later in the line, as in
    // "tap #id", is an argument.
    if (first == std::string::npos || line[first] == '#') return std::nullopt;
    line = line.substr(first);
    auto space = line.find(' ');
    Parsed parsed;
    parsed.name = line.substr(0, space);
    // Runs of spaces between the name and the arguments are skipped. Trailing spaces are already
    // gone, so a space here is always followed by a character.
    parsed.arguments = space == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', space));
    parsed.line = std::move(line);
    return parsed;
}

// The screens of the window from its root to the one on top, each the one the
// screen before shows: the presented one, a navigation controller's top
// one, a tab controller's selected one, else the topmost child screen that
// shows. `underAlerts`: the path that a presented alert covers, without it.
std::vector<std::shared_ptr<ui::ViewController>> screenPath(const ui::Window& window, bool underAlerts = false) {
    std::vector<std::shared_ptr<ui::ViewController>> path;
    // Stops after 32 screens, so a cycle of presented or child screens cannot loop forever.
    for (auto screen = window.rootViewController(); screen && path.size() < 32;) {
        path.push_back(screen);
        std::shared_ptr<ui::ViewController> next = screen->presentedViewController();
        // With underAlerts, an alert controller counts as not presented. The path then goes on
        // through the navigation, tab or child screens of the screen under it.
        if (underAlerts && std::dynamic_pointer_cast<ui::AlertController>(next)) next = nullptr;
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen); !next && nav)
            next = nav->topViewController();
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(screen); !next && tabs)
            next = tabs->selectedViewController();
        const auto& children = screen->childViewControllers();
        // Children are tried from last to first. Only one whose loaded view is in a window and
        // visible is taken.
        for (auto it = children.rbegin(); !next && it != children.rend(); ++it) {
            auto view = (*it)->viewIfLoaded();
            if (view && view->window() && view->isVisibleInHierarchy()) next = *it;
        }
        // A screen that names itself as next ends the walk.
        if (!next || next == screen) break;
        screen = next;
    }
    return path;
}

// The class of the screen on top of the window.
std::string screenClassName(const ui::Window& window) {
    const auto path = screenPath(window);
    // A window without a root screen is named by its own class.
    return path.empty() ? window.className() : path.back()->className();
}

// The next free picture in the device's pictures folder: NNN-<screen class>.png, numbered on
// from the highest number there.
std::filesystem::path nextPicturePath(const std::filesystem::path& folder, const std::string& screen) {
    unsigned long highest = 0;
    for (const auto& name : foundation::files::listDirectory(folder)) {
        const auto dash = name.find('-');
        // Only names with leading digits followed by a dash count. "007-Home.png" gives 7;
        // "-x.png", "notes.png" and "7a-x.png" are skipped.
        if (dash == 0 || dash == std::string::npos || name.find_first_not_of("0123456789") != dash) continue;
        highest = std::max(highest, std::strtoul(name.substr(0, dash).c_str(), nullptr, 10));
    }
    std::string safe;
    // Characters other than letters, digits, '_' and '+' become '_', so "Home View" gives
    // "Home_View".
    for (unsigned char c : screen) safe += std::isalnum(c) || c == '_' || c == '+' ? char(c) : '_';
    char number[24];
    // At least three digits: after "007-Home.png" comes "008-<class>.png". Past 999 the number
    // simply grows longer.
    std::snprintf(number, sizeof number, "%03lu", highest + 1);
    return folder / (std::string(number) + "-" + safe + ".png");
}

// The navigation controller whose screen shows on top of the key window, if any.
std::shared_ptr<ui::NavigationController> visibleNavigationController(const ui::Window& window) {
    const auto path = screenPath(window);
    // Searched from the top of the path down, so the innermost navigation controller wins.
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(*it)) return nav;
    return nullptr;
}

// A text for a one-line answer: its first line, cut after 40 characters.
std::string oneLine(const std::string& text) {
    const auto shown = characters(text.substr(0, text.find('\n')));
    constexpr std::size_t kMost = 40;
    std::string out;
    for (std::size_t i = 0; i < shown.size() && i < kMost; ++i) out += shown[i];
    // Counts characters, not bytes, so multibyte text is never cut inside a character. A
    // 45-character line gives its first 40 followed by "...".
    return shown.size() > kMost ? out + "..." : out;
}

// An alert on a shown window (the toolkit's two kinds and the application's
// own): its view (in the window while it shows) and how an answer names it,
// e.g. the alert "Log out of this account?".
struct ShownAlert {
    std::shared_ptr<ui::View> view;
    std::string name;
};

std::vector<ShownAlert> shownAlerts() {
    auto named = [](const std::string& kind, const std::string& title, const std::string& message) {
        // The title names the alert. The message does when the title is empty, and the kind alone
        // does when both are empty.
        const std::string& text = title.empty() ? message : title;
        return text.empty() ? kind : kind + " \"" + oneLine(text) + "\"";
    };
    std::vector<ShownAlert> found;
    for (const auto& window : ui::Window::visibleWindows())
        for (const auto& view : window->subviews()) {
            // Each subview of a shown window whose owning screen is an alert controller counts as
            // a presented alert or action sheet.
            auto alert = std::dynamic_pointer_cast<ui::AlertController>(view->owningViewController());
            if (!alert) continue;
            // An attributed title or message, when set and not empty, wins over the plain one.
            const auto& title = alert->attributedTitle();
            const auto& message = alert->attributedMessage();
            found.push_back({view, named(alert->preferredStyle() == ui::AlertControllerStyle::ActionSheet
                                             ? "the action sheet" : "the alert",
                                         title && !title->empty() ? title->string() : alert->alertTitle().value_or(""),
                                         message && !message->empty() ? message->string()
                                                                      : alert->message().value_or(""))});
        }
    for (const auto& alert : ui::AlertView::visibleAlertViews())
        found.push_back({alert, named("the alert", alert->title(), alert->message())});
    // The application's own queued alert counts only while it is in a window.
    if (auto alert = QZAlertViewQueue::defaultQueue().presentedAlertView(); alert && alert->window())
        found.push_back({alert, named("the alert", alert->title(), alert->message())});
    return found;
}

// What a tap may change that its answer says besides the screen's views: the
// alerts shown, the screens one could go back to and the one on top (under
// any alert).
struct TapSight {
    std::vector<ShownAlert> alerts;
    std::vector<std::shared_ptr<ui::ViewController>> screens;  // the key window's path and its navigation stacks
    std::shared_ptr<ui::ViewController> top;                   // the one on top of them

    // Alerts come from every visible window, screens from the key window only. With no key window
    // there are alerts but no screens and no top.
    static TapSight now() {
        TapSight sight;
        sight.alerts = shownAlerts();
        auto window = ui::Window::keyWindow();
        if (!window) return sight;
        // The path stops under any presented alert, so an alert appearing or closing does not
        // change top.
        for (const auto& screen : screenPath(*window, true)) {
            sight.screens.push_back(screen);
            sight.top = screen;
            // Each navigation controller on the path adds its whole stack, not only its top. A
            // screen that a pop lands on is then already held.
            if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen))
                sight.screens.insert(sight.screens.end(), nav->viewControllers().begin(), nav->viewControllers().end());
        }
        return sight;
    }
    bool holds(const std::shared_ptr<ui::ViewController>& screen) const {
        return std::find(screens.begin(), screens.end(), screen) != screens.end();
    }
};

// What changed since `before` that a tap's answer says, "; " between them:
// each alert that closed (with the title of the button the tap touched in it),
// the screen it went back to, the end of the application; empty for none.
std::string tapChanges(const TapSight& before, const std::shared_ptr<ui::View>& touched, bool ended) {
    std::vector<std::string> changes;
    for (const auto& alert : before.alerts) {
        // An alert whose view is still in a window did not close.
        if (alert.view->window()) continue;
        std::string said = alert.name + " closed";
        const ui::Button* button = nullptr;
        // The button is looked for from the touched view upward, and only when the touched view
        // lay inside this alert.
        if (touched && touched->isDescendantOfView(alert.view.get()))
            for (auto v = touched; v && !button; v = v->superview()) button = dynamic_cast<const ui::Button*>(v.get());
        if (button && !button->currentTitle().empty()) said += " with \"" + button->currentTitle() + "\"";
        changes.push_back(said);
    }
    const auto after = TapSight::now();
    // "Went back" is said only when the new top was held before and the old top is gone from every
    // stack and the path, as in a pop from B to A. A push or a new presentation says nothing here.
    if (after.top && after.top != before.top && before.holds(after.top) && !after.holds(before.top))
        changes.push_back("the screen went back to " + after.top->className());
    // The caller passes ended as true only when the exit code appeared during this tap.
    if (ended) changes.emplace_back("the application ended");
    std::string line;
    for (const auto& change : changes) line += (line.empty() ? "" : "; ") + change;
    return line;
}

// "application status 4 (signed in)": the stored status, by number and by name.
std::string appStatusText() {
    const auto status = QZAppStatusStore::current();
    return "application status " + std::to_string(storedAppStatus(status)) + " (" + std::string(appStatusName(status)) + ")";
}

// Exact, case-sensitive match against the table's names.
const Console::Command* commandNamed(std::string_view name) {
    for (const auto& command : Console::commands())
        if (command.name == name) return &command;
    return nullptr;
}

// The lines of the records that came after the first `shown` ones, in order,
// each after `label`; `shown` then counts them all. Records the device no
// longer keeps are said in one line with their count.
std::vector<std::string> linesSince(const foundation::RecentRecords<std::string>& records, std::size_t& shown,
                                    const std::string& label) {
    std::vector<std::string> lines;
    // firstKept is the index of the oldest record still kept. When the count shown lies below it,
    // the lost ones are said as a count: with shown 3 and firstKept 10, "7 earlier ones not kept",
    // then the records from index 10 on.
    if (shown < records.firstKept()) {
        lines.push_back(label + std::to_string(records.firstKept() - shown) + " earlier ones not kept");
        shown = records.firstKept();
    }
    for (; shown < records.size(); ++shown) lines.push_back(label + records[shown]);
    return lines;
}

}  // namespace

// The clock is made here but becomes the device's clock only in run.
Console::Console(std::istream& in, std::ostream& out)
    : in_(in), out_(out), clock_(std::make_shared<ConsoleClock>()) {}

Console::~Console() = default;

// std::endl flushes every line, so a reader of the output sees each answer as soon as it is said.
void Console::say(const std::string& text) { out_ << text << std::endl; }

std::span<const Console::Command> Console::commands() {
    // The order here is the order help prints. Each handler is a member function that takes the
    // rest of the line after the command's name.
    static const Command table[] = {
        {"tap", "<text>|#<id>|at <x> <y> [x<n>]",
         "taps the first view that shows the text or has it as accessibility label (or has the accessibility id), "
         "or the point of the screen, n times in a row", &Console::tap},
        {"swipe", "left|right|down|up", "a quick swipe across the pages shown: left to the next page, right to the "
         "one before (the side panel before the first icon page); where no pages show, across the screen's middle; "
         "down or up pulls the list in sight past its top or its end (to reload, or for more)", &Console::swipe},
        {"drag", "<text> to <text>|dock|next page", "long-presses the view that shows the text, moves it slowly "
         "onto the other view, into the dock or to the right edge, rests and lifts (on the alternative home's grid "
         "the long press of the first drag only starts edit mode)", &Console::drag},
        {"hold", "<text>", "long-presses the view that shows the text and lifts (a label that copies offers Copy; "
         "what reaches the pasteboard is printed)", &Console::hold},
        {"apps", "", "the device's installed, installing and H5 applications", &Console::apps},
        {"type", "<text>", "types into the field being edited (tap it first)", &Console::type},
        {"paste", "<text>", "puts the text on the pasteboard and pastes it into the field being edited, as one edit",
         &Console::paste},
        {"key", "delete [n]|return", "presses delete (n times) or return in the field being edited", &Console::key},
        {"open", "<url> [from <app id> [scheme <answer scheme>]]", "another application, named by bundle "
         "identifier, opens a URL of ours; with a scheme it first declares that URL scheme its own", &Console::open},
        {"push", "<json>", "a VoIP push with that payload arrives", &Console::push},
        {"post", "<name>", "posts a notification by name, e.g. push_to_main_vc, logOut, openGestureLockOverTime",
         &Console::post},
        {"background", "", "leaves the application (the lock checks run on the return)", &Console::background},
        {"foreground", "", "returns to the application (the lock checks run)", &Console::foreground},
        {"advance", "<seconds>", "moves the device's clock forward (e.g. past the 300-second lock)",
         &Console::advance},
        {"wait", "<seconds>|until|while <text>|#<id> [<text>] [seconds]", "lets the program run, for replies from "
         "the server; until: only as long as no view shows the text (or has the accessibility id, and shows the text "
         "when one follows), while: only as long as one does (a spinner shows \"In progress\"), each at most the "
         "seconds given (60 when none)", &Console::wait},
        {"network", "on|off|mobile", "the device's network: Wi-Fi, none, or the mobile network only", &Console::network},
        {"rotate", "left|right|portrait", "turns the device: to the left or right into landscape, or upright",
         &Console::rotate},
        {"system", "<version>", "the device's system version, e.g. 13.1: only before the launch (the first lines "
         "of a script, or the start option --system <version>)", &Console::system},
        {"model", "<machine identifier>", "the device's model, e.g. iPhone10,1 (an iPhone 8, which has Touch ID); "
         "the program starts on the machine it runs on, which no model table knows", &Console::model},
        {"untrust", "<app id>", "the device stops trusting the developer of that installed application, whose "
         "applications then do not open", &Console::untrust},
        {"draw", "<dots>", "drags one finger through the numbered dots (1 to 9) of the gesture pattern",
         &Console::draw},
        {"biometry", "success|mismatch|cancel|fallback|lockout|state <available|none|notenrolled|nopasscode>",
         "answers the waiting Touch ID prompt, or sets the device's biometry", &Console::biometry},
        {"status", "", "the application status, by number and name", &Console::status},
        {"dump", "[all]", "the screen again (all: every view, also what is out of sight)", &Console::dump},
        {"picture", "[file]|on|off", "writes the screen as a PNG (no file: into pictures/ in the device folder); "
         "on: after every change", &Console::picture},
        {"scan", "<png file>", "shows the picture (a path in the device folder, or absolute) to the running camera",
         &Console::scan},
        {"pick", "<png file>", "picks that picture in the album's picker on screen (a path in the device folder, "
                               "or absolute)",
         &Console::pick},
        {"camera", "allow|deny|none|open", "the device's cameras: use allowed, use refused, or no camera at all; "
         "open: the home screen's camera icon, which no page shows, is tapped", &Console::camera},
        {"link", "<address>", "follows a link in the web page on screen, as a tap on it would", &Console::link},
        {"screen", "<class name> [<json object>]", "pushes a new screen of that class on the navigation shown, as "
         "the object factory's plists could name it (with the layout of that name, when there is one); each member "
         "of the object sets that registered property first (a dictionary becomes its model)", &Console::screen},
        {"install", "<app id> <version>", "puts an application on the device as if installed by hand (a version "
         "with #qze carries the engine's plug-in)", &Console::install},
        {"help", "", "this list", &Console::help},
        {"quit", "", "the end", &Console::quit},
    };
    return table;
}

std::string Console::helpText() {
    std::size_t width = 0;
    // The widest "name arguments" sets the column width, so every help text starts in the same
    // column.
    for (const auto& c : commands()) width = std::max(width, c.name.size() + 1 + c.arguments.size());
    std::string text = "commands:";
    for (const auto& c : commands()) {
        std::string usage(c.name);
        if (!c.arguments.empty()) usage.append(" ").append(c.arguments);
        // resize pads each usage to the column width. It never cuts, since the width is that of
        // the widest usage.
        usage.resize(width, ' ');
        text.append("\n  ").append(usage).append("  ").append(c.help);
    }
    return text;
}

bool Console::print(bool always, bool everything) {
    settle();
    bool printed = false;
    // What the device shows besides the screen: notices posted and URLs opened.
    auto notices = sys::UserNotificationCenter::current().deliveredNotifications();
    // Notices, album files and records are tracked by index, so each is printed once. The max
    // keeps the index from going back if a list gets shorter.
    for (std::size_t i = noticesShown_; i < notices.size(); ++i) {
        say("notice: " + notices[i].request.content.title + " | " + notices[i].request.content.body);
        printed = true;
    }
    noticesShown_ = std::max(noticesShown_, notices.size());
    for (const auto& line : linesSince(ui::Application::shared().openedURLs(), urlsShown_, "opened URL: ")) {
        say(line);
        printed = true;
    }
    // Any pasteboard change since the last print, by the application or the script, prints the
    // pasteboard's text. paste sets the count itself so that its own text is not echoed.
    if (const auto copies = ui::Pasteboard::general().changeCount(); copies != pasteboardShown_) {
        pasteboardShown_ = copies;
        say("pasteboard: " + ui::Pasteboard::general().string().value_or(""));
        printed = true;
    }
    // The observer is added on the first print, when the default workspace is the running
    // application's, not at construction.
    if (!installWatch_) {  // the workspace of the running application (its device folder is set by now)
        installWatch_ = std::make_shared<InstallWatch>();
        sys::Workspace::defaultWorkspace().addObserver(installWatch_);
    }
    const auto opened = sys::Workspace::defaultWorkspace().openedApplications();
    for (const auto& line : linesSince(opened, openedShown_, "opened application: ")) {
        say(line);
        printed = true;
    }
    const auto& album = sys::PhotoAlbum::shared().savedFiles();
    for (std::size_t i = albumShown_; i < album.size(); ++i) {
        say("saved to the photo album: " + album[i].filename().string());
        printed = true;
    }
    albumShown_ = std::max(albumShown_, album.size());
    // Only a change of the background state is said, once per change.
    const bool away = ui::Application::shared().applicationState() == ui::ApplicationState::Background;
    if (away != awayShown_) {
        say(away ? "the application is in the background" : "the application is in front again");
        awayShown_ = away;
        printed = true;
    }
    for (const auto& id : installWatch_->take()) {
        say("installed application: " + id);
        printed = true;
    }
    // A prompt is said once per id, so the same prompt still waiting at the next print is not
    // repeated.
    if (auto prompt = sys::LocalAuthentication::shared().pendingEvaluation(); prompt && prompt->id != promptShown_) {
        say("biometric prompt: " + prompt->reason);
        promptShown_ = prompt->id;
        printed = true;
    }
    auto window = ui::Window::keyWindow();
    // What is in sight decides whether the screen changed; "dump all" prints every view.
    std::string screen =
        window ? ui::dumpVisible(std::static_pointer_cast<ui::View>(window)) : std::string("(no key window)\n");
    // The screen is compared by its visible dump. With always false an unchanged screen prints
    // nothing, and the result then says only whether another line was printed.
    if (!always && screen == lastScreen_) return printed;
    lastScreen_ = screen;
    // The header carries the application status. everything swaps in the full dump, but the
    // comparison above used the visible one.
    out_ << "---- screen (" << appStatusText() << ") ----\n"
         << (window && everything ? ui::dump(std::static_pointer_cast<ui::View>(window)) : screen) << std::flush;
    // With pictures on, a picture is taken only when the visible screen differs from the last one
    // pictured.
    if (pictures_ && screen != lastPictured_) takePicture({});
    return true;
}

void Console::takePicture(const std::string& path) {
    settle();
    auto window = ui::Window::keyWindow();
    // lastPictured_ is updated before the write, so a failed picture is not tried again for the
    // same screen.
    lastPictured_ = window ? ui::dumpVisible(std::static_pointer_cast<ui::View>(window)) : std::string();
    std::filesystem::path file = path;
    if (file.empty()) {
        const auto folder = foundation::sandbox::root() / "pictures";
        if (!foundation::files::isDirectory(folder) && !foundation::files::createDirectories(folder)) {
            say("no picture: the folder " + folder.string() + " could not be made");
            return;
        }
        // With no path given, the picture goes into the pictures folder under the sandbox root,
        // numbered after the highest number there.
        file = nextPicturePath(folder, window ? screenClassName(*window) : "Screen");
    }
    // writeScreenPicture gives the empty text on success, else the reason for the failure.
    const auto why = ui::writeScreenPicture(file, 2);
    say(why.empty() ? "picture: " + file.string() : "no picture: " + why);
}

bool Console::execute(const std::string& rawLine) {
    auto parsed = parse(rawLine);
    // Empty lines and comment lines do nothing, and the script goes on.
    if (!parsed) return true;
    // The device's time stands while the command runs, but for the time the command passes itself.
    clock_->hold();
    // The guard releases the clock on every return path, the early ones included.
    struct Release {
        ConsoleClock& clock;
        ~Release() { clock.release(); }
    } release{*clock_};
    say("> " + parsed->line);
    const Command* command = commandNamed(parsed->name);
    if (!command) {
        say("unknown command \"" + parsed->name + "\"; \"help\" lists the commands");
        // print(false) shows whatever changed meanwhile, even for an unknown command.
        print(false);
        return true;
    }
    // Calls the handler through the member pointer stored in the table.
    auto outcome = (this->*command->handler)(parsed->arguments);
    switch (outcome.kind) {
    case Outcome::Kind::Quit:
        // false ends the reader's loop.
        return false;
    case Outcome::Kind::Waits:
        // The wait runs on the reader thread after execute returns, so nothing is printed here.
        pendingWait_ = outcome.seconds;
        pendingUntil_ = outcome.line;
        pendingWhile_ = outcome.whileShown;
        return true;
    case Outcome::Kind::Refused:
    case Outcome::Kind::Changed:
        // Refusals and changes are said first, then anything print finds.
        say(outcome.line);
        print(false);
        return true;
    case Outcome::Kind::Shown:
        // Shown means the handler has printed its own answer.
        return true;
    case Outcome::Kind::Done:
        // The Done line is said only when print found nothing else. A screen change or a notice
        // stands in its place.
        if (!print(false) && !outcome.line.empty()) say(outcome.line);
        return true;
    }
    return true;
}

void Console::finishWait(double seconds) {
    if (!print(false)) say("nothing changed in " + secondsText(seconds) + " seconds");
}

void Console::finishWaitUntil(const std::string& wanted, bool whileShown, bool done, double seconds) {
    // An id request is shown as it is, a text in quotes: #menu or "Open".
    const std::string what = wanted.front() == '#' ? wanted : "\"" + wanted + "\"";
    // On success the answer was already printed inside the check, so only the screen is printed
    // here.
    if (!done)
        say(whileShown ? "timed out: " + what + " still showed after " + secondsText(seconds) + " seconds"
                       : "timed out: nothing showed " + what + " in " + secondsText(seconds) + " seconds");
    print(false);
}

// ---- the commands ----------------------------------------------------------

namespace {

// The gesture pattern view shown on the window, topmost first.
std::shared_ptr<QZGULoginGestureCodeView> shownPattern(const std::shared_ptr<ui::View>& view) {
    // Subviews are searched from the last one back, so the front pattern wins. A view counts
    // itself only when none of its subviews is a pattern, and hidden or transparent branches are
    // skipped.
    if (!view || view->isHidden() || view->alpha() <= 0.01) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = shownPattern(*it)) return found;
    return std::dynamic_pointer_cast<QZGULoginGestureCodeView>(view);
}

}  // namespace

// Touches and keys reach the application only while it is in front; an
// opened application or "background" leaves it behind until "foreground".
std::optional<Console::Outcome> Console::awayFromDevice() {
    // Only the Background state refuses; any other state lets the command go on.
    if (ui::Application::shared().applicationState() != ui::ApplicationState::Background) return std::nullopt;
    return Outcome{Outcome::Kind::Refused, "the application is in the background; \"foreground\" returns to it"};
}

Console::Outcome Console::draw(const std::string& text) {
    if (auto away = awayFromDevice()) return *away;
    std::vector<int> dots;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // Each word must be a single digit from 1 to 9, so "12" as one word is refused and dots
        // are separated by spaces. Repeated dots are passed through as given.
        if (word.size() != 1 || word[0] < '1' || word[0] > '9')
            return {Outcome::Kind::Refused, "draw takes the numbers of dots, 1 to 9, e.g. \"draw 1 2 3 6 9\""};
        dots.push_back(word[0] - '0');
    }
    if (dots.empty()) return {Outcome::Kind::Refused, "draw needs the numbers of the dots, e.g. \"draw 1 2 3 6 9\""};
    auto window = ui::Window::keyWindow();
    auto pattern = window ? shownPattern(window) : nullptr;
    if (!pattern || pattern->viewGestureArea()->isHidden() || !pattern->viewGestureArea()->isVisibleInHierarchy())
        return {Outcome::Kind::Refused, "no gesture pattern shows"};
    window->layoutIfNeeded();
    auto centre = [&](int dot) {
        // Dot n is the n-th circle view, counted from 1.
        const auto& circle = pattern->circleViews()[static_cast<std::size_t>(dot - 1)];
        const auto b = circle->bounds();
        return circle->convertPointTo({b.midX(), b.midY()}, window.get());
    };
    auto touch = window->touchBegan(centre(dots.front()));
    if (!touch) return {Outcome::Kind::Refused, "the gesture pattern takes no touch now"};
    // Each segment between two dots is split into six equal moves. From (0,0) to (60,0) the finger
    // passes x = 10, 20 and so on up to 60.
    constexpr int kMovesPerSegment = 6;
    ui::Point at = centre(dots.front());
    for (std::size_t i = 1; i < dots.size(); ++i) {
        const ui::Point to = centre(dots[i]);
        for (int step = 1; step <= kMovesPerSegment; ++step) {
            const double t = double(step) / kMovesPerSegment;
            window->touchMoved(touch, {at.x + (to.x - at.x) * t, at.y + (to.y - at.y) * t});
        }
        at = to;
    }
    window->touchEnded(touch);
    return {Outcome::Kind::Done, "the pattern took the drawing and nothing changed"};
}

Console::Outcome Console::biometry(const std::string& arguments) {
    auto& device = sys::LocalAuthentication::shared();
    // "state X" sets the device's biometry instead of answering a prompt.
    if (arguments.rfind("state ", 0) == 0) {
        const std::string state = arguments.substr(6);
        sys::BiometryState wanted;
        if (state == "available") wanted = sys::BiometryState::Available;
        else if (state == "none") wanted = sys::BiometryState::NotAvailable;
        else if (state == "notenrolled") wanted = sys::BiometryState::NotEnrolled;
        else if (state == "nopasscode") wanted = sys::BiometryState::PasscodeNotSet;
        else return {Outcome::Kind::Refused, "biometry state takes available, none, notenrolled or nopasscode"};
        device.setBiometryState(wanted);
        // Setting none clears the biometry type. Any other state sets a type only when there was
        // none, taking TouchID then.
        if (wanted == sys::BiometryState::NotAvailable) device.setBiometryType(sys::BiometryType::None);
        else if (device.biometryType() == sys::BiometryType::None) device.setBiometryType(sys::BiometryType::TouchID);
        return {Outcome::Kind::Done, "the device's biometry is " + state + " and nothing changed"};
    }
    sys::EvaluationAnswer answer;
    if (arguments == "success") answer = sys::EvaluationAnswer::succeeded();
    else if (arguments == "mismatch") answer = sys::EvaluationAnswer::failed(sys::laerror::AuthenticationFailed);
    else if (arguments == "cancel") answer = sys::EvaluationAnswer::failed(sys::laerror::UserCancel);
    else if (arguments == "fallback") answer = sys::EvaluationAnswer::failed(sys::laerror::UserFallback);
    else if (arguments == "lockout") answer = sys::EvaluationAnswer::failed(sys::laerror::BiometryLockout);
    else
        return {Outcome::Kind::Refused,
                "biometry takes success, mismatch, cancel, fallback, lockout or state <available|none|notenrolled|nopasscode>"};
    // answerPending fails when no evaluation is waiting.
    if (!device.answerPending(answer)) return {Outcome::Kind::Refused, "no biometric prompt waits for an answer"};
    // The reply comes on the platform's queue and hands over to the main loop.
    (void)dispatch::waitForBackgroundWork();
    return {Outcome::Kind::Done, "the prompt took the answer and nothing changed"};
}

Console::Outcome Console::tap(const std::string& arguments) {
    if (auto away = awayFromDevice()) return *away;
    std::string text = arguments;
    int times = 1;
    // A trailing " x" followed by digits is the repeat count: "tap Next x3" taps "Next" three
    // times. "tap Box x" keeps the whole text, since no digits follow.
    if (auto x = text.rfind(" x"); x != std::string::npos && x + 2 < text.size() &&
                                   text.find_first_not_of("0123456789", x + 2) == std::string::npos) {
        times = std::atoi(text.c_str() + x + 2);
        text.erase(x);
        if (times < 1 || times > 20) return {Outcome::Kind::Refused, "tap takes x1 to x20"};
    }
    // "#" alone names no id.
    if (text.empty() || text == "#") return {Outcome::Kind::Refused, "tap needs the text of a view"};
    const auto before = TapSight::now();
    // The exit code before the tap separates a tap that ended the application from one that was
    // already over.
    const bool endedBefore = ui::Application::shared().exitCode().has_value();
    std::shared_ptr<ui::View> touched;
    std::string what;
    if (auto point = pointIn(text)) {
        auto window = ui::Window::keyWindow();
        if (!window) return {Outcome::Kind::Refused, "no window shows"};
        window->layoutIfNeeded();
        // The view under the point is kept so tapChanges can tell whether it lay in an alert that
        // closed.
        touched = window->hitTest(*point, nullptr);
        for (int count = 1; count <= times; ++count) {
            auto began = window->touchBegan(*point, count);
            if (!began) return {Outcome::Kind::Refused, "nothing takes a touch at " + text.substr(3)};
            window->touchEnded(began);
        }
        what = "the point " + text.substr(3);
    } else {
        const bool byId = text.front() == '#';
        const std::string wanted = byId ? text.substr(1) : text;
        bool covered = false;
        touched = firstReachable(
            [&](const ui::View& v) { return byId ? v.accessibilityIdentifier() == wanted : shows(v, wanted); }, covered);
        what = byId ? "the view #" + wanted : "\"" + text + "\"";
        // Nothing found and nothing covered means there is no match at all. A covered match is
        // reported below as showing but taking no touch.
        if (!touched && !covered)
            return {Outcome::Kind::Refused, byId ? "no view shows as #" + wanted : "nothing shows \"" + text + "\""};
        if (!touched || !touch(touched, times)) return {Outcome::Kind::Refused, what + " shows but takes no touch"};
    }
    // Pending transitions run before the before-and-after comparison, so the screen compared is
    // the one after a push or pop.
    finishTransitions();
    const bool ended = !endedBefore && ui::Application::shared().exitCode().has_value();
    if (auto changes = tapChanges(before, touched, ended); !changes.empty()) return {Outcome::Kind::Changed, changes};
    return {Outcome::Kind::Done, what + " took the tap and nothing changed"};
}

void Console::finishTransitions() {
    // At most eight rounds of one transition time each. It stops early when nothing is pending or
    // the application has ended.
    for (int round = 0; round < 8 && ui::ViewController::hasPendingTransitions() &&
                        !ui::Application::shared().exitCode();
         ++round)
        pass(ui::ViewController::kTransitionSeconds);
}

Console::Outcome Console::swipe(const std::string& direction) {
    if (auto away = awayFromDevice()) return *away;
    // Up and down pull a list instead of turning pages.
    if (direction == "down" || direction == "up") return pull(direction);
    if (direction != "left" && direction != "right")
        return {Outcome::Kind::Refused, "swipe needs \"left\", \"right\", \"down\" or \"up\""};
    // With no paged scroller in a window, the swipe goes across the key window's middle instead.
    auto scroller = pagedScroller();
    auto window = scroller ? scroller->window() : nullptr;
    if (!window) return swipeAcross(direction);
    window->layoutIfNeeded();
    const auto b = scroller->bounds();
    // The touch spans 80 per cent of the page width around the middle. With a width of 375, a left
    // swipe starts at 337.5 and ends at 37.5.
    const double reach = b.width() * 0.4 * (direction == "left" ? -1 : 1);
    // A start where the touch reaches the pages themselves, not a list that scrolls inside a page.
    auto start = scroller->convertPointTo({b.midX() - reach, b.midY()}, window.get());
    // Heights are tried in this order, half first. The first whose hit view has no scroll view
    // between it and the pages is used; otherwise the middle point stays.
    for (double share : {0.5, 0.1, 0.3, 0.7, 0.9}) {
        const auto at = scroller->convertPointTo({b.midX() - reach, b.minY() + b.height() * share}, window.get());
        auto hit = window->hitTest(at, nullptr);
        // Climbs from the hit view to the first scroll view, so a list inside a page stops the
        // climb before the pages.
        std::shared_ptr<ui::View> inner = hit;
        while (inner && inner != scroller && !std::dynamic_pointer_cast<ui::ScrollView>(inner)) inner = inner->superview();
        if (hit && inner == scroller) {
            start = at;
            break;
        }
    }
    const double before = scroller->contentOffset().x;
    // Four moves 16 ms apart make a quick swipe.
    if (!sweep(*window, start, {2 * reach, 0}, 4, 0.016)) return {Outcome::Kind::Refused, "the pages take no touch"};
    // The scroll animation time plus 50 ms lets the page settle before the offset is read.
    pass(ui::ScrollView::kScrollAnimationSeconds + 0.05);
    // An unchanged offset is put down to the edge: at or past the maximum offset for left, at or
    // below the minimum for right. Anywhere else the pages simply did not take the swipe.
    if (scroller->contentOffset().x == before) {
        const bool atEnd = direction == "left" ? before >= scroller->maxContentOffset().x
                                               : before <= scroller->minContentOffset().x;
        if (!atEnd) return {Outcome::Kind::Done, "nothing changed: the pages did not take the swipe"};
        return {Outcome::Kind::Done, direction == "left" ? "nothing changed: this is the last page"
                                                         : "nothing changed: this is the first page"};
    }
    return {Outcome::Kind::Done, "the page turned and nothing else changed"};
}

bool Console::sweep(ui::Window& window, ui::Point start, ui::Point distance, int steps, double interval) {
    // The distance is split into equal steps, with time passing before each move and before the
    // lift. Four steps over 300 points move 75 points each.
    auto touch = window.touchBegan(start);
    if (!touch) return false;
    for (int i = 1; i <= steps; ++i) {
        pass(interval);
        window.touchMoved(touch, {start.x + distance.x * i / steps, start.y + distance.y * i / steps});
    }
    pass(interval);
    window.touchEnded(touch);
    return true;
}

Console::Outcome Console::swipeAcross(const std::string& direction) {
    auto window = ui::Window::keyWindow();
    if (!window) return {Outcome::Kind::Refused, "no window shows"};
    window->layoutIfNeeded();
    const auto b = window->bounds();
    // A swipe over 60 per cent of the window's width, centred on its middle.
    const double reach = b.width() * 0.3 * (direction == "left" ? -1 : 1);
    if (!sweep(*window, {b.midX() - reach, b.midY()}, {2 * reach, 0}, 4, 0.016))
        return {Outcome::Kind::Refused, "the screen takes no touch at its middle"};
    pass(0.6);  // a transition the swipe started
    return {Outcome::Kind::Done, "the swipe changed nothing"};
}

namespace {

// The list shown on top that scrolls up and down (the largest reachable one), if any.
std::shared_ptr<ui::ScrollView> verticalScroller() {
    auto windows = ui::Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::vector<std::shared_ptr<ui::View>> all;
        collect(*it, [](const ui::View& v) {
            auto* scroller = dynamic_cast<const ui::ScrollView*>(&v);
            // Only scrollers without paging that can scroll vertically are candidates.
            return scroller && !scroller->isPagingEnabled() && scroller->canScrollVertically();
        }, all);
        std::shared_ptr<ui::ScrollView> best;
        (*it)->layoutIfNeeded();
        for (const auto& view : all) {
            const auto b = view->bounds();
            auto hit = (*it)->hitTest(view->convertPointTo({b.midX(), b.midY()}, it->get()), nullptr);
            // A candidate counts only when a touch at its centre lands inside it.
            if (!hit || !(hit->isDescendantOfView(view.get()))) continue;
            // Among reachable candidates the largest by area wins. The first window from the top
            // that has one ends the search.
            if (!best || b.width() * b.height() > best->bounds().width() * best->bounds().height())
                best = std::static_pointer_cast<ui::ScrollView>(view);
        }
        if (best) return best;
    }
    return nullptr;
}

}  // namespace

Console::Outcome Console::pull(const std::string& direction) {
    auto scroller = verticalScroller();
    auto window = scroller ? scroller->window() : nullptr;
    if (!window) return {Outcome::Kind::Refused, "no list shows"};
    const bool down = direction == "down";
    // A pull starts from the top (or the end): the user scrolls there first.
    const double from = down ? scroller->minContentOffset().y : scroller->maxContentOffset().y;
    // The offset is set directly, without animation, before the touch begins.
    if (scroller->contentOffset().y != from) scroller->setContentOffset({scroller->contentOffset().x, from});
    window->layoutIfNeeded();
    const auto b = scroller->bounds();
    // The finger moves 60 per cent of the list's height, starting 20 per cent in from the edge it
    // pulls from. A pull down goes from 20 to 80 per cent of the height; a pull up goes from 80 to
    // 20.
    const double reach = b.height() * 0.6 * (down ? 1 : -1);
    const auto start = scroller->convertPointTo({b.midX(), down ? b.minY() + b.height() * 0.2 : b.maxY() - b.height() * 0.2},
                                               window.get());
    // Eight moves 30 ms apart, slower than a page swipe.
    if (!sweep(*window, start, {0, reach}, 8, 0.03)) return {Outcome::Kind::Refused, "the list takes no touch"};
    pass(ui::ScrollView::kScrollAnimationSeconds + 0.05);
    return {Outcome::Kind::Done, "the pull changed nothing"};
}

Console::Outcome Console::drag(const std::string& arguments) {
    if (auto away = awayFromDevice()) return *away;
    const auto to = arguments.find(" to ");
    // " to " needs text on both sides. The first " to " splits the two, so "A to B to C" drags "A"
    // onto "B to C".
    if (to == std::string::npos || to == 0 || to + 4 >= arguments.size())
        return {Outcome::Kind::Refused, "drag needs \"<text> to <text>\", \"<text> to dock\" or \"<text> to next page\""};
    const std::string from = arguments.substr(0, to), target = arguments.substr(to + 4);
    bool covered = false;
    auto source = firstReachable([&](const ui::View& v) { return shows(v, from); }, covered);
    if (!source) return {Outcome::Kind::Refused, covered ? "\"" + from + "\" shows but takes no touch" : "nothing shows \"" + from + "\""};
    auto window = source->window();
    window->layoutIfNeeded();
    const auto screen = window->bounds();
    const auto sb = source->bounds();
    const ui::Point start = source->convertPointTo({sb.midX(), sb.midY()}, window.get());
    // The floating copy hangs from the finger at 1.2 times the point pressed (the
    // centre): the finger goes that far past the place where the copy's centre should be.
    const ui::Point hang{sb.width() * 0.1, sb.height() * 0.1};
    ui::Point end;
    if (target == "dock") {
        // The dock target is 30 points from the window's right edge and 40 from its bottom. The
        // next-page target is 10 points from the right edge, at half height.
        end = {screen.width() - 30, screen.height() - 40};
    } else if (target == "next page") {
        end = {screen.width() - 10, screen.height() / 2};
    } else {
        // The source view itself is excluded, so a second view with the same text is found as the
        // target.
        auto onto = firstReachable([&](const ui::View& v) { return shows(v, target) && &v != source.get(); }, covered);
        if (!onto) return {Outcome::Kind::Refused, "nothing shows \"" + target + "\" to drag onto"};
        const auto tb = onto->bounds();
        const auto centre = onto->convertPointTo({tb.midX(), tb.midY()}, window.get());
        // A 60 by 60 source hangs 6 points right and 6 down, so the finger ends at the target's
        // centre plus (6, 6).
        end = {centre.x + hang.x, centre.y + hang.y};
    }
    auto touch = window->touchBegan(start);
    if (!touch) return {Outcome::Kind::Refused, "\"" + from + "\" takes no touch"};
    pass(0.6);  // the long press begins
    // Slow moves, a few points each, so that the icons make room on the way.
    const double distance = std::hypot(end.x - start.x, end.y - start.y);
    // One step per 6 points of distance, rounded up, with at least one: 100 points gives 17 steps
    // of about 16 ms each.
    const int steps = std::max(1, static_cast<int>(std::ceil(distance / 6)));
    for (int i = 1; i <= steps; ++i) {
        pass(0.016);
        const double f = static_cast<double>(i) / steps;
        window->touchMoved(touch, {start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f});
    }
    pass(1.1);  // a rest
    window->touchEnded(touch);
    pass(0.6);  // the icon settles
    return {Outcome::Kind::Done, "the drag changed nothing"};
}

Console::Outcome Console::hold(const std::string& text) {
    if (auto away = awayFromDevice()) return *away;
    if (text.empty()) return {Outcome::Kind::Refused, "hold needs the text of a view"};
    bool covered = false;
    auto view = firstReachable([&](const ui::View& v) { return shows(v, text); }, covered);
    if (!view) return {Outcome::Kind::Refused, covered ? "\"" + text + "\" shows but takes no touch" : "nothing shows \"" + text + "\""};
    auto window = view->window();
    window->layoutIfNeeded();
    const auto b = view->bounds();
    auto touch = window->touchBegan(view->convertPointTo({b.midX(), b.midY()}, window.get()));
    if (!touch) return {Outcome::Kind::Refused, "\"" + text + "\" takes no touch"};
    pass(0.6);  // the long press begins
    window->touchEnded(touch);
    return {Outcome::Kind::Done, "the long press changed nothing"};
}

Console::Outcome Console::apps(const std::string&) {
    auto& workspace = sys::Workspace::defaultWorkspace();
    std::size_t listed = 0;
    const auto line = [&](const std::string& kind, const std::optional<std::string>& id,
                          const std::optional<std::string>& version) {
        // A missing id shows as "?". A missing or empty version is left out.
        say(kind + ": " + id.value_or("?") + (version && !version->empty() ? " " + *version : ""));
        ++listed;
    };
    for (const auto& app : workspace.allInstalledApplications())
        line("installed", app.applicationIdentifier, app.shortVersionString);
    // Placeholder applications are those still installing, listed without a version.
    for (const auto& app : workspace.placeholderApplications()) line("installing", app.applicationIdentifier, {});
    for (const auto& h5 : QZH5Applications::applicationList()) {
        // H5 entries are read as dictionaries under application.id and application.versionName. A
        // missing member shows as "?" or is left out.
        const auto* id = h5["application"]["id"].asString();
        const auto* version = h5["application"]["versionName"].asString();
        line("H5", id ? std::optional(*id) : std::nullopt, version ? std::optional(*version) : std::nullopt);
    }
    if (listed == 0) say("no applications on the device");
    print(false);
    // Shown: execute prints nothing more after this handler.
    return {Outcome::Kind::Shown, {}};
}

namespace {

// The text input being edited: a field or a text view (neither when none is).
struct EditedInput {
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::TextView> view;

    static EditedInput current() {
        auto responder = ui::Responder::currentFirstResponder();
        // Both pointers stay empty when the first responder is neither a text field nor a text
        // view.
        return {std::dynamic_pointer_cast<ui::TextField>(responder), std::dynamic_pointer_cast<ui::TextView>(responder)};
    }
    explicit operator bool() const { return field || view; }
    // Calls go to the field when there is one, else to the text view. The callers check the input
    // is not empty before calling.
    bool insertText(const std::string& text) const { return field ? field->insertText(text) : view->insertText(text); }
    bool paste() const { return field ? field->paste() : view->paste(); }
    bool deleteBackward() const { return field ? field->deleteBackward() : view->deleteBackward(); }
};

constexpr const char* kNothingEdited = "no field is being edited; tap one first";

}  // namespace

Console::Outcome Console::type(const std::string& text) {
    if (auto away = awayFromDevice()) return *away;
    const auto input = EditedInput::current();
    if (!input) return {Outcome::Kind::Refused, kNothingEdited};
    if (text.empty()) return {Outcome::Kind::Refused, "type needs a text"};
    // Characters are typed one at a time, multibyte ones whole. Refused characters are only
    // counted, and the rest still go in.
    std::size_t refused = 0;
    for (const auto& ch : characters(text))
        if (!input.insertText(ch)) ++refused;
    return {Outcome::Kind::Done, refused ? "the field refused " + std::to_string(refused) + " of the characters"
                                         : "the field took the text and nothing changed"};
}

Console::Outcome Console::paste(const std::string& text) {
    if (auto away = awayFromDevice()) return *away;
    const auto input = EditedInput::current();
    if (!input) return {Outcome::Kind::Refused, kNothingEdited};
    if (text.empty()) return {Outcome::Kind::Refused, "paste needs a text"};
    ui::Pasteboard::general().setString(text);
    pasteboardShown_ = ui::Pasteboard::general().changeCount();  // the user's own text: not said again
    return {Outcome::Kind::Done,
            input.paste() ? "the field took the text and nothing changed" : "the field refused the text"};
}

Console::Outcome Console::key(const std::string& arguments) {
    if (auto away = awayFromDevice()) return *away;
    const auto input = EditedInput::current();
    if (!input) return {Outcome::Kind::Refused, kNothingEdited};
    if (arguments == "return") {
        // A text view has no return action here, so return inserts a newline into it.
        if (input.field) input.field->pressReturn();
        else (void)input.view->insertText("\n");
        return {Outcome::Kind::Done, "the field took the return and nothing changed"};
    }
    // "delete 5" reads its count through secondsIn, bounded from 1 to 1000. A bare "delete" gives
    // 1, and "delete 2.5" fails the whole-number check below.
    auto count = arguments.rfind("delete", 0) == 0 ? secondsIn(arguments.substr(6), 1, 1000) : std::nullopt;
    if (arguments == "delete") count = 1;
    if (!count || *count != std::floor(*count))
        return {Outcome::Kind::Refused, "key needs \"delete [n]\" (n from 1 to 1000) or \"return\""};
    // Each delete's result is ignored, so extra deletes on an empty field are silently absorbed.
    for (int i = 0; i < static_cast<int>(*count); ++i) (void)input.deleteBackward();
    return {Outcome::Kind::Done, "the field took the deletes and nothing changed"};
}

Console::Outcome Console::open(const std::string& arguments) {
    std::string url = arguments;
    std::optional<std::string> source, scheme;
    if (auto from = arguments.rfind(" from "); from != std::string::npos) {
        url = arguments.substr(0, from);
        source = arguments.substr(from + 6);
        if (auto named = source->find(" scheme "); named != std::string::npos) {
            scheme = source->substr(named + 8);
            source->erase(named);
        }
    }
    if (url.empty()) return {Outcome::Kind::Refused, "open needs a URL"};
    // Without an application delegate the application has not started.
    if (!ui::ApplicationMain::delegate()) return {Outcome::Kind::Refused, "the application is not running"};
    if (scheme) {
        // The scheme is declared before the URL is opened, so it is in place when the application
        // handles the URL.
        if (const auto why = declareScheme(*source, *scheme); !why.empty()) return {Outcome::Kind::Refused, why};
    }
    if (!ui::ApplicationMain::openURLFromApplication(url, source))
        return {Outcome::Kind::Refused, "the application refused the URL"};
    std::string why = "the application took the URL and nothing changed";
    // The note is added when AppDelegate does not take the caller as trusted, whether a caller is
    // named or not.
    if (!AppDelegate::isTrustedCaller(source, std::nullopt))
        why += source ? "; " + *source + " is not a managed application, so what it asks is ignored"
                      : "; no calling application is named, so what it asks is ignored";
    return {Outcome::Kind::Done, why};
}

Console::Outcome Console::push(const std::string& json) {
    auto payload = foundation::Value::fromJson(json);
    if (!payload) return {Outcome::Kind::Refused, "the payload is no JSON"};
    // The result is the number of push registries that took the payload.
    const auto registries = sys::PushRegistry::deliverIncomingPush(*payload);
    say("delivered to " + std::to_string(registries) + " registry");
    if (registries == 0) return {Outcome::Kind::Done, "nothing changed: no registry takes VoIP pushes"};
    return {Outcome::Kind::Done, "the application took the push and nothing changed"};
}

Console::Outcome Console::post(const std::string& name) {
    if (name.empty()) return {Outcome::Kind::Refused, "post needs a notification name"};
    auto& center = foundation::NotificationCenter::defaultCenter();
    // Observers are counted before the post, so the answer can say whether anything listened.
    const bool observed = center.observerCount(name) > 0;
    center.post(name);
    return {Outcome::Kind::Done, observed ? "\"" + name + "\" was heard and nothing changed"
                                          : "nothing changed: nothing observes \"" + name + "\""};
}

Console::Outcome Console::background(const std::string&) {
    auto& application = ui::Application::shared();
    if (application.applicationState() == ui::ApplicationState::Background)
        return {Outcome::Kind::Refused, "the application is in the background already"};
    application.setApplicationState(ui::ApplicationState::Background);
    return {Outcome::Kind::Done, "the application is in the background and nothing changed"};
}

Console::Outcome Console::foreground(const std::string&) {
    auto& application = ui::Application::shared();
    if (application.applicationState() == ui::ApplicationState::Active)
        return {Outcome::Kind::Refused, "the application is active already"};
    application.setApplicationState(ui::ApplicationState::Active);
    return {Outcome::Kind::Done, "the application is active again and nothing changed"};
}

Console::Outcome Console::advance(const std::string& text) {
    // secondsIn accepts 0, so zero is refused here separately.
    auto seconds = secondsIn(text, 0, kLongestStep);
    if (!seconds || *seconds <= 0)
        return {Outcome::Kind::Refused, "advance needs a number of seconds above 0 (at most ten years)"};
    // The step goes into the clock's offset, which stays after this command's hold is released.
    // The application sees the later time from now on.
    clock_->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*seconds)));
    return {Outcome::Kind::Done, "the clock moved " + secondsText(*seconds) +
                                     " seconds on and nothing changed; the lock checks run on \"foreground\""};
}

Console::Outcome Console::wait(const std::string& text) {
    // A bare "wait" waits one second.
    if (text.empty()) return {Outcome::Kind::Waits, {}, 1.0};
    // The first word decides between a text wait and a plain number of seconds.
    for (const std::string word : {"until", "while"}) {
        if (text != word && text.rfind(word + " ", 0) != 0) continue;
        // "until" and "while" both have five letters, so the wanted text starts at the first
        // non-space after position 5: "until  Open" gives "Open".
        std::string wanted = text.size() > 6 ? text.substr(text.find_first_not_of(' ', 5)) : std::string();
        double seconds = kLongestUntil;
        // A last word that is a number is the bound, when some text stands before it.
        if (auto space = wanted.rfind(' '); space != std::string::npos) {
            const auto last = wanted.substr(space + 1);
            // A last word of digits and dots is the bound: "until Open 5" waits at most 5 seconds
            // for "Open". "until 5" alone waits for the text "5", since no text stands before it.
            if (last.find_first_not_of("0123456789.") == std::string::npos) {
                auto bound = secondsIn(last, 0, kLongestWait);
                if (!bound) return {Outcome::Kind::Refused, "wait " + word + " takes at most 86400 seconds"};
                seconds = *bound;
                // The bound, and the spaces before it, are cut from the wanted text.
                wanted.erase(wanted.find_last_not_of(' ', space) + 1);
            }
        }
        // "# " followed by text names no id.
        if (wanted.empty() || wanted == "#" || wanted.rfind("# ", 0) == 0)
            return {Outcome::Kind::Refused, "wait " + word + " needs the text of a view (or #<id>), e.g. \"wait " +
                                                word + (word == "until" ? " Open\"" : " In progress\"")};
        // Waits carries the text, the bound, and whether to wait while the text shows rather than
        // until it does.
        return {Outcome::Kind::Waits, wanted, seconds, word == "while"};
    }
    auto seconds = secondsIn(text, 0, kLongestWait);
    if (!seconds) return {Outcome::Kind::Refused, "wait needs a number of seconds from 0 to 86400"};
    return {Outcome::Kind::Waits, {}, *seconds};
}

Console::Outcome Console::network(const std::string& state) {
    if (state != "on" && state != "off" && state != "mobile")
        return {Outcome::Kind::Refused, "network needs \"on\", \"off\" or \"mobile\""};
    auto& reachability = net::Reachability::shared();
    const auto wanted = state == "off"      ? net::ReachabilityStatus::NotReachable
                        : state == "mobile" ? net::ReachabilityStatus::ReachableViaWWAN
                                            : net::ReachabilityStatus::ReachableViaWiFi;
    // When nothing monitors the network, the answer says the status reaches nothing yet.
    const bool watched = reachability.isMonitoring();
    // "already" is said only when monitored with a matching status. The status is set again either
    // way.
    const bool already = watched && reachability.status() == wanted;
    reachability.setNetworkStatus(wanted);
    if (already) return {Outcome::Kind::Done, "nothing changed: the network is " + state + " already"};
    if (!watched) return {Outcome::Kind::Done, "the network is " + state + "; nothing watches it yet"};
    return {Outcome::Kind::Done, "the network is " + state + " and nothing changed"};
}

Console::Outcome Console::rotate(const std::string& direction) {
    ui::InterfaceOrientation wanted;
    // Turned to the left the home button is on the right, and the other way round.
    if (direction == "left") wanted = ui::InterfaceOrientation::LandscapeRight;
    else if (direction == "right") wanted = ui::InterfaceOrientation::LandscapeLeft;
    else if (direction == "portrait") wanted = ui::InterfaceOrientation::Portrait;
    else return {Outcome::Kind::Refused, "rotate needs \"left\", \"right\" or \"portrait\""};
    auto& screen = ui::Screen::main();
    if (screen.orientation() == wanted) return {Outcome::Kind::Refused, "the device is turned that way already"};
    const ui::Size before = screen.bounds().size;
    const double shortSide = std::min(before.width, before.height), longSide = std::max(before.width, before.height);
    // The sides are swapped, not recomputed: portrait is short by long, landscape long by short.
    // 375 by 812 turned left gives 812 by 375.
    const ui::Size turned = wanted == ui::InterfaceOrientation::Portrait ? ui::Size{shortSide, longSide}
                                                                         : ui::Size{longSide, shortSide};
    screen.setOrientation(wanted);
    screen.setSize(turned);
    // The windows that fill the screen turn with it.
    for (const auto& window : ui::Window::allWindows())
        if (window->frame().size == before && turned != before) window->transitionToSize(turned);
    return {Outcome::Kind::Done, "the device turned and nothing changed"};
}

namespace {

// Why the text is no system version, or the empty text.
std::string systemVersionProblem(const std::string& version) {
    // One to three numbers with dots between, the first from 1 to 99 ("13", "13.1", "11.4.1").
    int parts = 0;
    // Reads up to four dot-separated parts. An empty part, a part longer than three characters or
    // one with a non-digit stops the loop with at short of one past the end, which fails the check
    // below. "13.1" ends with two parts and at one past the end; "13." fails on its empty last
    // part.
    std::size_t at = 0;
    while (at < version.size() && parts < 4) {
        const auto dot = version.find('.', at);
        const std::string part = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) break;
        // The first part must lie from 1 to 99, so "0.1" and "100" fail.
        if (parts == 0 && (std::atoi(part.c_str()) < 1 || std::atoi(part.c_str()) > 99)) break;
        ++parts;
        if (dot == std::string::npos) {
            // Setting at one past the end marks that the last part was read in full.
            at = version.size() + 1;
            break;
        }
        at = dot + 1;
    }
    if (version.empty() || parts == 0 || parts > 3 || at != version.size() + 1)
        return "system needs a version such as 13.1 (one to three numbers with dots, the first from 1 to 99)";
    return {};
}

}  // namespace

std::string Console::setSystemVersion(const std::string& version) {
    auto why = systemVersionProblem(version);
    // Only a valid version reaches the device.
    if (why.empty()) ui::Device::current().setSystemVersion(version);
    return why;
}

Console::Outcome Console::system(const std::string& version) {
    if (const auto why = systemVersionProblem(version); !why.empty()) return {Outcome::Kind::Refused, why};
    // run sets launched_ before the application starts. "system" then works only in lines read
    // ahead of the launch.
    if (launched_)
        return {Outcome::Kind::Refused, "the system version is set before the launch: the first lines of a script, "
                                        "or the start option --system <version>"};
    (void)setSystemVersion(version);
    return {Outcome::Kind::Done, "the device runs system " + version};
}

Console::Outcome Console::model(const std::string& identifier) {
    if (identifier.empty() || identifier.find_first_of(" \t") != std::string::npos)
        return {Outcome::Kind::Refused, "model needs a machine identifier, e.g. \"model iPhone10,1\""};
    sys::setMachineIdentifier(identifier);
    return {Outcome::Kind::Done, "the device is a " + identifier + " now and nothing changed"};
}

Console::Outcome Console::untrust(const std::string& id) {
    if (id.empty()) return {Outcome::Kind::Refused, "untrust needs the id of an installed application"};
    const auto proxy = sys::Workspace::defaultWorkspace().applicationProxyForIdentifier(id);
    if (!proxy) return {Outcome::Kind::Refused, id + " is not installed"};
    // An application with no team id cannot be untrusted.
    if (!proxy->teamID || proxy->teamID->empty())
        return {Outcome::Kind::Refused, id + " names no developer (no TeamIdentifier), and such an application is always trusted"};
    auto& trust = sys::DeveloperTrust::shared();
    if (!trust.isTrusted(proxy->teamID))
        return {Outcome::Kind::Refused, "the developer " + *proxy->teamID + " of " + id + " is not trusted already"};
    trust.setTrusted(*proxy->teamID, false);
    return {Outcome::Kind::Done, "the device no longer trusts the developer " + *proxy->teamID + " of " + id +
                                     ": its applications do not open"};
}

Console::Outcome Console::status(const std::string&) {
    say(appStatusText());
    print(false);
    return {Outcome::Kind::Shown, {}};
}

Console::Outcome Console::dump(const std::string& what) {
    if (!what.empty() && what != "all") return {Outcome::Kind::Refused, "dump takes nothing or \"all\""};
    // dump always prints, even when the screen has not changed since the last print.
    print(true, what == "all");
    return {Outcome::Kind::Shown, {}};
}

void Console::pass(double seconds) {
    const auto by = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    // The device's clock; a manual clock when one was installed in its place.
    if (auto manual = std::dynamic_pointer_cast<dispatch::ManualClock>(dispatch::Clock::currentShared()))
        manual->advance(by);
    else
        clock_->advance(by);
    // After the clock moves, the main loop is drained and laid out once, so work due by the new
    // time can run.
    dispatch::mainloop::drain();
    ui::View::runLayoutPass();
}

Console::Outcome Console::picture(const std::string& argument) {
    if (argument == "off") {
        if (!pictures_) return {Outcome::Kind::Refused, "pictures are off already"};
        pictures_ = false;
        say("pictures off");
    } else if (argument == "on") {
        if (pictures_) return {Outcome::Kind::Refused, "pictures are on already"};
        pictures_ = true;
        say("pictures on: each new screen goes to " + (foundation::sandbox::root() / "pictures").string());
        // Turning pictures on takes a picture of the current screen at once.
        takePicture({});
    } else {
        // Any other argument, an empty one included, is a file path. An empty path writes into the
        // numbered pictures folder.
        takePicture(argument);
    }
    print(false);
    return {Outcome::Kind::Shown, {}};
}

Console::Outcome Console::help(const std::string&) {
    say(helpText());
    print(false);
    return {Outcome::Kind::Shown, {}};
}

Console::Outcome Console::quit(const std::string&) { return {Outcome::Kind::Quit, {}}; }

Console::Outcome Console::scan(const std::string& file) {
    if (file.empty()) return {Outcome::Kind::Refused, "scan needs a PNG file"};
    auto& camera = sys::Camera::shared();
    if (!camera.hasCameras()) return {Outcome::Kind::Refused, "the device has no camera (\"camera allow\" adds one)"};
    if (camera.runningSessions().empty())
        return {Outcome::Kind::Refused, "no camera is running; the QR scan screen and the camera picker run one"};
    if (camera.authorizationStatus() != sys::CaptureAuthorizationStatus::Authorized)
        return {Outcome::Kind::Refused, "camera use is not allowed, so the camera sees nothing"};
    std::filesystem::path path = file;
    // A relative path is resolved against the sandbox root, the device folder.
    if (path.is_relative()) path = foundation::sandbox::root() / path;  // e.g. the demo server's QR code
    const auto shown = camera.showImage(path);
    if (!shown.readable) return {Outcome::Kind::Refused, "scan refused: " + shown.refused};
    // showImage reports how many codes it read in the picture.
    if (shown.codes == 0) return {Outcome::Kind::Done, "the camera saw no code, and nothing changed"};
    return {Outcome::Kind::Done, "the camera saw " + std::to_string(shown.codes) + " code(s) and nothing changed"};
}

Console::Outcome Console::pick(const std::string& file) {
    if (file.empty()) return {Outcome::Kind::Refused, "pick needs a PNG file"};
    auto& album = sys::PhotoAlbum::shared();
    if (!album.isPickerShowing()) return {Outcome::Kind::Refused, "no album picker shows"};
    std::filesystem::path path = file;
    if (path.is_relative()) path = foundation::sandbox::root() / path;
    // A file the album cannot take leaves the picker open.
    if (!album.pick(path)) return {Outcome::Kind::Refused, "pick refused: " + file + " is no picture; the picker stays"};
    return {Outcome::Kind::Done, "the picture was picked and nothing changed"};
}

Console::Outcome Console::camera(const std::string& state) {
    auto& camera = sys::Camera::shared();
    if (state == "allow") {
        camera.setHasCameras(true);
        camera.setAuthorizationStatus(sys::CaptureAuthorizationStatus::Authorized);
    } else if (state == "deny") {
        camera.setHasCameras(true);
        camera.setAuthorizationStatus(sys::CaptureAuthorizationStatus::Denied);
    } else if (state == "none") {
        // "none" leaves the authorization status as it was.
        camera.setHasCameras(false);
    } else if (state == "open") {
        auto window = ui::Window::keyWindow();
        auto navigation = window ? visibleNavigationController(*window) : nullptr;
        // The home screen must be the navigation's visible screen with nothing presented over it.
        auto home = navigation ? std::dynamic_pointer_cast<QZHomeViewController>(navigation->visibleViewController())
                               : nullptr;
        if (!home || home->presentedViewController())
            return {Outcome::Kind::Refused, "the home screen is not on top"};
        // An icon view is made here, given the camera's tag, and handed straight to the home
        // screen's click handler, as if that icon had been tapped.
        auto icon = QZScreenIconView::create({0, 0, 75, 90});
        icon->setSystemAppTag(QZHomeViewController::kCameraTag);
        home->passClickEventView(*icon, nullptr);
        return {Outcome::Kind::Done, "the camera icon was tapped; nothing opened (\"camera allow\" adds a camera)"};
    } else {
        return {Outcome::Kind::Refused, "camera needs \"allow\", \"deny\", \"none\" or \"open\""};
    }
    return {Outcome::Kind::Done, "camera " + state + "; it counts for the next scan screen"};
}

Console::Outcome Console::link(const std::string& address) {
    if (address.empty()) return {Outcome::Kind::Refused, "link needs an address"};
    bool covered = false;
    // The first reachable web view, topmost window first.
    auto view = firstReachable([](const ui::View& v) { return dynamic_cast<const ui::WebView*>(&v) != nullptr; },
                               covered);
    auto web = std::dynamic_pointer_cast<ui::WebView>(view);
    if (!web) return {Outcome::Kind::Refused, covered ? "the web page lies under another view" : "no web page shows"};
    // The address loads as a clicked link, so the page's navigation handling sees a link click
    // rather than a plain load.
    web->loadRequest(address, ui::WebViewNavigationType::LinkClicked);
    return {Outcome::Kind::Done, "the web page took the link and nothing changed"};
}

Console::Outcome Console::screen(const std::string& arguments) {
    const auto space = arguments.find(' ');
    const std::string className = arguments.substr(0, space);
    // Everything after the first space is the JSON. Blank JSON means no properties.
    const std::string json = space == std::string::npos ? std::string() : arguments.substr(space + 1);
    if (className.empty()) return {Outcome::Kind::Refused, "screen needs a class name"};
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.hasClass(className)) return {Outcome::Kind::Refused, "no class " + className + " is registered"};
    std::optional<foundation::Value> members;
    if (json.find_first_not_of(' ') != std::string::npos) {
        members = foundation::Value::fromJson(json);
        // Only a JSON object is taken; an array or a plain value is refused.
        if (!members || !members->isDictionary()) return {Outcome::Kind::Refused, "the properties are no JSON object"};
    }
    auto window = ui::Window::keyWindow();
    auto navigation = window ? visibleNavigationController(*window) : nullptr;
    if (!navigation) return {Outcome::Kind::Refused, "no navigation shows to push on"};
    auto made = std::dynamic_pointer_cast<ui::ViewController>(registry.create(className));
    if (!made) return {Outcome::Kind::Refused, className + " is no screen"};
    if (members)
        for (const auto& [key, value] : *members->asDict()) {
            if (!registry.hasProperty(*made, key)) return {Outcome::Kind::Refused, className + " has no property " + key};
            if (!setScreenProperty(*made, key, value))
                return {Outcome::Kind::Refused, className + " takes no such " + key};
        }
    // As the factory does: a screen whose layout carries its class name loads it.
    if (registry.hasInterface(className) && made->nibName().empty() && !made->isViewLoaded()) made->setNibName(className);
    // Pushed, animated, on the innermost navigation controller on the key window's path.
    navigation->pushViewController(made, true);
    return {Outcome::Kind::Done, className + " was pushed and nothing changed"};
}

bool Console::setScreenProperty(ui::Object& screen, const std::string& key, const foundation::Value& value) {
    auto& registry = ui::ClassRegistry::shared();
    // A value the registry takes as it is wins. Only a dictionary that the registry refuses is
    // tried as a model.
    if (registry.setValue(screen, key, std::any(value))) return true;
    if (!value.isDictionary()) return false;
    // The models a dictionary can stand for, tried in turn.
    std::string error;
    // The dictionary is turned into a QZModelAppCommonInfo record, which is offered to the same
    // property. The error text is not used.
    if (auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(value, &error);
        record && registry.setValue(screen, key, std::any(record)))
        return true;
    return false;
}

// ---- reading ---------------------------------------------------------------

bool Console::nextLine(std::string& line) {
    // A line read ahead of the launch but not run there is handed out first, once.
    if (auto first = std::exchange(firstCommand_, std::nullopt)) {
        line = std::move(*first);
        return true;
    }
    return static_cast<bool>(std::getline(in_, line));
}

void Console::readAheadOfLaunch() {
    std::string line;
    // Leading "system" lines run before the launch, and empty or comment lines are dropped. The
    // first other line stops the read and is kept for nextLine, so no command is lost.
    while (std::getline(in_, line)) {
        auto parsed = parse(line);
        if (!parsed) continue;
        if (parsed->name != "system") {
            firstCommand_ = line;
            return;
        }
        say("> " + parsed->line);
        const auto why = setSystemVersion(parsed->arguments);
        say(why.empty() ? "the device runs system " + parsed->arguments : why);
    }
}

template <typename Work>
std::optional<std::invoke_result_t<Work>> Console::onMainLoop(Work work) {
    using Result = std::invoke_result_t<Work>;
    // The promise is shared so that both the posted work and this thread hold it.
    auto done = std::make_shared<std::promise<Result>>();
    auto answer = done->get_future();
    dispatch::mainloop::post([done, work = std::move(work)]() mutable { done->set_value(work()); });
    // Polls every 50 ms. Once ended_ is set it returns nothing, so a caller waiting on a loop that
    // has stopped gives up.
    while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (ended_) return std::nullopt;
    return answer.get();
}

void Console::readCommands() {
    std::string line;
    while (nextLine(line)) {
        // Each line runs on the main loop while this thread only reads and waits. The result is
        // false after quit, or once the application has an exit code.
        auto goesOn = onMainLoop([this, line] { return execute(line) && !ui::Application::shared().exitCode(); });
        // Nothing means the main loop ended while the line waited to run.
        if (!goesOn) return;
        if (!*goesOn) break;
        // A wait lets the main run loop go on while this thread sleeps.
        if (auto seconds = std::exchange(pendingWait_, std::nullopt)) {
            // A wait set by execute is taken and cleared here, so it applies to this line only.
            const auto until = std::exchange(pendingUntil_, {});
            const bool whileShown = std::exchange(pendingWhile_, false);
            bool done = false;  // the view showed (or, for "while", no view shows it any more)
            if (until.empty()) {
                // A plain wait sleeps in real time. The clock is released meanwhile, so the
                // application runs at its own pace.
                std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
            } else {
                // The deadline is real time, measured on this thread.
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(*seconds);
                while (true) {
                    auto answer = onMainLoop([this, until, whileShown, bound = *seconds] {
                        settle();
                        // For "until" the check goes on while no view shows the text; for "while",
                        // while one does.
                        if (anyViewShows(until) == whileShown) return false;
                        // Printed in the turn of the loop that saw it, before a timer (a notice's
                        // end, say) can take away what was waited for.
                        finishWaitUntil(until, whileShown, true, bound);
                        return true;
                    });
                    if (!answer) return;
                    // Each check settles the main loop; this thread sleeps 50 ms between checks.
                    if ((done = *answer) || std::chrono::steady_clock::now() >= deadline) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                // A success was already printed inside the check.
                if (done) continue;
            }
            // After a plain wait or a timeout, the closing answer is printed on the main loop.
            const bool shown = onMainLoop([this, seconds, until, whileShown, done] {
                if (until.empty()) finishWait(*seconds);
                else finishWaitUntil(until, whileShown, done, *seconds);
                return true;
            }).has_value();
            if (!shown) return;
        }
    }
    // The end of the input ends the application with status 0, unless the loop has already
    // stopped.
    if (!ended_) dispatch::mainloop::post([] { ui::ApplicationMain::terminate(0); });
}

int Console::run(const std::string& delegateClassName) {
    // The console clock becomes the device's clock before anything reads the time.
    dispatch::Clock::install(clock_);
    // Lines read ahead run before launched_ is set, so "system" is still accepted there.
    if (readsAhead_) readAheadOfLaunch();
    launched_ = true;
    // The first screen is what the launch built from what the application
    // stored; replies that come meanwhile update it after. The files written
    // on the way are replaced whole as ever, and synced together after it on a
    // global queue: the first screen waits neither for the network nor for the disk.
    auto durable = std::make_unique<foundation::files::SyncScope>();
    // Replies are held through the launch and the first print, so the first screen shows only what
    // was stored.
    net::HttpClient::holdReplies();
    const bool started = ui::ApplicationMain::start(delegateClassName) != nullptr;
    if (started) print(true);
    // The syncs of the files written so far are handed to a global queue. A failure there is only
    // logged.
    dispatch::Queue::global().async([syncs = std::make_shared<foundation::files::PendingSyncs>(durable->handOver())] {
        if (!syncs->run()) QZLOG("the files written on the way to the first screen may not be on storage");
    });
    // The scope ends only after its pending syncs were handed over.
    durable.reset();
    net::HttpClient::releaseReplies();
    if (!started) {
        say("the application could not start");
        return 1;
    }
    // The reader runs on its own thread while this thread runs the main loop until the application
    // ends.
    std::thread reader([this] { readCommands(); });
    dispatch::mainloop::run();
    ended_ = true;  // the reader stops at its next line (or at once when it waits for the loop)
    reader.join();
    // Read after the reader has joined, so no command can change it any more.
    auto code = ui::Application::shared().exitCode();
    // URLs the application opened on its way out (an install link before it ends itself).
    for (const auto& line : linesSince(ui::Application::shared().openedURLs(), urlsShown_, "opened URL: ")) say(line);
    if (code) say("the application ended itself with status " + std::to_string(*code));
    say("---- the application has ended ----");
    // No exit code gives status 0.
    return code.value_or(0);
}

}  // namespace console
