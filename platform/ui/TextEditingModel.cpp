/*
 * Holds editable UTF-8 text with a cached UTF-16 length, a selection and an optional marked
 * composition range, both in UTF-16 units, while splicing works on byte offsets. Every edit goes
 * through splice, which keeps units_ current and grows a byte range of edits since the last
 * whole-text set; setText and setTextReplacingBytes start a new range under a fresh stamp. replace
 * is the path for user edits: it asks shouldChange_ when consent is Ask, splices, puts the caret
 * after the new text and calls changed(), which drops attributed text and reports to didChange_.
 */
#include "platform/ui/TextEditingModel.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/ui/Utf16.h"

namespace ui {

namespace {
// Whether a byte offset starts a sequence of its own (no continuation byte is
// there), which is where UTF-16 lengths of the parts add up to the whole's.
bool startsSequence(std::string_view s, std::size_t at) {
    // The end of the string counts as a start; a byte with top bits 10 continues a sequence.
    return at >= s.size() || (static_cast<unsigned char>(s[at]) & 0xC0) != 0x80;
}
}  // namespace

std::uint64_t TextEditingModel::newSetStamp() {
    // Atomic so stamps taken on any thread differ; the first one is 1.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

void TextEditingModel::setText(std::string text) {
    text_ = std::move(text);
    units_ = utf16::length(text_);
    edits_ = EditsSinceSet{newSetStamp()};
    attributed_.reset();
    marked_.reset();
    moveCaretToEnd();
}

void TextEditingModel::setTextReplacingBytes(std::size_t from, std::size_t to, std::string_view with) {
    from = std::min(from, text_.size());
    // A start past the end appends at the end, and the end is clamped between start and size.
    splice(from, std::clamp(to, from, text_.size()), with);
    edits_ = EditsSinceSet{newSetStamp()};
    attributed_.reset();
    marked_.reset();
    moveCaretToEnd();
}

std::size_t TextEditingModel::byteOffset(std::size_t units) const {
    // Any unit count at or past the length maps to the end of the text.
    return units >= units_ ? text_.size() : utf16::byteOffset(text_, units);
}

void TextEditingModel::splice(std::size_t from, std::size_t to, std::string_view with) {
    const std::size_t removed = to - from;
    // When every boundary starts a sequence, removed and inserted bytes hold whole characters, so
    // their UTF-16 lengths can be subtracted and added; otherwise the whole text is recounted.
    const bool additive = startsSequence(text_, from) && startsSequence(text_, to) && startsSequence(with, 0);
    if (additive) units_ -= utf16::length(std::string_view(text_).substr(from, removed));
    text_.replace(from, removed, with);
    units_ = additive ? units_ + utf16::length(with) : utf16::length(text_);
    // The edited bytes grow to hold the new ones; those after the splice shift.
    const std::size_t end = from + with.size();
    // E.g. edited bytes 2 to 6 and a splice of 4 to 8 with one byte: end is 5, 2 stays, 6 falls
    // inside and becomes 5, so the range is 2 to 5.
    const auto shifted = [&](std::size_t at) { return at <= from ? at : at >= to ? at - removed + with.size() : end; };
    if (!edits_.edited) {
        edits_.edited = true;
        edits_.begin = from;
        edits_.end = end;
    } else {
        edits_.begin = std::min(shifted(edits_.begin), from);
        edits_.end = std::max(shifted(edits_.end), end);
    }
}

void TextEditingModel::spliceUnits(TextRange range, std::string_view with) {
    const auto from = byteOffset(range.location);
    // An end before the start becomes an empty range at the start.
    splice(from, std::max(from, byteOffset(range.end())), with);
}

AttributedString TextEditingModel::attributedText(const Font& font, const Color& color) const {
    // Cached attributed text wins and the font and colour are ignored.
    if (attributed_) return *attributed_;
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    return AttributedString(text_, a);
}

void TextEditingModel::setAttributedText(const AttributedString& text) {
    setText(text.string());
    attributed_ = text;
}

void TextEditingModel::setSelectedRange(TextRange r) {
    r.location = std::min(r.location, units_);
    // The range is cut to fit; e.g. with 5 units, {3, 10} becomes {3, 2}.
    r.length = std::min(r.length, units_ - r.location);
    selection_ = r;
}

void TextEditingModel::moveCaretToEnd() { selection_ = {units_, 0}; }

std::string TextEditingModel::markedText() const { return marked_ ? utf16::substring(text_, *marked_) : std::string(); }

void TextEditingModel::changed() {
    attributed_.reset();
    if (didChange_) didChange_();
}

bool TextEditingModel::replace(TextRange range, const std::string& text, Consent consent) {
    if (consent == Consent::Ask && shouldChange_ && !shouldChange_(range, text)) return false;
    spliceUnits(range, text);
    selection_ = {range.location + utf16::length(text), 0};
    changed();
    return true;
}

bool TextEditingModel::insertText(const std::string& text) {
    if (!marked_) return replace(selection_, text, Consent::Ask);
    // The composition gives way to the committed text; consent is asked about the
    // text without it.
    auto range = *std::exchange(marked_, std::nullopt);
    // The composition is removed before consent is asked; if refused, the text stays without it
    // and the caret sits where it began.
    spliceUnits(range, "");
    if (replace({range.location, 0}, text, Consent::Ask)) return true;
    setSelectedRange({range.location, 0});
    changed();
    return false;
}

bool TextEditingModel::deleteBackward() {
    if (marked_) {
        // During composition, delete clears the marked text instead of deleting a character.
        setMarkedText("");
        return true;
    }
    TextRange range = selection_;
    if (range.length == 0) {
        // A caret at the start with nothing selected has nothing to delete.
        if (range.location == 0) return false;
        range = utf16::characterBefore(text_, range.location);
    }
    return replace(range, "", Consent::Ask);
}

void TextEditingModel::setMarkedText(const std::string& text) {
    // Marked text replaces the current composition, or the selection when there is none, without
    // asking consent.
    TextRange range = marked_ ? *marked_ : selection_;
    spliceUnits(range, text);
    auto len = utf16::length(text);
    // Empty text ends the composition.
    if (len == 0) marked_.reset();
    else marked_ = TextRange{range.location, len};
    selection_ = {range.location + len, 0};
    changed();
}

void TextEditingModel::unmarkText() {
    if (!marked_) return;
    auto range = *std::exchange(marked_, std::nullopt);
    auto composed = utf16::substring(text_, range);
    // The committed text goes through consent as typed text.
    spliceUnits(range, "");
    // If consent is refused the composed text is gone and the caret sits where it began.
    if (!replace({range.location, 0}, composed, Consent::Ask)) {
        setSelectedRange({range.location, 0});
        changed();
    }
}

}  // namespace ui
