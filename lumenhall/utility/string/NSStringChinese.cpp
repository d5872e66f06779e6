#include "utility/string/NSStringChinese.h"

#include <algorithm>

#include "platform/foundation/Regex.h"
#include "platform/foundation/Text.h"

bool NSStringChinese::isChinese(std::string_view text) {
    static const foundation::Regex pattern("(^[一-龥]+$)");
    return pattern.matches(text);
}

bool NSStringChinese::includeChinese(std::string_view text) {
    std::u16string units = foundation::text::toUtf16(text);
    return std::any_of(units.begin(), units.end(), [](char16_t c) { return c > 0x4E00 && c < 0x9FFF; });
}

bool NSStringChinese::isNumberOrLetter(std::string_view text) {
    static const foundation::Regex pattern("[a-zA-Z0-9]*");
    return !text.empty() && pattern.matches(text);
}
