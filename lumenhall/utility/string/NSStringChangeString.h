#pragma once

// Small conversions of text: nothing to the empty text, trimming, the
// placeholder style, breaking a text into lines and hex of data.
// nilObjcToNilStr, trimSpace and hexStringForData are safe from any thread;
// attriPlaceHolder and linesArrayOfStringText use the toolkit and belong on
// the main thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"

class NSStringChangeString {
public:
    // The empty text for nothing (or null), else the value itself.
    static foundation::Value nilObjcToNilStr(const foundation::Value& value);
    // The text without leading and trailing white space and line breaks.
    static std::string trimSpace(std::string_view text);
    // The text styled as a placeholder: white foreground at alpha 0.4.
    static ui::AttributedString attriPlaceHolder(std::string_view text);
    // The lines the text breaks into when laid out in `font` at `width` points
    // with `lineSpacing` between lines (word wrap; a word wider than the line is
    // broken between characters), at most as many as fit 100000 points of
    // height. Each line keeps its trailing blanks and line break, so the lines
    // joined give back the text. Empty for an empty text or a width of 0 or less.
    static std::vector<std::string> linesArrayOfStringText(std::string_view text, const ui::Font& font, double width,
                                                           double lineSpacing);
    // Two lower-case hex digits per byte; nothing for missing data.
    static std::optional<std::string> hexStringForData(const std::optional<foundation::Data>& data);
};
