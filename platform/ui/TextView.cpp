/*
 * Implements a scroll view of text whose edits go through a TextEditingModel. Typing, deletion and
 * marked text reach the model only while editing_ is set. The shouldChange hook installed in the
 * constructor lets the delegate veto each change, and the didChange hook leads to textDidChange.
 * Becoming and resigning first responder bracket editing: the delegate may refuse either step, and
 * the keyboard calls and begin/end notifications happen only for an editable view. Methods that
 * call out take a shared reference to the view first.
 */
#include "platform/ui/TextView.h"

#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextMeasure.h"

namespace ui {

TextView::TextView(const Rect& frame) : ScrollView(frame) {
    // The model lives and dies with the view; the view keeps itself alive while editing calls out.
    model_.setShouldChange([this](TextRange range, const std::string& replacement) {
        // The delegate is held weakly; when it is unset or gone, every change is allowed.
        auto d = delegate_.lock();
        return !d || d->textViewShouldChangeText(*this, range, replacement);
    });
    model_.setDidChange([this] { textDidChange(); });
}

void TextView::setText(std::string text) {
    model_.setText(std::move(text));
    setNeedsDisplay();
    didSetProperty("text");
}

// Built on each call from the model with the view's current font and text colour, and returned by
// value.
AttributedString TextView::attributedText() const { return model_.attributedText(font_, textColor_); }

void TextView::setAttributedText(const AttributedString& text) {
    model_.setAttributedText(text);
    setNeedsDisplay();
    didSetProperty("text");
}

// Stored twice: weakly here for the text callbacks, and in the scroll view as its scroll delegate,
// which works because TextViewDelegate derives from ScrollViewDelegate.
void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
    delegate_ = d;
    ScrollView::setDelegate(std::move(d));
}

void TextView::setSelectedRange(TextRange r) {
    model_.setSelectedRange(r);
    // The delegate is told on every call, whether or not clamping left the range as it was.
    if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
}

bool TextView::becomeFirstResponder() {
    // Already focused: true, without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = sharedAs<TextView>();
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
    // A selectable but read-only view becomes first responder without editing, so it gets no
    // keyboard, no didBeginEditing and no notification.
    editing_ = editable_;
    if (editing_) {
        Keyboard::shared().inputDidBecomeFirstResponder();
        if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
        foundation::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, foundation::Value(objectId(this)));
    }
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = sharedAs<TextView>();
    // The delegate is asked only while editing; a read-only first responder resigns without
    // asking.
    if (auto d = delegate_.lock(); editing_ && d && !d->textViewShouldEndEditing(*this)) return false;
    return ScrollView::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    auto keep = sharedAs<TextView>();
    if (model_.markedRange()) unmarkText();
    // editing_ is cleared before the delegate and observers run, so they see isEditing() false; a
    // view that was only selectable stops here.
    bool wasEditing = editing_;
    editing_ = false;
    if (!wasEditing) return;
    Keyboard::shared().inputDidResignFirstResponder();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, foundation::Value(objectId(this)));
}

void TextView::textDidChange() {
    // The delegate or an observer may release the view; this reference keeps it alive until the
    // method returns.
    auto keep = sharedAs<TextView>();
    setNeedsDisplay();
    didSetProperty("text");
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    foundation::NotificationCenter::defaultCenter().post(TextDidChangeNotification, foundation::Value(objectId(this)));
}

bool TextView::insertText(const std::string& text) {
    // Input is refused with false unless editing; otherwise the model's result is returned.
    if (!editing_) return false;
    auto keep = sharedAs<TextView>();
    return model_.insertText(text);
}

bool TextView::paste() {
    auto text = Pasteboard::general().string();
    // Going through insertText also makes the paste return false when the view is not editing.
    return text && !text->empty() && insertText(*text);
}

bool TextView::deleteBackward() {
    if (!editing_) return false;
    auto keep = sharedAs<TextView>();
    return model_.deleteBackward();
}

void TextView::setMarkedText(const std::string& text) {
    if (!editing_) return;
    auto keep = sharedAs<TextView>();
    model_.setMarkedText(text);
}

void TextView::unmarkText() {
    // Unlike the other edits this does not check editing_, so focus loss can end marked text.
    auto keep = sharedAs<TextView>();
    model_.unmarkText();
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    ScrollView::touchesEnded(touches, event);
    // Every ended touch tries to take focus; the result is ignored, so a refusal or a missing
    // window leaves the view as it was.
    becomeFirstResponder();
}

Size TextView::sizeThatFits(Size size) const {
    // A proposed width of 0 or less falls back to the frame's width.
    double width = size.width > 0 ? size.width : frame().width();
    // Set as it is drawn: in its attributes, its lines apart by the first run's line spacing.
    const AttributedString attributed = attributedText();
    TextSetting setting;
    setting.font = font_;
    setting.attributes = &attributed;
    // Wraps 10 points inside the horizontal insets: a 320-point width with 0 insets wraps at 310.
    setting.width = width - inset_.left - inset_.right - 10;
    setting.lineBreak = LineBreakMode::WordWrapping;
    // Only the first run's spacing counts, and a negative value is raised to 0.
    if (!attributed.runs().empty())
        setting.lineSpacing = std::max(attributed.runs().front().attributes.lineSpacing.value_or(0), 0.0);
    auto s = TextMeasure::measure(model_.text(), setting);
    // The width is returned unchanged; the height is at least one line, even for empty text, plus
    // the insets: a 15-point line with the default 8 and 8 gives 31.
    return {width, std::max(s.height, TextMeasure::lineHeight(font_)) + inset_.top + inset_.bottom};
}

void TextView::describe(std::vector<std::string>& out) const {
    out.push_back("text=" + quoteForDump(model_.text()));
    if (editing_) out.push_back("editing");
    if (!editable_) out.push_back("readOnly");
    // The view's own entries come first, then View appends its own.
    View::describe(out);
}

}  // namespace ui
