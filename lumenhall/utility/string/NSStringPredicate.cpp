#include "utility/string/NSStringPredicate.h"

#include <algorithm>
#include <string>

#include "platform/foundation/Regex.h"
#include "platform/ui/TextMeasure.h"

bool NSStringPredicate::isUserName(std::string_view text) {
    static const foundation::Regex pattern("(^[A-Za-z0-9]{3,20}$)");
    return pattern.matches(text);
}

bool NSStringPredicate::isPassword(std::string_view text) {
    static const foundation::Regex pattern("(^[A-Za-z0-9]{1,20}$)");
    return pattern.matches(text);
}

bool NSStringPredicate::isEmail(std::string_view text) {
    static const foundation::Regex pattern(R"re([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,4})re");
    return pattern.matches(text);
}

bool NSStringPredicate::isUrl(std::string_view text) {
    static const foundation::Regex pattern(R"re(http(s)?:\/\/([\w-]+\.)+[\w-]+(\/[\w- .\/?%&=]*)?)re");
    return pattern.matches(text);
}

bool NSStringPredicate::isTelephone(std::string_view text) {
    static const foundation::Regex patterns[] = {
        foundation::Regex(R"re(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)re"),
        foundation::Regex(R"re(^1(34[0-8]|(3[5-9]|5[017-9]|8[278])\d)\d{7}$)re"),
        foundation::Regex(R"re(^1(3[0-2]|5[256]|8[56])\d{8}$)re"),
        foundation::Regex(R"re(^1((33|53|8[09])[0-9]|349)\d{7}$)re"),
        foundation::Regex(R"re(^0(10|2[0-5789]|\d{3})\d{7,8}$)re"),
    };
    return std::any_of(std::begin(patterns), std::end(patterns), [&](const foundation::Regex& p) { return p.matches(text); });
}

ui::Size NSStringPredicate::sizeWithFont(std::string_view text, const ui::Font& font, ui::Size maxSize) {
    ui::Size size = ui::TextMeasure::measure(std::string(text), font, maxSize.width);
    return {std::min(size.width, maxSize.width), std::min(size.height, maxSize.height)};
}
