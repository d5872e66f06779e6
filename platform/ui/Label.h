#pragma once

// ui::Label: read-only text, plain or attributed, in a font and colour, with
// alignment and a number of lines (0: as many as needed). Its size comes from
// TextMeasure. Subclasses may move where the text is drawn by overriding
// textRectForBounds and drawTextInRect. With copying enabled a long press
// offers the Copy menu item, which puts the text on the general pasteboard.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/View.h"

namespace ui {

class LongPressGestureRecognizer;

class Label : public View {
public:
    explicit Label(const Rect& frame = {});

    const std::string& text() const { return text_; }
    void setText(std::string text);
    // The attributed text; setting it sets the plain text too. A label set with
    // plain text answers it with its font and colour over the whole length.
    AttributedString attributedText() const;
    void setAttributedText(std::optional<AttributedString> text);
    bool hasAttributedText() const { return attributed_.has_value(); }
    const Font& font() const { return font_; }
    void setFont(Font f);
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    int numberOfLines() const { return lines_; }
    void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    // How a text that does not fit ends (TruncatingTail: "…" at the end of the last line shown).
    void setLineBreakMode(LineBreakMode m);
    // A text that does not fit is drawn smaller, down to minimumScaleFactor of the
    // font's size (0: not at all), only when the label asks for it; its measure stays
    // that of the font's size.
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool a);
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double s);
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double w);
    std::optional<Color> highlightedTextColor() const { return highlightedColor_; }
    void setHighlightedTextColor(std::optional<Color> c) { highlightedColor_ = c; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { shadowColor_ = c; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }

    // The rectangle the text takes inside `bounds` with at most `numberOfLines` lines
    // (0: any): its measured size, cut to the bounds, placed by the alignment and
    // centred vertically.
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text, centred vertically in the rectangle, while a picture is made
    // (the view's whole bounds by default). Does nothing outside a picture.
    virtual void drawTextInRect(const Rect& rect);

    // Long-press copying. Turning it on lets the label take touches (as it did
    // before when turned off again); a long press on a label with text shows the
    // Copy menu item over it (MenuController), whose tap puts the text as it is
    // then on the general pasteboard.
    bool isCopyingEnabled() const { return copyPress_ != nullptr; }
    void setCopyingEnabled(bool enabled);

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    Size intrinsicContentSizeForWidth(double width) const override;
    bool intrinsicHeightDependsOnWidth() const override { return lines_ != 1 && preferredMaxWidth_ <= 0; }
    void describe(std::vector<std::string>& out) const override;

private:
    // How the text is set at `width` in at most `lines` lines (0: any); one line is not wrapped.
    TextSetting textSetting(double width, int lines) const;
    Size measure(double maxWidth) const;
    void textChanged();
    void handleCopyPress();

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    int lines_ = 1;
    LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
    bool adjustsFont_ = false;
    double minimumScale_ = 0;
    double preferredMaxWidth_ = 0;
    std::optional<Color> highlightedColor_;
    bool highlighted_ = false;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    bool enabled_ = true;
    std::shared_ptr<LongPressGestureRecognizer> copyPress_;
    bool interactionBeforeCopying_ = false;
};

// Quotes text for dumps: "..." with newlines and quotes escaped.
std::string quoteForDump(const std::string& text);

}  // namespace ui
