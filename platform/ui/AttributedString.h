#pragma once

// Text with attributes over ranges (UTF-16 units): font, colours, underline,
// kerning, link, and the paragraph's style: line spacing, alignment, spacing
// after and before the paragraph, head and first-line indents and the
// minimum line height.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Where lines break and how a text that does not fit ends: wrapped at words or
// characters (the lines past the last one shown are left out), cut off, or
// truncated with "…" at the head, tail or middle of the last line shown.
enum class LineBreakMode { WordWrapping, CharWrapping, Clipping, TruncatingHead, TruncatingTail, TruncatingMiddle };
inline bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncatingHead || mode == LineBreakMode::TruncatingTail ||
           mode == LineBreakMode::TruncatingMiddle;
}

struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> foregroundColor;
    std::optional<Color> backgroundColor;
    std::optional<bool> underline;
    std::optional<double> kern;
    std::optional<double> lineSpacing;
    std::optional<TextAlignment> alignment;
    std::optional<std::string> link;
    // Paragraph style, in points.
    std::optional<double> paragraphSpacing;        // after the paragraph
    std::optional<double> paragraphSpacingBefore;  // before it
    std::optional<double> headIndent;              // lines after the first
    std::optional<double> firstLineHeadIndent;     // the first line
    std::optional<double> minimumLineHeight;

    // Sets every attribute that `other` has.
    void merge(const TextAttributes& other);
    friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

class AttributedString {
public:
    struct Run {
        TextRange range;
        TextAttributes attributes;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, TextAttributes attributes = {});

    const std::string& string() const { return text_; }
    // Length in UTF-16 units.
    std::size_t length() const;
    // Adds (merges) attributes over the range; a range beyond the text is clamped.
    void addAttributes(const TextAttributes& attributes, TextRange range);
    // Replaces the attributes over the range.
    void setAttributes(const TextAttributes& attributes, TextRange range);
    void append(const AttributedString& other);
    // Attributes at a UTF-16 location (empty past the end).
    TextAttributes attributesAt(std::size_t location) const;
    // Runs in order, covering the whole text, neighbours with equal attributes joined.
    const std::vector<Run>& runs() const { return runs_; }
    bool empty() const { return text_.empty(); }
    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    void apply(const TextAttributes& attributes, TextRange range, bool merge);
    void normalise();
    std::string text_;
    std::vector<Run> runs_;
};

}  // namespace ui
