#include "console/Console.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <iostream>
#include <mutex>
#include <sstream>
#include <thread>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/system/PushRegistry.h"
#include "platform/system/UserNotificationCenter.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Label.h"
#include "platform/ui/Responder.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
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

// Topmost first; a button's own title label counts as the button.
std::shared_ptr<ui::View> findByText(const std::shared_ptr<ui::View>& v, const std::string& text) {
    if (!v || v->isHidden() || v->alpha() <= 0.01) return nullptr;
    auto* button = dynamic_cast<const ui::Button*>(v.get());
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (button && button->isPartOfButton(it->get())) continue;
        if (auto found = findByText(*it, text)) return found;
    }
    return textOf(*v) == text ? v : nullptr;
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

bool tap(const std::shared_ptr<ui::View>& view) {
    auto window = view ? view->window() : nullptr;
    if (!window) return false;
    window->layoutIfNeeded();
    auto b = view->bounds();
    auto at = view->convertPointTo({b.midX(), b.midY()}, window.get());
    auto touch = window->touchBegan(at);
    if (!touch) return false;
    window->touchEnded(touch);
    return true;
}

const char* kHelp =
    "commands: tap <text> | type <text> | open <url> [from <app id>] | push <json> | post <name> |\n"
    "          background | foreground | advance <seconds> | wait <seconds> | network on|off |\n"
    "          status | dump | help | quit";

}  // namespace

Console::Console(std::istream& in, std::ostream& out) : in_(in), out_(out), clock_(std::make_shared<ConsoleClock>()) {}

Console::~Console() = default;

void Console::say(const std::string& text) { out_ << text << std::endl; }

void Console::print(bool always) {
    settle();
    // What the device shows besides the screen: notices posted and URLs opened.
    auto notices = sys::UserNotificationCenter::current().deliveredNotifications();
    for (std::size_t i = noticesShown_; i < notices.size(); ++i)
        say("notice: " + notices[i].request.content.title + " | " + notices[i].request.content.body);
    noticesShown_ = std::max(noticesShown_, notices.size());
    const auto& urls = ui::Application::shared().openedURLs();
    for (std::size_t i = urlsShown_; i < urls.size(); ++i) say("opened URL: " + urls[i]);
    urlsShown_ = std::max(urlsShown_, urls.size());
    auto window = ui::Window::keyWindow();
    std::string screen = window ? ui::dump(std::static_pointer_cast<ui::View>(window)) : "(no key window)\n";
    if (!always && screen == lastScreen_) return;
    lastScreen_ = screen;
    out_ << "---- screen (application status " << QZLocalPersistenceUtil::sharedInstance().appStatus() << ") ----\n"
         << screen << std::flush;
}

bool Console::execute(const std::string& rawLine) {
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    auto first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '#') return true;
    line = line.substr(first);
    auto space = line.find(' ');
    const std::string command = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(line.find_first_not_of(' ', space));
    say("> " + line);

    if (command == "quit") return false;
    if (command == "help") {
        say(kHelp);
    } else if (command == "dump") {
        print(true);
        return true;
    } else if (command == "status") {
        say("application status " + std::to_string(QZLocalPersistenceUtil::sharedInstance().appStatus()));
    } else if (command == "tap") {
        std::shared_ptr<ui::View> view;
        auto windows = ui::Window::visibleWindows();
        for (auto it = windows.rbegin(); it != windows.rend() && !view; ++it) view = findByText(*it, rest);
        if (!view || !tap(view)) say("nothing shows \"" + rest + "\"");
    } else if (command == "type") {
        auto responder = ui::Responder::currentFirstResponder();
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(responder)) {
            for (const auto& ch : characters(rest)) field->insertText(ch);
        } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(responder)) {
            for (const auto& ch : characters(rest)) view->insertText(ch);
        } else {
            say("no field is being edited; tap one first");
        }
    } else if (command == "open") {
        std::string url = rest;
        std::optional<std::string> source;
        if (auto from = rest.rfind(" from "); from != std::string::npos) {
            url = rest.substr(0, from);
            source = rest.substr(from + 6);
        }
        if (url.empty()) say("open needs a URL");
        else ui::ApplicationMain::openURLFromApplication(url, source);
    } else if (command == "push") {
        auto payload = foundation::Value::fromJson(rest);
        if (!payload) say("the payload is no JSON");
        else say("delivered to " + std::to_string(sys::PushRegistry::deliverIncomingPush(*payload)) + " registry");
    } else if (command == "post") {
        if (rest.empty()) say("post needs a notification name");
        else foundation::NotificationCenter::defaultCenter().post(rest);
    } else if (command == "background") {
        ui::Application::shared().setApplicationState(ui::ApplicationState::Background);
    } else if (command == "foreground") {
        ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    } else if (command == "advance") {
        const double seconds = std::strtod(rest.c_str(), nullptr);
        clock_->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    } else if (command == "network") {
        net::Reachability::shared().setNetworkStatus(rest == "off" ? net::ReachabilityStatus::NotReachable
                                                                   : net::ReachabilityStatus::ReachableViaWiFi);
    } else {
        say("unknown command \"" + command + "\"; " + kHelp);
    }
    print(false);
    return true;
}

void Console::readCommands() {
    std::string line;
    while (std::getline(in_, line)) {
        std::string trimmed = line.substr(0, line.find_last_not_of(" \r") + 1);
        if (trimmed.rfind("wait", 0) == 0 && (trimmed.size() == 4 || trimmed[4] == ' ')) {
            const double seconds = trimmed.size() > 5 ? std::strtod(trimmed.c_str() + 5, nullptr) : 1.0;
            dispatch::mainloop::post([this, trimmed] { say("> " + trimmed); });
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            std::promise<void> printed;
            dispatch::mainloop::post([this, &printed] {
                print(false);
                printed.set_value();
            });
            printed.get_future().wait();
            continue;
        }
        std::promise<bool> done;
        dispatch::mainloop::post([this, &done, line] { done.set_value(execute(line)); });
        if (!done.get_future().get()) break;
    }
    dispatch::mainloop::post([] { ui::ApplicationMain::terminate(0); });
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
    reader.join();
    auto code = ui::Application::shared().exitCode();
    say("---- the application has ended ----");
    return code.value_or(0);
}

}  // namespace console
