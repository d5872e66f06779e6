#pragma once

// Pattern tests on a text (ICU syntax, the whole text must match) and the
// size a text needs when drawn. The tests are safe from any thread; sizeWithFont
// measures with the toolkit's text measurer and belongs on the main thread.

#include <string_view>

#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

class NSStringPredicate {
public:
    static bool isUserName(std::string_view text);   // 3 to 20 ASCII letters or digits
    static bool isPassword(std::string_view text);   // 1 to 20 ASCII letters or digits
    static bool isEmail(std::string_view text);
    static bool isUrl(std::string_view text);        // http or https with a dotted host
    // A mobile number of one of the carriers' prefixes, or a fixed-line number.
    static bool isTelephone(std::string_view text);
    // The size the text needs in `font`, wrapped at the maximum width; never
    // larger than `maxSize`.
    static ui::Size sizeWithFont(std::string_view text, const ui::Font& font, ui::Size maxSize);
};
