#pragma once
// JSON written in a test as the value it stands for.

#include <gtest/gtest.h>

#include <string_view>

#include "platform/foundation/Value.h"

namespace test {

// The value of the JSON text; a test failure (naming the text) and an empty
// value when the text does not parse.
inline foundation::Value jsonValue(std::string_view text) {
    auto value = foundation::Value::fromJson(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value ? *value : foundation::Value();
}

}  // namespace test
