#pragma once

// Helpers for UI tests: show a screen in a key window, find views by text,
// accessibility identifier or tag, tap, type, drag, swipe and long-press
// through the window's real touch delivery, and move the manual clock.
// Searches without a root look through the visible windows, topmost first,
// and only at views that are shown.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {
class AlertController;
class NavigationController;
class TextField;
class Touch;
class TextView;
class View;
class ViewController;
class Window;
}  // namespace ui

namespace test::uitest {

// A new key, visible window showing the screen.
std::shared_ptr<ui::Window> showInWindow(const std::shared_ptr<ui::ViewController>& root);
// The same with `screen` as the root of a new navigation controller (put into
// `navigation`), settled and laid out.
std::shared_ptr<ui::Window> showInNavigation(const std::shared_ptr<ui::ViewController>& screen,
                                             std::shared_ptr<ui::NavigationController>& navigation);
// The same with a window that keeps what is added to it (below).
class RecordingWindow;
std::shared_ptr<RecordingWindow> showInRecordingWindow(const std::shared_ptr<ui::ViewController>& root);

// Runs posted main-loop work and the layout pass.
void settle();
// Moves the installed manual clock (running what comes due), then settles.
void advance(double seconds);

// The text a view shows: a label's text, a button's title, a text field's
// text (else placeholder), a text view's text; empty for other views.
std::string textOf(const ui::View& view);

std::shared_ptr<ui::View> findByText(const std::string& text);
std::shared_ptr<ui::View> findByText(const std::shared_ptr<ui::View>& root, const std::string& text);
std::shared_ptr<ui::View> findById(const std::string& accessibilityIdentifier);
std::shared_ptr<ui::View> findById(const std::shared_ptr<ui::View>& root, const std::string& accessibilityIdentifier);
std::shared_ptr<ui::View> findByTag(const std::shared_ptr<ui::View>& root, long tag);
// Every shown view of type T under the root, depth first.
template <class T>
std::vector<std::shared_ptr<T>> findAll(const std::shared_ptr<ui::View>& root);

// Touches at the view's centre (or a point in its coordinates) through its
// window. false when the view is in no window or another view takes the point.
bool tap(const std::shared_ptr<ui::View>& view);
bool tapAt(const std::shared_ptr<ui::View>& view, ui::Point local);
bool tapText(const std::string& text);
// Holds the touch for `seconds` on the manual clock before lifting it.
bool longPress(const std::shared_ptr<ui::View>& view, double seconds = 0.6);
// Drags from `from` to `to` (view coordinates) in `steps` moves, 16 ms apart.
bool drag(const std::shared_ptr<ui::View>& view, ui::Point from, ui::Point to, int steps = 8);

// A long press that goes on: the finger goes down on the view, is held until
// the long press begins (on the manual clock), then moves in steps, rests and
// lifts (or is cancelled). Points are in window coordinates. A press that
// found no window, or that nothing took, is not `pressed()` and does nothing.
class LongPress {
public:
    // Touches the view at `local` (its centre when none) and holds for `hold` seconds.
    explicit LongPress(const std::shared_ptr<ui::View>& view, double hold = 0.6);
    LongPress(const std::shared_ptr<ui::View>& view, ui::Point local, double hold = 0.6);
    ~LongPress();  // lifts a finger still down
    LongPress(const LongPress&) = delete;
    LongPress& operator=(const LongPress&) = delete;

    bool pressed() const { return touch_ != nullptr; }
    ui::Point location() const { return at_; }
    // Moves to `to` in `steps` equal moves, `interval` seconds apart.
    LongPress& moveTo(ui::Point to, int steps = 1, double interval = 0.05);
    // Moves by (dx, dy) from where the finger is.
    LongPress& moveBy(double dx, double dy, int steps = 1, double interval = 0.05);
    // Keeps the finger still for `seconds`, then reports it once more where it is
    // (a finger at rest still reports tiny moves).
    LongPress& rest(double seconds);
    // Lifts the finger, then settles.
    void lift();
    // The system takes the touch away, then settles.
    void cancel();

private:
    void begin(const std::shared_ptr<ui::View>& view, ui::Point local, double hold);
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::Touch> touch_;
    ui::Point at_;
};

enum class Direction { Left, Right, Up, Down };
// A quick drag across most of the view.
bool swipe(const std::shared_ptr<ui::View>& view, Direction direction);

// The alert controller that the screen presents, if any; its actions'
// titles in order (none without one); and a tap on the action with the
// title, after which `seconds` pass on the manual clock (false, with a test
// failure, when there is no such action).
std::shared_ptr<ui::AlertController> presentedAlert(const ui::ViewController& screen);
std::vector<std::string> alertActionTitles(const ui::ViewController& screen);
bool answerAlert(const ui::ViewController& screen, const std::string& title, double seconds = 0.5);

// Makes the field first responder (tapping it) and types the text one
// character at a time through the keyboard path. false when it could not edit.
bool type(const std::shared_ptr<ui::TextField>& field, const std::string& text);
bool type(const std::shared_ptr<ui::TextView>& view, const std::string& text);

}  // namespace test::uitest

// ---- template -----------------------------------------------------------------

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace test::uitest {
// A window that keeps every view added to it directly, in order: a test reads each message box
// shown there, also one that a later message took the place of.
class RecordingWindow : public ui::Window {
public:
    const std::vector<std::shared_ptr<ui::View>>& added() const { return added_; }
    void forgetAdded() { added_.clear(); }

protected:
    void didAddSubview(ui::View* subview) override { added_.push_back(subview->sharedAs<ui::View>()); }

private:
    std::vector<std::shared_ptr<ui::View>> added_;
};

template <class T>
std::vector<std::shared_ptr<T>> findAll(const std::shared_ptr<ui::View>& root) {
    std::vector<std::shared_ptr<T>> out;
    if (!root || root->isHidden()) return out;
    if (auto t = std::dynamic_pointer_cast<T>(root)) out.push_back(t);
    for (const auto& c : root->subviews()) {
        auto more = findAll<T>(c);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}
}  // namespace test::uitest
