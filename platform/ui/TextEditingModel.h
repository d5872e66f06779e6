#pragma once

// ui::TextEditingModel: the editable text behind TextField and TextView. It
// holds the text (and the attributed text set from code), the selection and an
// input method's marked composition, all ranges in UTF-16 units, and applies
// the keyboard's edits: insert, delete backward, set and commit marked text.
//
// Committed edits ask `shouldChange` first (the owner's delegate consent) and
// report through `didChange` after the text and selection are updated; the
// composition itself is not asked about. Setting the text from code does
// neither. Both callbacks run synchronously on the caller's thread; the owner
// keeps itself alive across any call that may reach them.
//
// Edits splice the text in place and the UTF-16 length is kept, so typing at
// the end costs what is typed, not the length of the text. The model also
// tells which bytes edits have touched since the text was last set from code,
// so that whoever cleans up typed text (an input filter) need only look there.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Geometry.h"

namespace ui {

class TextEditingModel {
public:
    // Asked before a committed change: the range of the current text and its replacement.
    using ShouldChange = std::function<bool(TextRange range, const std::string& replacement)>;
    // Told after the text changed by an edit (not by setText).
    using DidChange = std::function<void()>;

    enum class Consent { Ask, Skip };

    // The text's last setting from code and what edits changed after it.
    struct EditsSinceSet {
        // Unique in the process: every setting from code takes a new one.
        std::uint64_t setStamp = 0;
        // Whether an edit has changed the text since.
        bool edited = false;
        // Bytes [begin, end) of the current text hold all that edits put in
        // since (begin == end when they only took text out); outside them the
        // text is the set text, shifted.
        std::size_t begin = 0, end = 0;
    };

    void setShouldChange(ShouldChange fn) { shouldChange_ = std::move(fn); }
    void setDidChange(DidChange fn) { didChange_ = std::move(fn); }

    const std::string& text() const { return text_; }
    // Replaces the text from code: no consent, no change report; the composition
    // ends and the caret goes to the end.
    void setText(std::string text);
    // As setText with the text whose bytes [from, to) are replaced by `with`
    // (offsets clamped to the text), without copying the rest of it.
    void setTextReplacingBytes(std::size_t from, std::size_t to, std::string_view with);
    const EditsSinceSet& editsSinceSet() const { return edits_; }
    // The text's length in UTF-16 units.
    std::size_t length() const { return units_; }
    // The attributed text set from code, until the next edit or setText.
    const std::optional<AttributedString>& storedAttributedText() const { return attributed_; }
    // The stored attributed text, else the plain text in the font and colour.
    AttributedString attributedText(const Font& font, const Color& color) const;
    void setAttributedText(const AttributedString& text);

    // Selection (the caret when empty), clamped to the text.
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);
    void moveCaretToEnd();
    std::optional<TextRange> markedRange() const { return marked_; }
    // The composition's text ("" without one).
    std::string markedText() const;

    // Replaces the range; false when consent was asked and refused (nothing changes then).
    bool replace(TextRange range, const std::string& text, Consent consent);
    // Replaces the selection (or commits over the composition) with the text, asking
    // consent for the committed part. Refused over a composition: the composition is
    // dropped and the caret stays where it began.
    bool insertText(const std::string& text);
    // Deletes the selection, else the character before the caret; with a composition,
    // removes the composition. False when there is nothing to delete or consent was refused.
    bool deleteBackward();
    // Sets the composition in place of the selection (or the current composition);
    // an empty text removes it.
    void setMarkedText(const std::string& text);
    // Commits the composition as typed text (asking consent); refused, it is dropped.
    void unmarkText();

private:
    void changed();
    // The byte offset of a UTF-16 offset (the end at once for an offset at or past it).
    std::size_t byteOffset(std::size_t units) const;
    // Replaces the bytes [from, to) by an edit: the length and the edited bytes follow.
    void splice(std::size_t from, std::size_t to, std::string_view with);
    // Replaces the units of the range by an edit.
    void spliceUnits(TextRange range, std::string_view with);
    static std::uint64_t newSetStamp();

    std::string text_;
    std::size_t units_ = 0;
    EditsSinceSet edits_{newSetStamp()};
    std::optional<AttributedString> attributed_;
    TextRange selection_;
    std::optional<TextRange> marked_;
    ShouldChange shouldChange_;
    DidChange didChange_;
};

}  // namespace ui
