#include "platform/ui/Label.h"

#include "platform/ui/TextMeasure.h"

namespace ui {

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setBackgroundColor(std::nullopt);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    textChanged();
}

AttributedString Label::attributedText() const {
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font_;
    a.foregroundColor = textColor_;
    return AttributedString(text_, a);
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    attributed_ = std::move(text);
    text_ = attributed_ ? attributed_->string() : std::string();
    textChanged();
}

void Label::setFont(Font f) {
    font_ = std::move(f);
    textChanged();
}

void Label::setTextColor(Color c) {
    textColor_ = c;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int n) {
    lines_ = n < 0 ? 0 : n;
    textChanged();
}

void Label::setPreferredMaxLayoutWidth(double w) {
    preferredMaxWidth_ = w;
    invalidateIntrinsicContentSize();
}

void Label::textChanged() {
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    didSetProperty("text");
}

Size Label::measure(double maxWidth) const {
    if (text_.empty()) return {0, 0};
    // An attributed text is measured in the font of its first run.
    Font font = font_;
    if (attributed_ && !attributed_->runs().empty() && attributed_->runs().front().attributes.font)
        font = *attributed_->runs().front().attributes.font;
    return TextMeasure::measure(text_, font, lines_ == 1 ? 0 : maxWidth, lines_);
}

Size Label::sizeThatFits(Size size) const { return measure(size.width > 0 ? size.width : 0); }

Size Label::intrinsicContentSize() const { return measure(preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0); }

Size Label::intrinsicContentSizeForWidth(double width) const {
    if (preferredMaxWidth_ > 0) return measure(preferredMaxWidth_);
    return measure(lines_ == 1 ? 0 : width);
}

void Label::describe(std::vector<std::string>& out) const {
    out.push_back("text=" + quoteForDump(text_));
    View::describe(out);
}

std::string quoteForDump(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '"') out += "\\\"";
        else out += c;
    }
    return out + "\"";
}

}  // namespace ui
