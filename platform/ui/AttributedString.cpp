/*
 * Keeps a text with an ordered list of attribute runs measured in UTF-16 units. Every change to
 * the runs goes through apply or append and ends in normalise, which drops empty runs and joins
 * touching runs with equal attributes, so runs() stays minimal and in order.
 */
#include "platform/ui/AttributedString.h"

#include <algorithm>

#include "platform/ui/Utf16.h"

namespace ui {

// An attribute that `o` lacks never clears the value here; only setAttributes can remove an
// attribute.
void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.underline) underline = o.underline;
    if (o.kern) kern = o.kern;
    if (o.lineSpacing) lineSpacing = o.lineSpacing;
    if (o.alignment) alignment = o.alignment;
    if (o.link) link = o.link;
    if (o.paragraphSpacing) paragraphSpacing = o.paragraphSpacing;
    if (o.paragraphSpacingBefore) paragraphSpacingBefore = o.paragraphSpacingBefore;
    if (o.headIndent) headIndent = o.headIndent;
    if (o.firstLineHeadIndent) firstLineHeadIndent = o.firstLineHeadIndent;
    if (o.minimumLineHeight) minimumLineHeight = o.minimumLineHeight;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
    auto len = length();
    // An empty text gets no run at all, so runs() is empty rather than holding a zero-length run.
    if (len > 0) runs_.push_back({{0, len}, std::move(attributes)});
}

std::size_t AttributedString::length() const { return utf16::length(text_); }

void AttributedString::addAttributes(const TextAttributes& a, TextRange r) { apply(a, r, true); }
void AttributedString::setAttributes(const TextAttributes& a, TextRange r) { apply(a, r, false); }

// Splits each run that overlaps the clamped range into pieces before, inside and after the range,
// and changes only the inside piece. For a 10-unit text in one run, range {3, 4} gives [0,3), then
// [3,7) with the new attributes, then [7,10); normalise then rejoins any piece that ends up equal
// to its neighbour.
void AttributedString::apply(const TextAttributes& attributes, TextRange range, bool merge) {
    auto len = length();
    auto from = std::min(range.location, len);
    auto to = std::min(range.end(), len);
    // A range of length zero, or one that lies wholly past the end, leaves the runs untouched.
    if (from >= to) return;
    std::vector<Run> out;
    for (const auto& run : runs_) {
        auto rs = run.range.location, re = run.range.end();
        if (re <= from || rs >= to) {
            out.push_back(run);
            continue;
        }
        if (rs < from) out.push_back({{rs, from - rs}, run.attributes});
        auto s = std::max(rs, from), e = std::min(re, to);
        Run mid{{s, e - s}, run.attributes};
        if (merge) mid.attributes.merge(attributes);
        else mid.attributes = attributes;
        out.push_back(mid);
        if (re > to) out.push_back({{to, re - to}, run.attributes});
    }
    runs_ = std::move(out);
    normalise();
}

void AttributedString::append(const AttributedString& other) {
    // The offset is the length before the texts are joined, so the other string's runs land right
    // after the existing ones.
    auto offset = length();
    text_ += other.text_;
    for (auto run : other.runs_) {
        run.range.location += offset;
        runs_.push_back(run);
    }
    normalise();
}

TextAttributes AttributedString::attributesAt(std::size_t location) const {
    for (const auto& run : runs_)
        if (location >= run.range.location && location < run.range.end()) return run.attributes;
    return {};
}

// Joining relies on the runs being in ascending order; runs that touch but have different
// attributes stay apart.
void AttributedString::normalise() {
    std::vector<Run> out;
    for (auto& run : runs_) {
        if (run.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes && out.back().range.end() == run.range.location)
            out.back().range.length += run.range.length;
        else out.push_back(run);
    }
    runs_ = std::move(out);
}

}  // namespace ui
