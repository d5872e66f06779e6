#include "platform/ui/TextEditingModel.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Utf16.h"

namespace ui {

void TextEditingModel::setText(std::string text) {
    text_ = std::move(text);
    attributed_.reset();
    marked_.reset();
    moveCaretToEnd();
}

AttributedString TextEditingModel::attributedText(const Font& font, const Color& color) const {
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
    auto len = utf16::length(text_);
    r.location = std::min(r.location, len);
    r.length = std::min(r.length, len - r.location);
    selection_ = r;
}

void TextEditingModel::moveCaretToEnd() { selection_ = {utf16::length(text_), 0}; }

std::string TextEditingModel::markedText() const { return marked_ ? utf16::substring(text_, *marked_) : std::string(); }

void TextEditingModel::changed() {
    attributed_.reset();
    if (didChange_) didChange_();
}

bool TextEditingModel::replace(TextRange range, const std::string& text, Consent consent) {
    if (consent == Consent::Ask && shouldChange_ && !shouldChange_(range, text)) return false;
    text_ = utf16::replace(text_, range, text);
    selection_ = {range.location + utf16::length(text), 0};
    changed();
    return true;
}

bool TextEditingModel::insertText(const std::string& text) {
    if (!marked_) return replace(selection_, text, Consent::Ask);
    // The composition gives way to the committed text; consent is asked about the
    // text without it.
    auto range = *std::exchange(marked_, std::nullopt);
    text_ = utf16::replace(text_, range, "");
    if (replace({range.location, 0}, text, Consent::Ask)) return true;
    setSelectedRange({range.location, 0});
    changed();
    return false;
}

bool TextEditingModel::deleteBackward() {
    if (marked_) {
        setMarkedText("");
        return true;
    }
    TextRange range = selection_;
    if (range.length == 0) {
        if (range.location == 0) return false;
        range = utf16::characterBefore(text_, range.location);
    }
    return replace(range, "", Consent::Ask);
}

void TextEditingModel::setMarkedText(const std::string& text) {
    TextRange range = marked_ ? *marked_ : selection_;
    text_ = utf16::replace(text_, range, text);
    auto len = utf16::length(text);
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
    text_ = utf16::replace(text_, range, "");
    if (!replace({range.location, 0}, composed, Consent::Ask)) {
        setSelectedRange({range.location, 0});
        changed();
    }
}

}  // namespace ui
