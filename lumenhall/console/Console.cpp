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
#include "controllers/setting/gesture/QZGUCircleView.h"
#include "controllers/setting/gesture/QZGULoginGestureCodeView.h"
#include "platform/dispatch/Queue.h"
#include "platform/system/LocalAuthentication.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/system/Camera.h"
#include "platform/system/PushRegistry.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace console {

class ConsoleClock : public dispatch::Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now() + offset(); }
    std::chrono::system_clock::time_point wallNow() const override {
        return std::chrono::system_clock::now() +
               std::chrono::duration_cast<std::chrono::system_clock::duration>(offset());
    }
    void advance(std::chrono::nanoseconds by) {
        if (by.count() > 0) offset_ += by.count();
    }

private:
    std::chrono::nanoseconds offset() const { return std::chrono::nanoseconds(offset_.load()); }
    std::atomic<long long> offset_{0};
};

namespace {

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
    if (!v || v->isHidden() || v->alpha() <= 0.01) return;
    if (matches(*v)) out.push_back(v);
    auto* button = dynamic_cast<const ui::Button*>(v.get());
    for (const auto& sub : v->subviews())
        if (!button || !button->isPartOfButton(sub.get())) collect(sub, matches, out);
}

// The first view, topmost window first, that matches and that a touch at its
// centre reaches (itself, a view inside it, or a view around it that takes
// the touch); nullptr with `covered` set when each match lies under another view.
std::shared_ptr<ui::View> firstReachable(const std::function<bool(const ui::View&)>& matches, bool& covered) {
    covered = false;
    auto windows = ui::Window::visibleWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        std::vector<std::shared_ptr<ui::View>> found;
        collect(*it, matches, found);
        for (const auto& view : found) {
            (*it)->layoutIfNeeded();
            auto b = view->bounds();
            auto hit = (*it)->hitTest(view->convertPointTo({b.midX(), b.midY()}, it->get()), nullptr);
            if (hit && (hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()))) return view;
            covered = true;
        }
    }
    return nullptr;
}

std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < text.size();) {
        auto c = static_cast<unsigned char>(text[p]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(p, n));
        p += n;
    }
    return out;
}

void settle() {
    for (int i = 0; i < 4; ++i) {
        dispatch::mainloop::drain();
        ui::View::runLayoutPass();
    }
}

// Taps the middle of the view `times` times in a row (tap counts 1, 2, ...);
// false when its window takes no touch there.
bool touch(const std::shared_ptr<ui::View>& view, int times = 1) {
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    window->layoutIfNeeded();
    auto b = view->bounds();
    auto at = view->convertPointTo({b.midX(), b.midY()}, window.get());
    for (int count = 1; count <= times; ++count) {
        auto touch = window->touchBegan(at, count);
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
    if (end == text.c_str() || !std::isfinite(seconds) || seconds < least || seconds > most) return std::nullopt;
    return seconds;
}

std::string secondsText(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

constexpr double kLongestStep = 10.0 * 365 * 24 * 3600;  // "advance": ten years
constexpr double kLongestWait = 24 * 3600;               // "wait": a day

// A command line split into the command's name and the rest.
struct Parsed {
    std::string line;  // without the spaces around it
    std::string name;
    std::string arguments;
};

// nullopt for a line that is empty or a comment.
std::optional<Parsed> parse(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') return std::nullopt;
    line = line.substr(first);
    auto space = line.find(' ');
    Parsed parsed;
    parsed.name = line.substr(0, space);
    parsed.arguments = space == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', space));
    parsed.line = std::move(line);
    return parsed;
}

// The class of the screen on top of the window: the presented one, a
// navigation controller's visible one, a tab controller's selected one, else
// the topmost child screen that shows.
std::string screenClassName(const ui::Window& window) {
    auto screen = window.rootViewController();
    if (!screen) return window.className();
    for (int depth = 0; depth < 32; ++depth) {
        std::shared_ptr<ui::ViewController> next = screen->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen); !next && nav)
            next = nav->visibleViewController();
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(screen); !next && tabs)
            next = tabs->selectedViewController();
        const auto& children = screen->childViewControllers();
        for (auto it = children.rbegin(); !next && it != children.rend(); ++it) {
            auto view = (*it)->viewIfLoaded();
            if (view && view->window() && view->isVisibleInHierarchy()) next = *it;
        }
        if (!next || next == screen) break;
        screen = next;
    }
    return screen->className();
}

// The next free picture in the device's pictures folder: NNN-<screen class>.png, numbered on
// from the highest number there.
std::filesystem::path nextPicturePath(const std::filesystem::path& folder, const std::string& screen) {
    unsigned long highest = 0;
    for (const auto& name : foundation::files::listDirectory(folder)) {
        const auto dash = name.find('-');
        if (dash == 0 || dash == std::string::npos || name.find_first_not_of("0123456789") != dash) continue;
        highest = std::max(highest, std::strtoul(name.substr(0, dash).c_str(), nullptr, 10));
    }
    std::string safe;
    for (unsigned char c : screen) safe += std::isalnum(c) || c == '_' || c == '+' ? char(c) : '_';
    char number[24];
    std::snprintf(number, sizeof number, "%03lu", highest + 1);
    return folder / (std::string(number) + "-" + safe + ".png");
}

// The navigation controller whose screen shows on top of the key window, if any.
std::shared_ptr<ui::NavigationController> visibleNavigationController(const ui::Window& window) {
    std::shared_ptr<ui::NavigationController> found;
    auto screen = window.rootViewController();
    for (int depth = 0; screen && depth < 32; ++depth) {
        std::shared_ptr<ui::ViewController> next = screen->presentedViewController();
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(screen)) {
            found = nav;
            if (!next) next = nav->visibleViewController();
        }
        if (auto tabs = std::dynamic_pointer_cast<ui::TabBarController>(screen); !next && tabs)
            next = tabs->selectedViewController();
        const auto& children = screen->childViewControllers();
        for (auto it = children.rbegin(); !next && it != children.rend(); ++it) {
            auto view = (*it)->viewIfLoaded();
            if (view && view->window() && view->isVisibleInHierarchy()) next = *it;
        }
        if (!next || next == screen) break;
        screen = next;
    }
    return found;
}

const Console::Command* commandNamed(std::string_view name) {
    for (const auto& command : Console::commands())
        if (command.name == name) return &command;
    return nullptr;
}

}  // namespace

Console::Console(std::istream& in, std::ostream& out) : in_(in), out_(out), clock_(std::make_shared<ConsoleClock>()) {}

Console::~Console() = default;

void Console::say(const std::string& text) { out_ << text << std::endl; }

std::span<const Console::Command> Console::commands() {
    static const Command table[] = {
        {"tap", "<text>|#<id> [x<n>]",
         "taps the first view that shows the text (or has the accessibility id), n times in a row", &Console::tap},
        {"type", "<text>", "types into the field being edited (tap it first)", &Console::type},
        {"key", "delete [n]|return", "presses delete (n times) or return in the field being edited", &Console::key},
        {"open", "<url> [from <app id>]", "another application, named by bundle identifier, opens a URL of ours",
         &Console::open},
        {"push", "<json>", "a VoIP push with that payload arrives", &Console::push},
        {"post", "<name>", "posts a notification by name, e.g. push_to_main_vc, logOut, openGestureLockOverTime",
         &Console::post},
        {"background", "", "leaves the application (the lock checks run on the return)", &Console::background},
        {"foreground", "", "returns to the application (the lock checks run)", &Console::foreground},
        {"advance", "<seconds>", "moves the device's clock forward (e.g. past the 300-second lock)",
         &Console::advance},
        {"wait", "<seconds>", "lets the program run, for replies from the server", &Console::wait},
        {"network", "on|off", "the device's network", &Console::network},
        {"draw", "<dots>", "drags one finger through the numbered dots (1 to 9) of the gesture pattern",
         &Console::draw},
        {"biometry", "success|mismatch|cancel|fallback|lockout|state <available|none|notenrolled|nopasscode>",
         "answers the waiting Touch ID prompt, or sets the device's biometry", &Console::biometry},
        {"status", "", "the application status", &Console::status},
        {"dump", "", "the screen again", &Console::dump},
        {"picture", "[file]|on|off", "writes the screen as a PNG (no file: into pictures/ in the device folder); "
         "on: after every change", &Console::picture},
        {"scan", "<png file>", "shows the picture (a path in the device folder, or absolute) to the running camera",
         &Console::scan},
        {"camera", "allow|deny|none", "the device's cameras: use allowed, use refused, or no camera at all",
         &Console::camera},
        {"link", "<address>", "follows a link in the web page on screen, as a tap on it would", &Console::link},
        {"screen", "<class name>", "pushes a new screen of that class on the navigation shown, as the object "
         "factory's plists could name it", &Console::screen},
        {"install", "<app id> <version>", "puts an application on the device as if installed by hand (a version "
         "with #qze carries the engine's plug-in)", &Console::install},
        {"help", "", "this list", &Console::help},
        {"quit", "", "the end", &Console::quit},
    };
    return table;
}

std::string Console::helpText() {
    std::size_t width = 0;
    for (const auto& c : commands()) width = std::max(width, c.name.size() + 1 + c.arguments.size());
    std::string text = "commands:";
    for (const auto& c : commands()) {
        std::string usage(c.name);
        if (!c.arguments.empty()) usage.append(" ").append(c.arguments);
        usage.resize(width, ' ');
        text.append("\n  ").append(usage).append("  ").append(c.help);
    }
    return text;
}

bool Console::print(bool always) {
    settle();
    bool printed = false;
    // What the device shows besides the screen: notices posted and URLs opened.
    auto notices = sys::UserNotificationCenter::current().deliveredNotifications();
    for (std::size_t i = noticesShown_; i < notices.size(); ++i) {
        say("notice: " + notices[i].request.content.title + " | " + notices[i].request.content.body);
        printed = true;
    }
    noticesShown_ = std::max(noticesShown_, notices.size());
    const auto& urls = ui::Application::shared().openedURLs();
    for (std::size_t i = urlsShown_; i < urls.size(); ++i) {
        say("opened URL: " + urls[i]);
        printed = true;
    }
    urlsShown_ = std::max(urlsShown_, urls.size());
    if (auto prompt = sys::LocalAuthentication::shared().pendingEvaluation(); prompt && prompt->id != promptShown_) {
        say("biometric prompt: " + prompt->reason);
        promptShown_ = prompt->id;
        printed = true;
    }
    auto window = ui::Window::keyWindow();
    std::string screen = window ? ui::dump(std::static_pointer_cast<ui::View>(window)) : "(no key window)\n";
    if (!always && screen == lastScreen_) return printed;
    lastScreen_ = screen;
    out_ << "---- screen (application status " << QZLocalPersistenceUtil::sharedInstance().appStatus() << ") ----\n"
         << screen << std::flush;
    if (pictures_ && screen != lastPictured_) takePicture({});
    return true;
}

void Console::takePicture(const std::string& path) {
    settle();
    auto window = ui::Window::keyWindow();
    lastPictured_ = window ? ui::dump(std::static_pointer_cast<ui::View>(window)) : std::string();
    std::filesystem::path file = path;
    if (file.empty()) {
        const auto folder = foundation::sandbox::root() / "pictures";
        if (!foundation::files::isDirectory(folder) && !foundation::files::createDirectories(folder)) {
            say("no picture: the folder " + folder.string() + " could not be made");
            return;
        }
        file = nextPicturePath(folder, window ? screenClassName(*window) : "Screen");
    }
    const auto why = ui::writeScreenPicture(file, 2);
    say(why.empty() ? "picture: " + file.string() : "no picture: " + why);
}

bool Console::execute(const std::string& rawLine) {
    auto parsed = parse(rawLine);
    if (!parsed) return true;
    say("> " + parsed->line);
    const Command* command = commandNamed(parsed->name);
    if (!command) {
        say("unknown command \"" + parsed->name + "\"; \"help\" lists the commands");
        print(false);
        return true;
    }
    auto outcome = (this->*command->handler)(parsed->arguments);
    switch (outcome.kind) {
    case Outcome::Kind::Quit:
        return false;
    case Outcome::Kind::Waits:
        pendingWait_ = outcome.seconds;
        return true;
    case Outcome::Kind::Refused:
        say(outcome.line);
        print(false);
        return true;
    case Outcome::Kind::Shown:
        return true;
    case Outcome::Kind::Done:
        if (!print(false) && !outcome.line.empty()) say(outcome.line);
        return true;
    }
    return true;
}

void Console::finishWait(double seconds) {
    if (!print(false)) say("nothing changed in " + secondsText(seconds) + " seconds");
}

// ---- the commands ----------------------------------------------------------

namespace {

// The gesture pattern view shown on the window, topmost first.
std::shared_ptr<QZGULoginGestureCodeView> shownPattern(const std::shared_ptr<ui::View>& view) {
    if (!view || view->isHidden() || view->alpha() <= 0.01) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it)
        if (auto found = shownPattern(*it)) return found;
    return std::dynamic_pointer_cast<QZGULoginGestureCodeView>(view);
}

}  // namespace

Console::Outcome Console::draw(const std::string& text) {
    std::vector<int> dots;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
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
        const auto& circle = pattern->circleViews()[static_cast<std::size_t>(dot - 1)];
        const auto b = circle->bounds();
        return circle->convertPointTo({b.midX(), b.midY()}, window.get());
    };
    auto touch = window->touchBegan(centre(dots.front()));
    if (!touch) return {Outcome::Kind::Refused, "the gesture pattern takes no touch now"};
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
    if (arguments.rfind("state ", 0) == 0) {
        const std::string state = arguments.substr(6);
        sys::BiometryState wanted;
        if (state == "available") wanted = sys::BiometryState::Available;
        else if (state == "none") wanted = sys::BiometryState::NotAvailable;
        else if (state == "notenrolled") wanted = sys::BiometryState::NotEnrolled;
        else if (state == "nopasscode") wanted = sys::BiometryState::PasscodeNotSet;
        else return {Outcome::Kind::Refused, "biometry state takes available, none, notenrolled or nopasscode"};
        device.setBiometryState(wanted);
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
    if (!device.answerPending(answer)) return {Outcome::Kind::Refused, "no biometric prompt waits for an answer"};
    // The reply comes on the platform's queue and hands over to the main loop.
    (void)dispatch::waitForBackgroundWork();
    return {Outcome::Kind::Done, "the prompt took the answer and nothing changed"};
}

Console::Outcome Console::tap(const std::string& arguments) {
    std::string text = arguments;
    int times = 1;
    if (auto x = text.rfind(" x"); x != std::string::npos && x + 2 < text.size() &&
                                   text.find_first_not_of("0123456789", x + 2) == std::string::npos) {
        times = std::atoi(text.c_str() + x + 2);
        text.erase(x);
        if (times < 1 || times > 20) return {Outcome::Kind::Refused, "tap takes x1 to x20"};
    }
    if (text.empty() || text == "#") return {Outcome::Kind::Refused, "tap needs the text of a view"};
    const bool byId = text.front() == '#';
    const std::string wanted = byId ? text.substr(1) : text;
    bool covered = false;
    auto view = firstReachable(
        [&](const ui::View& v) { return byId ? v.accessibilityIdentifier() == wanted : textOf(v) == wanted; }, covered);
    const std::string what = byId ? "the view #" + wanted : "\"" + text + "\"";
    if (!view && !covered)
        return {Outcome::Kind::Refused, byId ? "no view shows as #" + wanted : "nothing shows \"" + text + "\""};
    if (!view || !touch(view, times)) return {Outcome::Kind::Refused, what + " shows but takes no touch"};
    return {Outcome::Kind::Done, what + " took the tap and nothing changed"};
}

Console::Outcome Console::type(const std::string& text) {
    auto responder = ui::Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<ui::TextField>(responder);
    auto view = std::dynamic_pointer_cast<ui::TextView>(responder);
    if (!field && !view) return {Outcome::Kind::Refused, "no field is being edited; tap one first"};
    if (text.empty()) return {Outcome::Kind::Refused, "type needs a text"};
    std::size_t refused = 0;
    for (const auto& ch : characters(text)) {
        const bool taken = field ? field->insertText(ch) : view->insertText(ch);
        if (!taken) ++refused;
    }
    return {Outcome::Kind::Done, refused ? "the field refused " + std::to_string(refused) + " of the characters"
                                         : "the field took the text and nothing changed"};
}

Console::Outcome Console::key(const std::string& arguments) {
    auto responder = ui::Responder::currentFirstResponder();
    auto field = std::dynamic_pointer_cast<ui::TextField>(responder);
    auto view = std::dynamic_pointer_cast<ui::TextView>(responder);
    if (!field && !view) return {Outcome::Kind::Refused, "no field is being edited; tap one first"};
    if (arguments == "return") {
        if (field) field->pressReturn();
        else view->insertText("\n");
        return {Outcome::Kind::Done, "the field took the return and nothing changed"};
    }
    auto count = arguments.rfind("delete", 0) == 0 ? secondsIn(arguments.substr(6), 1, 1000) : std::nullopt;
    if (arguments == "delete") count = 1;
    if (!count || *count != std::floor(*count))
        return {Outcome::Kind::Refused, "key needs \"delete [n]\" (n from 1 to 1000) or \"return\""};
    for (int i = 0; i < static_cast<int>(*count); ++i) (void)(field ? field->deleteBackward() : view->deleteBackward());
    return {Outcome::Kind::Done, "the field took the deletes and nothing changed"};
}

Console::Outcome Console::open(const std::string& arguments) {
    std::string url = arguments;
    std::optional<std::string> source;
    if (auto from = arguments.rfind(" from "); from != std::string::npos) {
        url = arguments.substr(0, from);
        source = arguments.substr(from + 6);
    }
    if (url.empty()) return {Outcome::Kind::Refused, "open needs a URL"};
    if (!ui::ApplicationMain::delegate()) return {Outcome::Kind::Refused, "the application is not running"};
    if (!ui::ApplicationMain::openURLFromApplication(url, source))
        return {Outcome::Kind::Refused, "the application refused the URL"};
    std::string why = "the application took the URL and nothing changed";
    if (!AppDelegate::isTrustedCaller(source, std::nullopt))
        why += source ? "; " + *source + " is not a managed application, so what it asks is ignored"
                      : "; no calling application is named, so what it asks is ignored";
    return {Outcome::Kind::Done, why};
}

Console::Outcome Console::push(const std::string& json) {
    auto payload = foundation::Value::fromJson(json);
    if (!payload) return {Outcome::Kind::Refused, "the payload is no JSON"};
    const auto registries = sys::PushRegistry::deliverIncomingPush(*payload);
    say("delivered to " + std::to_string(registries) + " registry");
    if (registries == 0) return {Outcome::Kind::Done, "nothing changed: no registry takes VoIP pushes"};
    return {Outcome::Kind::Done, "the application took the push and nothing changed"};
}

Console::Outcome Console::post(const std::string& name) {
    if (name.empty()) return {Outcome::Kind::Refused, "post needs a notification name"};
    auto& center = foundation::NotificationCenter::defaultCenter();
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
    auto seconds = secondsIn(text, 0, kLongestStep);
    if (!seconds || *seconds <= 0)
        return {Outcome::Kind::Refused, "advance needs a number of seconds above 0 (at most ten years)"};
    clock_->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(*seconds)));
    return {Outcome::Kind::Done, "the clock moved " + secondsText(*seconds) +
                                     " seconds on and nothing changed; the lock checks run on \"foreground\""};
}

Console::Outcome Console::wait(const std::string& text) {
    if (text.empty()) return {Outcome::Kind::Waits, {}, 1.0};
    auto seconds = secondsIn(text, 0, kLongestWait);
    if (!seconds) return {Outcome::Kind::Refused, "wait needs a number of seconds from 0 to 86400"};
    return {Outcome::Kind::Waits, {}, *seconds};
}

Console::Outcome Console::network(const std::string& state) {
    if (state != "on" && state != "off") return {Outcome::Kind::Refused, "network needs \"on\" or \"off\""};
    auto& reachability = net::Reachability::shared();
    const auto wanted = state == "off" ? net::ReachabilityStatus::NotReachable : net::ReachabilityStatus::ReachableViaWiFi;
    const bool watched = reachability.isMonitoring();
    const bool already = watched && reachability.status() == wanted;
    reachability.setNetworkStatus(wanted);
    if (already) return {Outcome::Kind::Done, "nothing changed: the network is " + state + " already"};
    if (!watched) return {Outcome::Kind::Done, "the network is " + state + "; nothing watches it yet"};
    return {Outcome::Kind::Done, "the network is " + state + " and nothing changed"};
}

Console::Outcome Console::status(const std::string&) {
    say("application status " + std::to_string(QZLocalPersistenceUtil::sharedInstance().appStatus()));
    print(false);
    return {Outcome::Kind::Shown, {}};
}

Console::Outcome Console::dump(const std::string&) {
    print(true);
    return {Outcome::Kind::Shown, {}};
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
        takePicture({});
    } else {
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
        return {Outcome::Kind::Refused, "no camera is running; the QR scan screen runs one"};
    if (camera.authorizationStatus() != sys::CaptureAuthorizationStatus::Authorized)
        return {Outcome::Kind::Refused, "camera use is not allowed, so the camera sees nothing"};
    std::filesystem::path path = file;
    if (path.is_relative()) path = foundation::sandbox::root() / path;  // e.g. the demo server's QR code
    const auto shown = camera.showImage(path);
    if (!shown.readable) return {Outcome::Kind::Refused, file + " is no PNG picture"};
    if (shown.codes == 0) return {Outcome::Kind::Done, "the camera saw no code, and nothing changed"};
    return {Outcome::Kind::Done, "the camera saw " + std::to_string(shown.codes) + " code(s) and nothing changed"};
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
        camera.setHasCameras(false);
    } else {
        return {Outcome::Kind::Refused, "camera needs \"allow\", \"deny\" or \"none\""};
    }
    return {Outcome::Kind::Done, "camera " + state + "; it counts for the next scan screen"};
}

Console::Outcome Console::link(const std::string& address) {
    if (address.empty()) return {Outcome::Kind::Refused, "link needs an address"};
    bool covered = false;
    auto view = firstReachable([](const ui::View& v) { return dynamic_cast<const ui::WebView*>(&v) != nullptr; },
                               covered);
    auto web = std::dynamic_pointer_cast<ui::WebView>(view);
    if (!web) return {Outcome::Kind::Refused, covered ? "the web page lies under another view" : "no web page shows"};
    web->loadRequest(address, ui::WebViewNavigationType::LinkClicked);
    return {Outcome::Kind::Done, "the web page took the link and nothing changed"};
}

Console::Outcome Console::screen(const std::string& className) {
    if (className.empty()) return {Outcome::Kind::Refused, "screen needs a class name"};
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.hasClass(className)) return {Outcome::Kind::Refused, "no class " + className + " is registered"};
    auto window = ui::Window::keyWindow();
    auto navigation = window ? visibleNavigationController(*window) : nullptr;
    if (!navigation) return {Outcome::Kind::Refused, "no navigation shows to push on"};
    auto made = std::dynamic_pointer_cast<ui::ViewController>(registry.create(className));
    if (!made) return {Outcome::Kind::Refused, className + " is no screen"};
    navigation->pushViewController(made, true);
    return {Outcome::Kind::Done, className + " was pushed and nothing changed"};
}

// ---- reading ---------------------------------------------------------------

void Console::readCommands() {
    std::string line;
    while (std::getline(in_, line)) {
        // The promise is shared: a command posted after the application ended never runs.
        auto done = std::make_shared<std::promise<bool>>();
        auto answer = done->get_future();
        dispatch::mainloop::post([this, done, line] {
            done->set_value(execute(line) && !ui::Application::shared().exitCode());
        });
        while (answer.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
            if (ended_) return;
        if (!answer.get()) break;
        // A wait lets the main run loop go on while this thread sleeps.
        if (auto seconds = std::exchange(pendingWait_, std::nullopt)) {
            std::this_thread::sleep_for(std::chrono::duration<double>(*seconds));
            auto printed = std::make_shared<std::promise<void>>();
            auto shown = printed->get_future();
            dispatch::mainloop::post([this, printed, seconds] {
                finishWait(*seconds);
                printed->set_value();
            });
            while (shown.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (ended_) return;
        }
    }
    if (!ended_) dispatch::mainloop::post([] { ui::ApplicationMain::terminate(0); });
}

int Console::run(const std::string& delegateClassName) {
    dispatch::Clock::install(clock_);
    if (!ui::ApplicationMain::start(delegateClassName)) {
        say("the application could not start");
        return 1;
    }
    print(true);
    std::thread reader([this] { readCommands(); });
    dispatch::mainloop::run();
    ended_ = true;  // the reader stops at its next line (or at once when it waits for the loop)
    reader.join();
    auto code = ui::Application::shared().exitCode();
    say("---- the application has ended ----");
    return code.value_or(0);
}

}  // namespace console
