// Touches, recognizers, controls and text input: target-action per event,
// raw touches with previous locations, tap / long-press / pan recognizers
// with the manual clock, text field delegate, events, marked text and the
// keyboard notifications.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/ui/ShownScreenTest.h"

namespace uit = test::uitest;
using ui::Rect;

namespace {

// The fixture supplies add, root, window and screen, which every test here uses; add places a view
// under root at the given frame and returns it with its own type.
class InputTest : public uitests::InputScreenTest {};

TEST_F(InputTest, ButtonSendsTouchDownAndTouchUpInsideToLiveTargets) {
    auto button = add(std::make_shared<ui::Button>(), {20, 100, 100, 44});
    button->setTitle("OK", ui::ControlStateNormal);
    std::vector<std::string> events;
    auto receiver = std::make_shared<int>(0);
    // Both actions are registered under the one receiver, so resetting that receiver later is
    // expected to silence both of them.
    button->addTarget(receiver, [&](ui::Control&) { events.push_back("down"); }, ui::ControlEventTouchDown);
    button->addTarget(receiver, [&](ui::Control& c) {
        events.push_back("up");
        // The check after the tap shows the removal made inside the action takes effect while the
        // touch is still being handled.
        c.removeFromSuperview();  // the action may close what holds the button
    }, ui::ControlEventTouchUpInside);
    ASSERT_TRUE(uit::tapText("OK"));
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
    EXPECT_FALSE(button->superview());

    // The button goes back under root so the next tap can reach it; what has changed is only that
    // its targets' owner is about to go.
    root->addSubview(button);
    // This is the test's only reference to the receiver; the tap below records nothing, so both
    // targets end with it.
    receiver.reset();  // targets end with their owner
    events.clear();
    ASSERT_TRUE(uit::tap(button));
    EXPECT_TRUE(events.empty());

    // A touch that ends outside is no tap.
    int upInside = 0, upOutside = 0;
    // A null receiver ties these targets to no owner, and they keep firing for the rest of the
    // test.
    button->addTarget(nullptr, [&](ui::Control&) { ++upInside; }, ui::ControlEventTouchUpInside);
    button->addTarget(nullptr, [&](ui::Control&) { ++upOutside; }, ui::ControlEventTouchUpOutside);
    // The touch starts at (30, 110), inside the button's frame that spans x 20 to 120 and y 100 to
    // 144, then ends at (300, 500), far outside it, which counts as TouchUpOutside and not as a
    // tap.
    auto touch = window->touchBegan({30, 110});
    window->touchMoved(touch, {300, 500});
    window->touchEnded(touch);
    EXPECT_EQ(upInside, 0);
    EXPECT_EQ(upOutside, 1);
    // The tap still lands on the button, but a disabled control sends no TouchUpInside, so
    // upInside stays at 0.
    button->setEnabled(false);
    ASSERT_TRUE(uit::tap(button));
    EXPECT_EQ(upInside, 0) << "a disabled button does nothing";
}

TEST_F(InputTest, ButtonStatesFallBackToNormal) {
    auto button = std::make_shared<ui::Button>();
    button->setTitle("Normal", ui::ControlStateNormal);
    button->setTitle("Chosen", ui::ControlStateSelected);
    button->setTitleColor(ui::Color::red(), ui::ControlStateNormal);
    EXPECT_EQ(button->currentTitle(), "Normal");
    // No highlighted title was set, so the highlighted button falls back to its normal title.
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "Normal");
    button->setHighlighted(false);
    button->setSelected(true);
    // Selected has its own title, so that one is used; its colour was only set for the normal
    // state and falls back to it as well.
    EXPECT_EQ(button->currentTitle(), "Chosen");
    EXPECT_EQ(button->currentTitleColor(), ui::Color::red());
    // title(state) reports only what was set for that exact state, with no fallback, so
    // highlighted gives nullopt.
    EXPECT_EQ(button->title(ui::ControlStateHighlighted), std::nullopt);
}

TEST_F(InputTest, RawTouchesCarryPreviousLocations) {
    // Records every touch phase with the touch's current and previous location, both in this
    // view's own coordinates.
    struct TouchView : ui::View {
        using ui::View::View;
        std::vector<std::string> seen;
        // Each event here carries one touch, so the front of the set is the only one.
        void touchesBegan(const ui::TouchSet& t, const ui::Event&) override { record("began", *t.front()); }
        void touchesMoved(const ui::TouchSet& t, const ui::Event&) override { record("moved", *t.front()); }
        void touchesEnded(const ui::TouchSet& t, const ui::Event&) override { record("ended", *t.front()); }
        void touchesCancelled(const ui::TouchSet& t, const ui::Event&) override { record("cancelled", *t.front()); }
        void record(const char* what, const ui::Touch& t) {
            seen.push_back(std::string(what) + " " + ui::toString(t.locationInView(this)) + " from " +
                           ui::toString(t.previousLocationInView(this)));
        }
    };
    // The view sits at (100, 100), so the window point (110, 120) reads as (10, 20) inside it.
    auto v = add(std::make_shared<TouchView>(), {100, 100, 100, 100});
    auto touch = window->touchBegan({110, 120});
    // The move to (130, 150) reads as (30, 50) with (10, 20) as its previous location; at the end,
    // with no motion since, previous and current both read (30, 50).
    window->touchMoved(touch, {130, 150});
    window->touchEnded(touch);
    // A second touch at (150, 150), read as (50, 50), is cancelled instead of ended and reaches
    // touchesCancelled.
    auto second = window->touchBegan({150, 150});
    window->touchCancelled(second);
    EXPECT_EQ(v->seen, (std::vector<std::string>{"began {10, 20} from {10, 20}", "moved {30, 50} from {10, 20}",
                                                 "ended {30, 50} from {30, 50}", "began {50, 50} from {50, 50}",
                                                 "cancelled {50, 50} from {50, 50}"}));
    // Touches pass up to the screen when a view does not handle them.
    EXPECT_EQ(v->nextResponder(), root);
    EXPECT_EQ(root->nextResponder(), screen);
}

TEST_F(InputTest, TapRecognizerFiresOnceAndCancelsTheViewsTouches) {
    int taps = 0, doubles = 0;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& g) {
        EXPECT_EQ(g.state(), ui::GestureRecognizer::State::Ended);
        ++taps;
    });
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++doubles; });
    doubleTap->setNumberOfTapsRequired(2);
    // The single tap now waits until the double tap has failed, so one tap fires nothing at once.
    tap->requireGestureRecognizerToFail(doubleTap);
    auto v = add(std::make_shared<ui::View>(), {0, 100, 200, 200});
    v->addGestureRecognizer(tap);
    v->addGestureRecognizer(doubleTap);
    ASSERT_TRUE(uit::tap(v));
    EXPECT_EQ(taps, 0) << "waits for the double tap to fail";
    // Moving the manual clock on by 0.4 seconds lets the double tap fail, and only then does the
    // single tap fire.
    uit::advance(0.4);
    EXPECT_EQ(taps, 1);
    // Two taps with no clock advance between them make one double tap.
    ASSERT_TRUE(uit::tap(v));
    ASSERT_TRUE(uit::tap(v));
    EXPECT_EQ(doubles, 1);
    // A full second later taps is still 1: the double tap claimed both touches, so the waiting
    // single tap never fires for them.
    uit::advance(1);
    EXPECT_EQ(taps, 1) << "the double tap took both taps";

    // A button inside a view with a tap recognizer still gets its tap.
    auto button = std::make_shared<ui::Button>(Rect{10, 10, 80, 40});
    // The button's frame {10, 10, 80, 40} is in v's coordinates, so it lies inside v and under v's
    // tap recognizers.
    v->addSubview(button);
    int pressed = 0;
    button->addTarget(nullptr, [&](ui::Control&) { ++pressed; }, ui::ControlEventTouchUpInside);
    ASSERT_TRUE(uit::tap(button));
    // Advancing a second gives v's single tap time to fire if it had taken this touch; taps
    // staying at 1 shows it did not.
    uit::advance(1);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(InputTest, LongPressBeginsAfterItsDurationOnTheClock) {
    std::vector<ui::GestureRecognizer::State> states;
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(
        [&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
    auto v = add(std::make_shared<ui::View>(), {0, 100, 200, 200});
    v->addGestureRecognizer(press);
    // A press held 0.3 seconds is released before the recognizer's duration passes, so it reports
    // no state at all.
    ASSERT_TRUE(uit::longPress(v, 0.3));
    EXPECT_TRUE(states.empty()) << "released too early";
    // Held 0.6 seconds, the press reaches Began while still down and Ended at release, one
    // callback each.
    ASSERT_TRUE(uit::longPress(v, 0.6));
    EXPECT_EQ(states, (std::vector{ui::GestureRecognizer::State::Began, ui::GestureRecognizer::State::Ended}));
}

TEST_F(InputTest, SwipesRecognizeOnlyTheirDirection) {
    std::vector<std::string> seen;
    auto left = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { seen.push_back("left"); });
    // Only this recognizer gets a direction; the other keeps its default, which the test shows
    // reports the rightward swipe and nothing else.
    left->setDirection(ui::SwipeDirectionLeft);
    auto right = std::make_shared<ui::SwipeGestureRecognizer>([&](ui::GestureRecognizer&) { seen.push_back("right"); });
    // The delegate is given to left only; it lets left recognize together with the other
    // recognizer on the same view.
    struct Together : ui::GestureRecognizerDelegate {
        bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer&, ui::GestureRecognizer&) override {
            return true;
        }
    };
    auto together = std::make_shared<Together>();
    left->setDelegate(together);
    auto v = add(std::make_shared<ui::View>(), {0, 100, 300, 300});
    v->addGestureRecognizer(left);
    v->addGestureRecognizer(right);
    ASSERT_TRUE(uit::swipe(v, uit::Direction::Left));
    ASSERT_TRUE(uit::swipe(v, uit::Direction::Right));
    // An upward swipe matches neither recognizer's direction.
    ASSERT_TRUE(uit::swipe(v, uit::Direction::Up));
    ASSERT_TRUE(uit::drag(v, {250, 150}, {50, 150}, 200));  // too slow for a swipe
    EXPECT_EQ(seen, (std::vector<std::string>{"left", "right"}));
}

TEST_F(InputTest, PanReportsTranslationAndCancelsTheTouchedView) {
    std::vector<ui::Point> translations;
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    auto v = add(std::make_shared<ui::View>(), {0, 100, 300, 300});
    // translationInView gives the pan's displacement since it began, expressed in v's coordinates.
    pan->addTarget(nullptr, [&](ui::GestureRecognizer& g) {
        translations.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(v.get()));
    });
    v->addGestureRecognizer(pan);
    auto button = std::make_shared<ui::Button>(Rect{0, 0, 100, 100});
    v->addSubview(button);
    int ups = 0, cancels = 0;
    button->addTarget(nullptr, [&](ui::Control&) { ++ups; }, ui::ControlEventTouchUpInside);
    button->addTarget(nullptr, [&](ui::Control&) { ++cancels; }, ui::ControlEventTouchCancel);
    // The drag runs from (50, 50) to (90, 50) inside the button, so the last reported translation
    // is (40, 0).
    ASSERT_TRUE(uit::drag(button, {50, 50}, {90, 50}, 4));
    ASSERT_FALSE(translations.empty());
    EXPECT_EQ(translations.back(), (ui::Point{40, 0}));
    EXPECT_EQ(ups, 0);
    // Once the pan takes the touch, the button receives TouchCancel instead of TouchUpInside.
    EXPECT_EQ(cancels, 1);
    // After the gesture ends the recognizer returns to Possible, ready for the next pan.
    EXPECT_EQ(pan->state(), ui::GestureRecognizer::State::Possible) << "reset for the next gesture";
}

TEST_F(InputTest, SwitchAndSegmentsSendValueChangedOnlyForTaps) {
    auto sw = add(std::make_shared<ui::Switch>(), {10, 100, 0, 0});
    auto segments = add(std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"A", "B"}), {10, 200, 200, 30});
    int changes = 0;
    sw->addTarget(nullptr, [&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
    segments->addTarget(nullptr, [&](ui::Control&) { ++changes; }, ui::ControlEventValueChanged);
    // Values set from code send no ValueChanged, so changes stays at 0 through both calls.
    sw->setOn(true);
    segments->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 0);
    // A tap flips the switch from on to off and sends one ValueChanged.
    ASSERT_TRUE(uit::tap(sw));
    EXPECT_FALSE(sw->isOn());
    // x = 150 in a 200 point control of two segments lands in the second half, so the selected
    // index becomes 1 and the count reaches 2.
    ASSERT_TRUE(uit::tapAt(segments, {150, 15}));
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    EXPECT_EQ(changes, 2);
}

class FieldDelegate : public ui::TextFieldDelegate {
public:
    // Every delegate call in order; a change is logged with its range's location and length and
    // the replacement text.
    std::vector<std::string> calls;
    std::size_t maxLength = 100;
    bool textFieldShouldChangeCharacters(ui::TextField& f, ui::TextRange range, const std::string& s) override {
        calls.push_back("change " + std::to_string(range.location) + "," + std::to_string(range.length) + " " + s);
        // Permits a change only if the resulting UTF-16 length stays within maxLength: with "1234"
        // and a limit of 4, inserting "5" at {4, 0} gives 4 - 0 + 1 = 5 and is refused.
        return ui::utf16::length(f.text()) - range.length + ui::utf16::length(s) <= maxLength;
    }
    void textFieldDidBeginEditing(ui::TextField&) override { calls.push_back("begin"); }
    void textFieldDidEndEditing(ui::TextField&) override { calls.push_back("end"); }
    bool textFieldShouldReturn(ui::TextField& f) override {
        calls.push_back("return");
        // Resigning here is what ends editing, so "end" is the last call logged after a return.
        f.resignFirstResponder();
        return true;
    }
};

TEST_F(InputTest, TextFieldAsksItsDelegateAndSendsEditingEvents) {
    auto field = add(std::make_shared<ui::TextField>(), {10, 100, 200, 30});
    auto delegate = std::make_shared<FieldDelegate>();
    delegate->maxLength = 4;
    field->setDelegate(delegate);
    int changed = 0, notified = 0;
    field->addTarget(nullptr, [&](ui::Control&) { ++changed; }, ui::ControlEventEditingChanged);
    auto observer = std::make_shared<int>(0);
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, ui::TextField::TextDidChangeNotification, [&](const foundation::Notification& n) {
            // Only notifications whose object carries this field's id are counted, not those of
            // other fields.
            if (n.object.intValue() == ui::objectId(field.get())) ++notified;
        });
    // Five characters are typed, but only four pass the delegate; each accepted one sends one
    // EditingChanged and one notification.
    ASSERT_TRUE(uit::type(field, "12345"));
    EXPECT_EQ(field->text(), "1234") << "the delegate refused the fifth character";
    EXPECT_EQ(changed, 4);
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(delegate->calls.front(), "begin");
    // The first change inserts "1" at location 0 and replaces nothing.
    EXPECT_EQ(delegate->calls[1], "change 0,0 1");
    // Deleting through the field asks the delegate to replace {3, 1}, the last character, with an
    // empty string, and sends a fifth EditingChanged.
    field->deleteBackward();
    EXPECT_EQ(delegate->calls.back(), "change 3,1 ");
    EXPECT_EQ(field->text(), "123");
    field->setText("from code");
    EXPECT_EQ(changed, 5) << "text set from code sends nothing";
    // pressReturn calls the delegate's textFieldShouldReturn, whose resign makes the field end
    // editing.
    field->pressReturn();
    EXPECT_EQ(delegate->calls.back(), "end");
    EXPECT_FALSE(field->isEditing());
}

TEST_F(InputTest, MarkedTextIsPartOfTheTextUntilCommitted) {
    auto field = add(std::make_shared<ui::TextField>(), {10, 100, 200, 30});
    auto delegate = std::make_shared<FieldDelegate>();
    field->setDelegate(delegate);
    ASSERT_TRUE(uit::type(field, "a"));
    // Marked text is already part of text(), occupying {1, 2} after the committed "a".
    field->setMarkedText("zh");
    EXPECT_EQ(field->text(), "azh");
    EXPECT_EQ(field->markedTextRange(), (ui::TextRange{1, 2}));
    // New marked text replaces the marked range instead of adding to it.
    field->setMarkedText("中");
    EXPECT_EQ(field->text(), "a中");
    field->unmarkText();
    EXPECT_FALSE(field->markedTextRange());
    EXPECT_EQ(field->text(), "a中");
    // The delegate sees the committed text only on unmarking, as an insertion at 1 of length 0,
    // not as a replacement of the marked range.
    EXPECT_EQ(delegate->calls.back(), "change 1,0 中") << "the committed text goes through the delegate";
    field->insertText("😀");
    // "a" and "中" are one UTF-16 unit each and the emoji is two, so the cursor ends at 1 + 1 + 2 =
    // 4.
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{4, 0})) << "ranges count UTF-16 units";
    // One backward delete removes both UTF-16 units of the emoji, leaving "a中".
    field->deleteBackward();
    EXPECT_EQ(field->text(), "a中");
}

TEST_F(InputTest, TextViewEditsThroughItsDelegate) {
    struct Delegate : ui::TextViewDelegate {
        int changes = 0;
        // Every change except a lone newline is allowed, so "ab\ncd" leaves "abcd" and four
        // changes.
        bool textViewShouldChangeText(ui::TextView&, ui::TextRange, const std::string& s) override { return s != "\n"; }
        void textViewDidChange(ui::TextView&) override { ++changes; }
    };
    auto view = add(std::make_shared<ui::TextView>(), {10, 100, 300, 100});
    auto delegate = std::make_shared<Delegate>();
    view->setDelegate(delegate);
    ASSERT_TRUE(uit::type(view, "ab\ncd"));
    EXPECT_EQ(view->text(), "abcd");
    EXPECT_EQ(delegate->changes, 4);
    view->setEditable(false);
    view->resignFirstResponder();
    // A text view that is not editable and no longer first responder takes no typing, so type
    // reports false and the text stays.
    EXPECT_FALSE(uit::type(view, "x"));
    EXPECT_EQ(view->text(), "abcd");
}

// A text view's fitting height follows an attributed text's font and line spacing.
TEST_F(InputTest, TextViewFitsItsAttributedText) {
    ui::TextView view({0, 0, 200, 30});
    view.setFont(ui::Font::systemFont(10));
    std::string text;
    // Forty wide characters at 200 points wrap onto several lines; the check below requires more
    // than one.
    for (int i = 0; i < 40; ++i) text += "字";
    view.setText(text);
    // A height of 1e6 lets the text take all the height it needs.
    const double plain = view.sizeThatFits({200, 1e6}).height;
    ui::TextAttributes big;
    big.font = ui::Font::systemFont(20);
    // The attributed text's 20 point font is used instead of the view's 10 point font, making the
    // fit taller.
    view.setAttributedText(ui::AttributedString(text, big));
    const double larger = view.sizeThatFits({200, 1e6}).height;
    EXPECT_GT(larger, plain);
    big.lineSpacing = 5;
    view.setAttributedText(ui::AttributedString(text, big));
    const double spaced = view.sizeThatFits({200, 1e6}).height;
    // The line count comes from the height without the container insets divided by one line's
    // height, rounded to a whole number.
    const double lines = std::round((larger - view.textContainerInset().top - view.textContainerInset().bottom) /
                                    ui::TextMeasure::lineHeight(*big.font));
    EXPECT_GT(lines, 1);
    // Line spacing goes only between lines: with 4 lines, three gaps of 5 add 15 points.
    EXPECT_DOUBLE_EQ(spaced, larger + (lines - 1) * 5);
}

TEST_F(InputTest, KeyboardShowsForTheFirstFieldAndHidesWhenEditingEnds) {
    auto first = add(std::make_shared<ui::TextField>(), {10, 100, 200, 30});
    auto second = add(std::make_shared<ui::TextField>(), {10, 150, 200, 30});
    std::vector<std::string> seen;
    auto observer = std::make_shared<int>(0);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // One observer is registered for all four keyboard notifications and records their names in
    // order.
    for (const char* name : {ui::Keyboard::WillShowNotification, ui::Keyboard::DidShowNotification,
                             ui::Keyboard::WillHideNotification, ui::Keyboard::DidHideNotification})
        center.addObserver(observer, name, [&seen](const foundation::Notification& n) { seen.push_back(n.name); });
    // A field outside any window cannot become first responder.
    EXPECT_FALSE(std::make_shared<ui::TextField>()->becomeFirstResponder()) << "not in a window";
    ASSERT_TRUE(first->becomeFirstResponder());
    // Only WillShow arrives at once; DidShow waits for the keyboard's animation time on the manual
    // clock.
    EXPECT_EQ(seen, (std::vector<std::string>{ui::Keyboard::WillShowNotification}));
    uit::advance(ui::Keyboard::kAnimationSeconds);
    EXPECT_EQ(seen.back(), ui::Keyboard::DidShowNotification);
    // The keyboard's top edge lies 216 points above 667, at y = 451.
    EXPECT_EQ(ui::Keyboard::shared().frame().y(), 667 - 216);
    seen.clear();
    ASSERT_TRUE(second->becomeFirstResponder());
    // Moving first responder between fields repeats WillShow with no hide between, and the first
    // field stops editing.
    EXPECT_EQ(seen, (std::vector<std::string>{ui::Keyboard::WillShowNotification})) << "no hide between fields";
    EXPECT_FALSE(first->isEditing());
    seen.clear();
    // Forcing the end of editing under root hides the keyboard; a second on the clock covers the
    // animation, so both hide notifications arrive.
    root->endEditing(true);
    uit::advance(1);
    EXPECT_EQ(seen, (std::vector<std::string>{ui::Keyboard::WillHideNotification, ui::Keyboard::DidHideNotification}));
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
}

}  // namespace
