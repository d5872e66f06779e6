#include "utility/string/QZPhoneValidateObject.h"

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

bool QZPhoneValidateObject::validateMobileNoStrict(std::string_view mobile) {
    // ASCII digits only: the pattern's "\d" would take digits of every script.
    static const foundation::Regex pattern(R"re(^(1[3-9])[0-9]{9}$)re");
    return pattern.matches(mobile);
}

bool QZPhoneValidateObject::validateMobile(std::string_view mobile) {
    static const foundation::Regex pattern(
        R"re(^((13[0-9])|(15[^4,\D])|(18[0-9])|(14[57])|(17[013678])|19[89])\d{8}$)re");
    return pattern.matches(mobile);
}

bool QZPhoneValidateObject::validateComplexPassword(std::string_view password) {
    static const foundation::Regex pattern(R"re(^(?!.*[一-龥\s])(?!^[a-zA-Z]$)(?!^[\d]$).{6,20}$)re");
    return pattern.matches(password);
}

bool QZPhoneValidateObject::checkPassWord(std::string_view password) {
    static const foundation::Regex pattern(R"re(^[0-9a-zA-Z\`~!@#$%^&*\(\)_+-=\[\]\{\}\|;':",\./<>?]{6,20}$)re");
    return pattern.matches(password);
}

int QZPhoneValidateObject::checkIsHaveNumAndLetter(std::string_view password) {
    static const foundation::Regex digit("[0-9]");
    static const foundation::Regex letter("[A-Za-z]", foundation::Regex::kCaseInsensitive);
    const std::size_t d = digit.count(password);
    const std::size_t l = letter.count(password);
    const std::size_t n = foundation::text::toUtf16(password).size();
    if ((d == 0 && l == 0) || d == n || l == n) return 1;
    if (d > 0 && l > 0 && d + l != n) return 3;
    return 2;
}
