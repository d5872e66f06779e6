#pragma once

// Names that enter SQL text. Values are always bound; a table or column name
// that comes from data (a user id, a package name, a server document) is used
// only when it is one or more of [A-Za-z0-9_]. A caller that maps "." to "_"
// does so before asking.

#include <string_view>

namespace db {

// True for one or more characters of [A-Za-z0-9_].
bool isSafeIdentifier(std::string_view name);

}  // namespace db
