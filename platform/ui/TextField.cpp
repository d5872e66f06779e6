/*
 * Connects a TextEditingModel to the field's delegate, events and notifications. The constructor
 * installs the model's two callbacks. Consent goes to textFieldShouldChangeCharacters. Reports go
 * to textDidChange, which redraws, reports the "text" property, sends editing-changed and posts
 * TextDidChangeNotification. Typing entry points act only while editing_ is set, which
 * becomeFirstResponder sets and didResignFirstResponder clears. Methods that can reach delegate or
 * observer code first take a strong reference to the field, so it outlives those calls.
 */
#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Utf16.h"

namespace ui {

// The model is a member, so callbacks capturing `this` cannot outlive the field.
TextField::TextField(const Rect& frame) : Control(frame) {
    // The model lives and dies with the field; the field keeps itself alive while editing calls out.
    model_.setShouldChange([this](TextRange range, const std::string& replacement) {
        auto d = delegate_.lock();
        // With no delegate, or one already destroyed, every edit is allowed.
        return !d || d->textFieldShouldChangeCharacters(*this, range, replacement);
    });
    model_.setDidChange([this] { textDidChange(); });
}

void TextField::setText(std::string text) {
    model_.setText(std::move(text));
    setNeedsDisplay();
    didSetProperty("text");
}

std::uint64_t TextField::setTextReplacingBytes(std::size_t from, std::size_t to, std::string_view with) {
    model_.setTextReplacingBytes(from, to, with);
    // Observers reached by didSetProperty may set the text again, and each setting takes a new
    // stamp. Reading it here returns this setting's stamp, which callers can compare with
    // editsSinceSet later.
    const auto stamp = model_.editsSinceSet().setStamp;  // before observers may set the text again
    setNeedsDisplay();
    didSetProperty("text");
    return stamp;
}

AttributedString TextField::attributedText() const { return model_.attributedText(font_, textColor_); }

void TextField::setAttributedText(const AttributedString& text) {
    model_.setAttributedText(text);
    setNeedsDisplay();
    didSetProperty("text");
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    attributedPlaceholder_.reset();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    // The plain string is kept in step, so measuring and describe see the attributed placeholder's
    // characters too; nullopt empties it.
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
    // The old view leaves the hierarchy before the new one replaces it, so a swapped-out view is
    // never left behind as a subview.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = std::move(v);
    if (leftView_) addSubview(leftView_);
    setNeedsLayout();
}

void TextField::setRightView(std::shared_ptr<View> v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = std::move(v);
    if (rightView_) addSubview(rightView_);
    setNeedsLayout();
}

bool TextField::showsView(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Always: return true;
        case TextFieldViewMode::WhileEditing: return editing_;
        case TextFieldViewMode::UnlessEditing: return !editing_;
        // Covers Never.
        default: return false;
    }
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    auto b = bounds();
    auto place = [&](const std::shared_ptr<View>& v, TextFieldViewMode mode, bool left) {
        if (!v) return;
        v->setHidden(!showsView(mode));
        auto s = v->frame().size;
        // Left views sit at x 0 and right views flush with the right edge, both centred
        // vertically. For example, bounds 44 high and a view 20 high give y = 12.
        v->setFrame({left ? 0 : b.width() - s.width, (b.height() - s.height) / 2, s.width, s.height});
    };
    place(leftView_, leftMode_, true);
    place(rightView_, rightMode_, false);
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    // An active field answers true without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = sharedAs<TextField>();
    // The delegate may veto before any responder state changes.
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    // This goes straight to the model, so emptying the text asks no consent and sends no change
    // report.
    if (clearsOnBeginEditing()) model_.setText({});
    else model_.moveCaretToEnd();
    setNeedsLayout();
    Keyboard::shared().inputDidBecomeFirstResponder();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    foundation::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification);
    return true;
}

bool TextField::resignFirstResponder() {
    // A field that is not first responder has nothing to end, so it answers true.
    if (!isFirstResponder()) return true;
    auto keep = sharedAs<TextField>();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    auto keep = sharedAs<TextField>();
    // A pending composition is committed (asking consent; refused, it is dropped) before editing_
    // clears. Any change it makes is therefore reported while the field still counts as editing.
    if (model_.markedRange()) unmarkText();
    editing_ = false;
    setNeedsLayout();
    Keyboard::shared().inputDidResignFirstResponder();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    foundation::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification);
}

void TextField::textDidChange() {
    auto keep = sharedAs<TextField>();
    setNeedsDisplay();
    didSetProperty("text");
    sendActionsForControlEvents(ControlEventEditingChanged);
    // The notification carries the field as its object (by its id).
    foundation::NotificationCenter::defaultCenter().post(
        TextDidChangeNotification, foundation::Value(objectId(this)));
}

bool TextField::insertText(const std::string& text) {
    if (!editing_) return false;
    auto keep = sharedAs<TextField>();
    return model_.insertText(text);
}

bool TextField::paste() {
    auto text = Pasteboard::general().string();
    // No pasteboard text, or empty text, returns false without touching the model.
    return text && !text->empty() && insertText(*text);
}

bool TextField::deleteBackward() {
    if (!editing_) return false;
    auto keep = sharedAs<TextField>();
    return model_.deleteBackward();
}

void TextField::setMarkedText(const std::string& text) {
    if (!editing_) return;
    auto keep = sharedAs<TextField>();
    model_.setMarkedText(text);
}

void TextField::unmarkText() {
    auto keep = sharedAs<TextField>();
    model_.unmarkText();
}

void TextField::pressReturn() {
    auto keep = sharedAs<TextField>();
    bool ok = true;
    // Without a delegate the return key always sends the event.
    if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
    if (ok) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::pressClear() {
    auto keep = sharedAs<TextField>();
    // The delegate is asked even when the text is already empty.
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return;
    if (text().empty()) return;
    // Consent is skipped, so textFieldShouldClear is the only question the delegate gets for this
    // change.
    model_.replace({0, model_.length()}, "", TextEditingModel::Consent::Skip);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    if (isEnabled()) becomeFirstResponder();
}

Size TextField::intrinsicContentSize() const {
    const auto& text = model_.text();
    // Empty text is sized by its placeholder. The width adds the side views whether or not their
    // mode shows them. The height is never below one line.
    auto s = TextMeasure::measure(text.empty() ? placeholder_ : text, font_);
    double w = s.width + (leftView_ ? leftView_->frame().width() : 0) + (rightView_ ? rightView_->frame().width() : 0);
    return {w, std::max(s.height, TextMeasure::lineHeight(font_))};
}

void TextField::describe(std::vector<std::string>& out) const {
    const auto& text = model_.text();
    // Secure text prints one '*' per UTF-16 unit, so "héllo" gives five.
    if (!text.empty()) out.push_back("text=" + quoteForDump(secure_ ? std::string(utf16::length(text), '*') : text));
    if (!placeholder_.empty()) out.push_back("placeholder=" + quoteForDump(placeholder_));
    if (secure_) out.push_back("secure");
    if (editing_) out.push_back("editing");
    if (model_.markedRange()) out.push_back("marked=" + quoteForDump(model_.markedText()));
    Control::describe(out);
}

}  // namespace ui
