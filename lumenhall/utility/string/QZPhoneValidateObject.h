#pragma once

// Checks of mobile numbers and passwords by regular expression (ICU syntax,
// the whole text must match), and the character classes of a password.
// Stateless; safe from any thread. An empty text matches none of the patterns.

#include <string_view>

class QZPhoneValidateObject {
public:
    // An 11-digit mobile number beginning 13 to 19.
    static bool validateMobileNoStrict(std::string_view mobile);
    // An 11-digit mobile number of the older carrier prefixes.
    static bool validateMobile(std::string_view mobile);
    // 6 to 20 characters without white space or CJK ideographs (U+4E00 to U+9FA5).
    static bool validateComplexPassword(std::string_view password);
    // 6 to 20 characters, each an ASCII letter, digit or one of the allowed punctuation marks.
    static bool checkPassWord(std::string_view password);
    // 1: no digit and no letter, only digits, or only letters; 3: digits, letters
    // and other characters; 2: any other mix (digits and letters only, or one of
    // them with other characters).
    static int checkIsHaveNumAndLetter(std::string_view password);
};
