/*
 * Accepts a name only when it is non-empty and every byte is an ASCII letter, digit or underscore.
 */
#include "platform/db/Identifier.h"

#include <algorithm>

namespace db {

bool isSafeIdentifier(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace db
