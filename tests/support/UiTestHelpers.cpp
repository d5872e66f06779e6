/*
 * Drives the UI from tests as a user would. Views are found by text, identifier or tag through a
 * depth-first search of the visible windows, and taps, drags and typed characters go to a view's
 * window as synthetic touches and text input. Time moves by advancing the installed manual clock,
 * when there is one, and draining the main loop. settle() repeats draining and layout so that a
 * gesture's effects are in place before a helper returns. LongPress keeps one touch down across
 * calls, so a test can move, rest, lift or cancel it.
 */
#include "tests/support/UiTestHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace test::uitest {

namespace {
// Windows in the reverse of visibleWindows() order, so the search tries the last listed window
// first.
std::vector<std::shared_ptr<ui::View>> roots() {
    auto windows = ui::Window::visibleWindows();
    std::vector<std::shared_ptr<ui::View>> out(windows.rbegin(), windows.rend());
    return out;
}

std::shared_ptr<ui::View> search(const std::shared_ptr<ui::View>& v, const std::function<bool(const ui::View&)>& match) {
    // A hidden view, or one at alpha 0.01 or below, is skipped together with its whole subtree, so
    // a faded-out view is never found.
    if (!v || v->isHidden() || v->alpha() <= 0.01) return nullptr;
    // Topmost first: later subviews cover earlier ones. A button's own title
    // label and image view count as the button.
    auto* button = dynamic_cast<const ui::Button*>(v.get());
    const auto& subs = v->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        // A button's parts are skipped, so a title match lands on the button itself through
        // match(*v) below.
        if (button && button->isPartOfButton(it->get())) continue;
        if (auto found = search(*it, match)) return found;
    }
    // Children are tried before the view itself, so the deepest matching view wins over a matching
    // ancestor.
    return match(*v) ? v : nullptr;
}

std::shared_ptr<ui::View> searchAll(const std::function<bool(const ui::View&)>& match) {
    for (auto& r : roots())
        if (auto found = search(r, match)) return found;
    return nullptr;
}

void step(double seconds) {
    // Only a ManualClock is advanced: step(0.05) moves it by 50,000,000 ns. With any other clock,
    // or a non-positive duration, only queued main-loop work runs.
    auto clock = std::dynamic_pointer_cast<dispatch::ManualClock>(dispatch::Clock::currentShared());
    if (clock && seconds > 0)
        clock->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds)));
    dispatch::mainloop::drain();
}

// The window and the window point of a view-local point; nullptr when not in a window.
std::shared_ptr<ui::Window> locate(const std::shared_ptr<ui::View>& view, ui::Point local, ui::Point& at) {
    if (!view) return nullptr;
    auto window = view->window();
    if (!window) return nullptr;
    // Lays out first, so the conversion uses current frames.
    window->layoutIfNeeded();
    at = view->convertPointTo(local, window.get());
    return window;
}
}  // namespace

namespace {
template <class W>
std::shared_ptr<W> show(const std::shared_ptr<ui::ViewController>& root) {
    auto window = std::make_shared<W>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Settles so that the root's first layout and the work it posted have run before the window is
    // returned.
    settle();
    return window;
}
}  // namespace

std::shared_ptr<ui::Window> showInWindow(const std::shared_ptr<ui::ViewController>& root) {
    return show<ui::Window>(root);
}

std::shared_ptr<ui::Window> showInNavigation(const std::shared_ptr<ui::ViewController>& screen,
                                             std::shared_ptr<ui::NavigationController>& navigation) {
    // The controller goes back to the caller through `navigation`.
    navigation = std::make_shared<ui::NavigationController>(screen);
    auto window = showInWindow(navigation);
    // Settles a second time and lays out again, so that work posted during showInWindow's settling
    // has also run.
    settle();
    window->layoutIfNeeded();
    return window;
}

std::shared_ptr<RecordingWindow> showInRecordingWindow(const std::shared_ptr<ui::ViewController>& root) {
    return show<RecordingWindow>(root);
}

void settle() {
    // Four rounds, because drained work can require layout and layout can post more work; anything
    // still chained after four rounds stays pending.
    for (int i = 0; i < 4; ++i) {
        dispatch::mainloop::drain();
        ui::View::runLayoutPass();
    }
}

// Advancing by 0 only settles, since step ignores non-positive durations.
void advance(double seconds) {
    step(seconds);
    settle();
}

std::string textOf(const ui::View& view) {
    if (auto* l = dynamic_cast<const ui::Label*>(&view)) return l->text();
    if (auto* b = dynamic_cast<const ui::Button*>(&view)) return b->currentTitle();
    // An empty text field reads as its placeholder, so findByText can reach an empty field by its
    // placeholder.
    if (auto* f = dynamic_cast<const ui::TextField*>(&view)) return f->text().empty() ? f->placeholder() : f->text();
    if (auto* t = dynamic_cast<const ui::TextView*>(&view)) return t->text();
    // Any other kind of view reads as empty.
    return {};
}

std::shared_ptr<ui::View> findByText(const std::string& text) {
    // Returns the first match in the window order of roots(); within a window, the deepest match
    // wins, trying later subviews first.
    return searchAll([&](const ui::View& v) { return textOf(v) == text; });
}

std::shared_ptr<ui::View> findByText(const std::shared_ptr<ui::View>& root, const std::string& text) {
    return search(root, [&](const ui::View& v) { return textOf(v) == text; });
}

std::shared_ptr<ui::View> findById(const std::string& id) {
    return searchAll([&](const ui::View& v) { return v.accessibilityIdentifier() == id; });
}

std::shared_ptr<ui::View> findById(const std::shared_ptr<ui::View>& root, const std::string& id) {
    return search(root, [&](const ui::View& v) { return v.accessibilityIdentifier() == id; });
}

std::shared_ptr<ui::View> findByTag(const std::shared_ptr<ui::View>& root, long tag) {
    return search(root, [&](const ui::View& v) { return v.tag() == tag; });
}

bool tapAt(const std::shared_ptr<ui::View>& view, ui::Point local) {
    ui::Point at;
    auto window = locate(view, local, at);
    if (!window) return false;
    // The view, something inside it, or a view that holds it must take the
    // touch; a view that covers it makes the tap miss.
    auto hit = window->hitTest(at, nullptr);
    if (!hit || !(hit->isDescendantOfView(view.get()) || view->isDescendantOfView(hit.get()))) return false;
    // touchBegan may refuse the touch; the tap then fails before any time passes.
    auto touch = window->touchBegan(at);
    if (!touch) return false;
    // Holds the touch for 0.05 s of clock time before lifting it.
    step(0.05);
    window->touchEnded(touch);
    settle();
    return true;
}

bool tap(const std::shared_ptr<ui::View>& view) {
    if (!view) return false;
    auto b = view->bounds();
    // Taps the centre of the bounds: bounds at origin (0, 0), 100 × 40, give the point (50, 20).
    return tapAt(view, {b.midX(), b.midY()});
}

bool tapText(const std::string& text) { return tap(findByText(text)); }

// Unlike tap, there is no hit test, so the press reaches the window even when another view covers
// this one.
bool longPress(const std::shared_ptr<ui::View>& view, double seconds) {
    if (!view) return false;
    ui::Point at;
    auto b = view->bounds();
    auto window = locate(view, {b.midX(), b.midY()}, at);
    if (!window) return false;
    auto touch = window->touchBegan(at);
    if (!touch) return false;
    // The whole hold is one clock step of `seconds`, taken between touch-down and lift.
    step(seconds);
    window->touchEnded(touch);
    settle();
    return true;
}

LongPress::LongPress(const std::shared_ptr<ui::View>& view, double hold) {
    // A null view leaves touch_ empty, so every later call on this object does nothing.
    if (!view) return;
    auto b = view->bounds();
    begin(view, {b.midX(), b.midY()}, hold);
}

LongPress::LongPress(const std::shared_ptr<ui::View>& view, ui::Point local, double hold) { begin(view, local, hold); }

LongPress::~LongPress() {
    // Lifts a touch still down, so that no touch stays open once the object is gone.
    if (touch_) lift();
}

void LongPress::begin(const std::shared_ptr<ui::View>& view, ui::Point local, double hold) {
    window_ = locate(view, local, at_);
    if (!window_) return;
    touch_ = window_->touchBegan(at_);
    if (!touch_) return;
    // After the hold, only a layout pass runs rather than settle(), and the touch stays down.
    step(hold);
    ui::View::runLayoutPass();
}

LongPress& LongPress::moveTo(ui::Point to, int steps, double interval) {
    if (!touch_) return *this;
    // Counts below 1 become 1, so a move always ends at `to`; from (0, 0) to (30, 0) in 3 steps
    // sends x = 10, 20, 30, each after `interval` seconds.
    steps = std::max(1, steps);
    const ui::Point from = at_;
    for (int i = 1; i <= steps; ++i) {
        step(interval);
        const double f = static_cast<double>(i) / steps;
        at_ = {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
        window_->touchMoved(touch_, at_);
    }
    ui::View::runLayoutPass();
    return *this;
}

LongPress& LongPress::moveBy(double dx, double dy, int steps, double interval) {
    // Relative to the current point at_, which each moveTo leaves at its target.
    return moveTo({at_.x + dx, at_.y + dy}, steps, interval);
}

LongPress& LongPress::rest(double seconds) {
    if (!touch_) return *this;
    step(seconds);
    // Resends the same point after the pause, so the window sees the touch still down at the later
    // time.
    window_->touchMoved(touch_, at_);
    ui::View::runLayoutPass();
    return *this;
}

void LongPress::lift() {
    if (!touch_) return;
    // Lets 0.016 s pass before the lift; std::exchange clears touch_ first, so the destructor and
    // later calls do nothing.
    step(0.016);
    window_->touchEnded(std::exchange(touch_, nullptr));
    settle();
}

void LongPress::cancel() {
    if (!touch_) return;
    // Unlike lift, no time passes before the cancellation.
    window_->touchCancelled(std::exchange(touch_, nullptr));
    settle();
}

bool drag(const std::shared_ptr<ui::View>& view, ui::Point from, ui::Point to, int steps) {
    ui::Point start, end;
    auto window = locate(view, from, start);
    if (!window) return false;
    // Both points are local to the view and are converted into the same window's coordinates.
    end = view->convertPointTo(to, window.get());
    auto touch = window->touchBegan(start);
    if (!touch) return false;
    steps = std::max(1, steps);
    // Moves are 0.016 s apart, with one more interval before the lift, so 4 steps take 0.08 s of
    // clock time.
    for (int i = 1; i <= steps; ++i) {
        step(0.016);
        double f = static_cast<double>(i) / steps;
        window->touchMoved(touch, {start.x + (end.x - start.x) * f, start.y + (end.y - start.y) * f});
    }
    step(0.016);
    window->touchEnded(touch);
    settle();
    return true;
}

bool swipe(const std::shared_ptr<ui::View>& view, Direction direction) {
    if (!view) return false;
    auto b = view->bounds();
    ui::Point c{b.midX(), b.midY()};
    // A swipe crosses 80% of the bounds through the centre: a width of 200 gives dx = 80, and Left
    // drags from c.x + 80 to c.x − 80 in 4 steps. Down is the default case.
    double dx = b.width() * 0.4, dy = b.height() * 0.4;
    switch (direction) {
        case Direction::Left: return drag(view, {c.x + dx, c.y}, {c.x - dx, c.y}, 4);
        case Direction::Right: return drag(view, {c.x - dx, c.y}, {c.x + dx, c.y}, 4);
        case Direction::Up: return drag(view, {c.x, c.y + dy}, {c.x, c.y - dy}, 4);
        default: return drag(view, {c.x, c.y - dy}, {c.x, c.y + dy}, 4);
    }
}

namespace {
// Splits UTF-8 text into characters (code points).
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t p = 0; p < text.size();) {
        auto c = static_cast<unsigned char>(text[p]);
        // The lead byte gives the length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
        // 11110xxx four. Continuation or invalid lead bytes are taken alone, and a sequence cut
        // short at the end keeps only the bytes that remain.
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        out.push_back(text.substr(p, n));
        p += n;
    }
    return out;
}
}  // namespace

bool type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
    if (!field) return false;
    // Gets focus by tapping the field, or directly when the tap misses; typing fails only when
    // neither works or editing did not begin.
    if (!field->isFirstResponder() && !tap(field) && !field->becomeFirstResponder()) return false;
    if (!field->isEditing()) return false;
    // One insertText call per code point, as if typed key by key; settling waits until all of them
    // are in.
    for (const auto& ch : characters(text)) field->insertText(ch);
    settle();
    return true;
}

bool type(const std::shared_ptr<ui::TextView>& view, const std::string& text) {
    if (!view) return false;
    // A text view is not tapped; it is asked directly to become first responder.
    if (!view->isFirstResponder() && !view->becomeFirstResponder()) return false;
    if (!view->isEditing()) return false;
    for (const auto& ch : characters(text)) view->insertText(ch);
    settle();
    return true;
}

}  // namespace test::uitest

namespace test::uitest {

std::shared_ptr<ui::AlertController> presentedAlert(const ui::ViewController& screen) {
    // Null when nothing is presented or the presented controller is not an alert.
    return std::dynamic_pointer_cast<ui::AlertController>(screen.presentedViewController());
}

std::vector<std::string> alertActionTitles(const ui::ViewController& screen) {
    std::vector<std::string> out;
    if (auto alert = presentedAlert(screen))
        for (const auto& action : alert->actions()) out.push_back(action->title());
    return out;
}

bool answerAlert(const ui::ViewController& screen, const std::string& title, double seconds) {
    auto alert = presentedAlert(screen);
    if (alert)
        for (const auto& action : alert->actions())
            if (action->title() == title) {
                // The first action with that title is tapped, and then clock time advances by
                // `seconds` and the UI settles.
                alert->tapAction(action);
                advance(seconds);
                return true;
            }
    // Reached when there is no alert or no action with that title; this records a non-fatal
    // failure, and the test goes on.
    ADD_FAILURE() << "no alert action " << title;
    return false;
}

}  // namespace test::uitest
