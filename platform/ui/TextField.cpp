#include "platform/ui/TextField.h"

#include <algorithm>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Utf16.h"

namespace ui {

TextField::TextField(const Rect& frame) : Control(frame) {}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
    marked_.reset();
    selection_ = {utf16::length(text_), 0};
    setNeedsDisplay();
    didSetProperty("text");
}

AttributedString TextField::attributedText() const {
    if (attributedText_) return *attributedText_;
    TextAttributes a;
    a.font = font_;
    a.foregroundColor = textColor_;
    return AttributedString(text_, a);
}

void TextField::setAttributedText(const AttributedString& text) {
    setText(text.string());
    attributedText_ = text;
}

void TextField::setPlaceholder(std::string p) {
    placeholder_ = std::move(p);
    attributedPlaceholder_.reset();
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> p) {
    attributedPlaceholder_ = std::move(p);
    placeholder_ = attributedPlaceholder_ ? attributedPlaceholder_->string() : std::string();
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> v) {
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
        v->setFrame({left ? 0 : b.width() - s.width, (b.height() - s.height) / 2, s.width, s.height});
    };
    place(leftView_, leftMode_, true);
    place(rightView_, rightMode_, false);
}

void TextField::setSelectedRange(TextRange r) {
    auto len = utf16::length(text_);
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
}

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = sharedAs<TextField>();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    if (!Control::becomeFirstResponder()) return false;
    editing_ = true;
    if (clearsOnBeginEditing()) text_.clear();
    selection_ = {utf16::length(text_), 0};
    setNeedsLayout();
    Keyboard::shared().inputDidBecomeFirstResponder();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidBegin);
    foundation::NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    auto keep = sharedAs<TextField>();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    auto keep = sharedAs<TextField>();
    if (marked_) unmarkText();
    editing_ = false;
    setNeedsLayout();
    Keyboard::shared().inputDidResignFirstResponder();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(ControlEventEditingDidEnd);
    foundation::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification);
}

bool TextField::replace(TextRange range, const std::string& text, bool askDelegate) {
    auto keep = sharedAs<TextField>();
    if (askDelegate) {
        if (auto d = delegate_.lock(); d && !d->textFieldShouldChangeCharacters(*this, range, text)) return false;
    }
    text_ = utf16::replace(text_, range, text);
    attributedText_.reset();
    selection_ = {range.location + utf16::length(text), 0};
    textDidChange();
    return true;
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
    TextRange range = marked_ ? *marked_ : selection_;
    bool hadMarked = marked_.has_value();
    marked_.reset();
    if (hadMarked) {
        // The composition becomes ordinary text of the replacement.
        text_ = utf16::replace(text_, range, "");
        range.length = 0;
    }
    return replace(range, text, true);
}

bool TextField::deleteBackward() {
    if (!editing_) return false;
    if (marked_) {
        setMarkedText("");
        return true;
    }
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return false;
        range = utf16::characterBefore(text_, range.location);
    }
    return replace(range, "", true);
}

void TextField::setMarkedText(const std::string& text) {
    if (!editing_) return;
    TextRange range = marked_ ? *marked_ : selection_;
    text_ = utf16::replace(text_, range, text);
    attributedText_.reset();
    auto len = utf16::length(text);
    if (len == 0) marked_.reset();
    else marked_ = TextRange{range.location, len};
    selection_ = {range.location + len, 0};
    textDidChange();
}

void TextField::unmarkText() {
    if (!marked_) return;
    auto range = *marked_;
    auto composed = utf16::substring(text_, range);
    // The committed text goes through the delegate as typed text.
    text_ = utf16::replace(text_, range, "");
    marked_.reset();
    if (!replace({range.location, 0}, composed, true)) {
        selection_ = {range.location, 0};
        textDidChange();
    }
}

void TextField::pressReturn() {
    auto keep = sharedAs<TextField>();
    bool ok = true;
    if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
    if (ok) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::pressClear() {
    auto keep = sharedAs<TextField>();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return;
    if (text_.empty()) return;
    replace({0, utf16::length(text_)}, "", false);
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    Control::touchesEnded(touches, event);
    if (isEnabled()) becomeFirstResponder();
}

Size TextField::intrinsicContentSize() const {
    auto s = TextMeasure::measure(text_.empty() ? placeholder_ : text_, font_);
    double w = s.width + (leftView_ ? leftView_->frame().width() : 0) + (rightView_ ? rightView_->frame().width() : 0);
    return {w, std::max(s.height, TextMeasure::lineHeight(font_))};
}

void TextField::describe(std::vector<std::string>& out) const {
    if (!text_.empty()) out.push_back("text=" + quoteForDump(secure_ ? std::string(utf16::length(text_), '*') : text_));
    if (!placeholder_.empty()) out.push_back("placeholder=" + quoteForDump(placeholder_));
    if (secure_) out.push_back("secure");
    if (editing_) out.push_back("editing");
    if (marked_) out.push_back("marked=" + quoteForDump(utf16::substring(text_, *marked_)));
    Control::describe(out);
}

}  // namespace ui
