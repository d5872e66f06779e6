#include "platform/ui/TextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Utf16.h"

namespace ui {

TextView::TextView(const Rect& frame) : ScrollView(frame) {}

void TextView::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    marked_.reset();
    selection_ = {utf16::length(text_), 0};
    setNeedsDisplay();
    didSetProperty("text");
}

AttributedString TextView::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font_;
    a.foregroundColor = textColor_;
    return AttributedString(text_, a);
}

void TextView::setAttributedText(const AttributedString& text) {
    setText(text.string());
    attributed_ = text;
}

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> d) {
    delegate_ = d;
    ScrollView::setDelegate(std::move(d));
}

void TextView::setSelectedRange(TextRange r) {
    auto len = utf16::length(text_);
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
    if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = sharedAs<TextView>();
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    if (!ScrollView::becomeFirstResponder()) return false;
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
    if (auto d = delegate_.lock(); editing_ && d && !d->textViewShouldEndEditing(*this)) return false;
    return ScrollView::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    auto keep = sharedAs<TextView>();
    if (marked_) unmarkText();
    bool wasEditing = editing_;
    editing_ = false;
    if (!wasEditing) return;
    Keyboard::shared().inputDidResignFirstResponder();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, foundation::Value(objectId(this)));
}

bool TextView::replace(TextRange range, const std::string& text, bool askDelegate) {
    auto keep = sharedAs<TextView>();
    if (askDelegate) {
        if (auto d = delegate_.lock(); d && !d->textViewShouldChangeText(*this, range, text)) return false;
    }
    text_ = utf16::replace(text_, range, text);
    attributed_.reset();
    selection_ = {range.location + utf16::length(text), 0};
    textDidChange();
    return true;
}

void TextView::textDidChange() {
    auto keep = sharedAs<TextView>();
    setNeedsDisplay();
    didSetProperty("text");
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    foundation::NotificationCenter::defaultCenter().post(TextDidChangeNotification, foundation::Value(objectId(this)));
}

bool TextView::insertText(const std::string& text) {
    if (!editing_) return false;
    TextRange range = marked_ ? *marked_ : selection_;
    if (marked_) {
        text_ = utf16::replace(text_, range, "");
        range.length = 0;
        marked_.reset();
    }
    return replace(range, text, true);
}

bool TextView::deleteBackward() {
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

void TextView::setMarkedText(const std::string& text) {
    if (!editing_) return;
    TextRange range = marked_ ? *marked_ : selection_;
    text_ = utf16::replace(text_, range, text);
    attributed_.reset();
    auto len = utf16::length(text);
    if (len == 0) marked_.reset();
    else marked_ = TextRange{range.location, len};
    selection_ = {range.location + len, 0};
    textDidChange();
}

void TextView::unmarkText() {
    if (!marked_) return;
    auto range = *marked_;
    auto composed = utf16::substring(text_, range);
    text_ = utf16::replace(text_, range, "");
    marked_.reset();
    if (!replace({range.location, 0}, composed, true)) {
        selection_ = {range.location, 0};
        textDidChange();
    }
}

void TextView::touchesEnded(const TouchSet& touches, const Event& event) {
    ScrollView::touchesEnded(touches, event);
    becomeFirstResponder();
}

Size TextView::sizeThatFits(Size size) const {
    double width = size.width > 0 ? size.width : frame().width();
    auto s = TextMeasure::measure(text_, font_, width - inset_.left - inset_.right - 10, 0);
    return {width, std::max(s.height, TextMeasure::lineHeight(font_)) + inset_.top + inset_.bottom};
}

void TextView::describe(std::vector<std::string>& out) const {
    out.push_back("text=" + quoteForDump(text_));
    if (editing_) out.push_back("editing");
    if (!editable_) out.push_back("readOnly");
    View::describe(out);
}

}  // namespace ui
