#pragma once

// The "app-permission" policy document of a managed application: JSON text
// whose "content" object carries "app" {"pkg"}, "ver", "permission" (one
// section per sandbox control) and "desc". Switch values: 1 off, 2 on; they
// may come as numbers or decimal texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZAppPermissionDocument {
public:
    // The complete template with every switchable control on (all-on) and
    // with those controls off (all-off); 39 sections each, same order.
    static const std::string& allOnTemplate();
    static const std::string& allOffTemplate();

    // Decodes a policy text. The text is decoded as it is first; only when
    // that fails is it decoded again with every backslash removed (the form
    // some servers send). nullopt when neither is JSON.
    static std::optional<foundation::Value> decode(std::string_view text);

    // The "permission" object of a decoded document; nothing for a value
    // without "content" (no app-permission document).
    static foundation::Value permission(const foundation::Value& document);

    // The integer value of a switch or number: a number or a decimal text;
    // 0 for a missing key or any other value.
    static std::int64_t intValue(const foundation::Value& value);
};
