/*
 * Every setter that can change the label's size goes through textChanged, which redraws,
 * invalidates the intrinsic size and reports the text property; setters affecting only drawing
 * just redraw. textSetting builds the one setting used by both measure and textRectForBounds, so
 * sizing and placement agree. Copying hangs a long-press recognizer on the label that shows a Copy
 * menu.
 */
#include "platform/ui/Label.h"

#include <algorithm>

#include "platform/ui/Graphics.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextMeasure.h"

namespace ui {

Label::Label(const Rect& frame) : View(frame) {
    // Labels ignore touches until copying is enabled.
    setUserInteractionEnabled(false);
    setBackgroundColor(std::nullopt);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    // Dropping the attributed text makes attributedText rebuild from the font and colour.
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
    // Clearing the attributed text also empties the plain text.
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
    // Negative counts become 0, meaning any number of lines.
    lines_ = n < 0 ? 0 : n;
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
    lineBreak_ = m;
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void Label::setAdjustsFontSizeToFitWidth(bool a) {
    adjustsFont_ = a;
    setNeedsDisplay();
}

void Label::setMinimumScaleFactor(double s) {
    minimumScale_ = s;
    setNeedsDisplay();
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

TextSetting Label::textSetting(double width, int lines) const {
    // One line is measured at width 0, so it is never wrapped. The attributes pointer refers into
    // attributed_, so the setting must not outlive the label.
    auto setting = TextSetting::plain(font_, lines == 1 ? 0 : width, lines);
    if (attributed_) setting.attributes = &*attributed_;
    setting.lineBreak = lineBreak_;
    return setting;
}

Size Label::measure(double maxWidth) const {
    if (text_.empty()) return {0, 0};
    return TextMeasure::measure(text_, textSetting(maxWidth, lines_));
}

Rect Label::textRectForBounds(const Rect& bounds, int numberOfLines) const {
    // Empty text or a box with no width gives an empty rectangle at the left edge, vertically
    // centred.
    if (text_.empty() || bounds.width() <= 0) return {bounds.x(), bounds.midY(), 0, 0};
    Size size = TextMeasure::measure(text_, textSetting(bounds.width(), numberOfLines));
    size.width = std::min(size.width, bounds.width());
    size.height = std::min(size.height, std::max(bounds.height(), 0.0));
    double x = bounds.x();
    switch (alignment_) {
        case TextAlignment::Center: x += (bounds.width() - size.width) / 2; break;
        case TextAlignment::Right: x += bounds.width() - size.width; break;
        default: break;
    }
    // Bounds 0,0,200,40 with centred text measuring 80 by 20 give x 60 and y 10.
    return {x, bounds.y() + (bounds.height() - size.height) / 2, size.width, size.height};
}

void Label::drawTextInRect(const Rect& rect) {
    if (auto* context = currentGraphicsContext()) context->drawLabelText(*this, rect);
}

void Label::setCopyingEnabled(bool enabled) {
    // The same state again returns at once, so a second enable cannot overwrite the interaction
    // setting to restore.
    if (enabled == isCopyingEnabled()) return;
    if (!enabled) {
        removeGestureRecognizer(copyPress_);
        copyPress_.reset();
        setUserInteractionEnabled(interactionBeforeCopying_);
        return;
    }
    interactionBeforeCopying_ = isUserInteractionEnabled();
    copyPress_ = std::make_shared<LongPressGestureRecognizer>();
    // Weak references keep the recognizer's action from keeping the label alive.
    std::weak_ptr<Label> weak = sharedAs<Label>();
    copyPress_->addTarget(nullptr, [weak](GestureRecognizer& press) {
        auto self = weak.lock();
        // Acting only at Began shows the menu once per press.
        if (self && press.state() == GestureRecognizer::State::Began) self->handleCopyPress();
    });
    addGestureRecognizer(copyPress_);
    setUserInteractionEnabled(true);
}

void Label::handleCopyPress() {
    if (text_.empty() || !window()) return;
    std::weak_ptr<Label> weak = sharedAs<Label>();
    MenuController::shared().showMenu({{"Copy", [weak] {
                                            // The text is read when Copy is tapped, not when the
                                            // menu opens.
                                            if (auto self = weak.lock()) Pasteboard::general().setString(self->text());
                                        }}},
                                      convertRectTo(bounds(), nullptr));
}

// A width of 0 or less measures unconstrained.
Size Label::sizeThatFits(Size size) const { return measure(size.width > 0 ? size.width : 0); }

Size Label::intrinsicContentSize() const { return measure(preferredMaxWidth_ > 0 ? preferredMaxWidth_ : 0); }

Size Label::intrinsicContentSizeForWidth(double width) const {
    if (preferredMaxWidth_ > 0) return measure(preferredMaxWidth_);
    // A one-line label ignores the given width.
    return measure(lines_ == 1 ? 0 : width);
}

void Label::describe(std::vector<std::string>& out) const {
    out.push_back("text=" + quoteForDump(text_));
    View::describe(out);
}

// Only newlines and double quotes are escaped; backslashes and other characters pass through as
// they are.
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
