#pragma once

// CJK tests on a text. Stateless; safe from any thread.

#include <string_view>

class NSStringChinese {
public:
    // One or more characters, every one of them from U+4E00 to U+9FA5.
    static bool isChinese(std::string_view text);
    // At least one character from U+4E01 to U+9FFE (U+4E00 itself does not count).
    static bool includeChinese(std::string_view text);
    // Not empty, and only ASCII letters and digits.
    static bool isNumberOrLetter(std::string_view text);
};
