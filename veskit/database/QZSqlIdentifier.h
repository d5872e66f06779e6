#pragma once

// Names that enter SQL text. Values are always bound; a table or column name
// that comes from data (a keyword document, a bundle identifier, a database
// the engine wrote) is accepted only when it is one or more of [A-Za-z0-9_],
// and a column type only from a short allow-list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veskit {

struct QZSqlColumn {
    std::string name;
    std::string type;
};

// True for one or more characters of [A-Za-z0-9_] (db::isSafeIdentifier).
bool qzIsSafeSqlIdentifier(std::string_view name);
// True for the column types the stores use, in any letter case: integer, int,
// bigint, long, real, double, float, numeric, boolean, text, blob.
bool qzIsAllowedColumnType(std::string_view type);
// A column list "name type, name type" (blanks around the parts ignored):
// every entry exactly one safe name and one allowed type. Nothing otherwise,
// including for an empty list.
[[nodiscard]] std::optional<std::vector<QZSqlColumn>> qzParseColumnList(std::string_view schema);
// "name type,name type".
std::string qzColumnListText(const std::vector<QZSqlColumn>& columns);

}  // namespace veskit
