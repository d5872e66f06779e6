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

#include <functional>
#include <optional>
#include <string>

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

    void setShouldChange(ShouldChange fn) { shouldChange_ = std::move(fn); }
    void setDidChange(DidChange fn) { didChange_ = std::move(fn); }

    const std::string& text() const { return text_; }
    // Replaces the text from code: no consent, no change report; the composition
    // ends and the caret goes to the end.
    void setText(std::string text);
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

    std::string text_;
    std::optional<AttributedString> attributed_;
    TextRange selection_;
    std::optional<TextRange> marked_;
    ShouldChange shouldChange_;
    DidChange didChange_;
};

}  // namespace ui
