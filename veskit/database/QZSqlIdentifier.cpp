/*
 * Checks names and column types taken from data before they are pasted into SQL text, and converts
 * between a textual column list and QZSqlColumn records. qzParseColumnList() splits on commas and
 * passes each entry through both checks; qzColumnListText() writes a list back out.
 */
#include "veskit/database/QZSqlIdentifier.h"

#include <algorithm>
#include <cctype>

#include "platform/db/Identifier.h"

namespace veskit {

namespace {

// isspace gets each byte as unsigned char, so bytes above 127 are not passed as negative values.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

bool qzIsSafeSqlIdentifier(std::string_view name) { return db::isSafeIdentifier(name); }

bool qzIsAllowedColumnType(std::string_view type) {
    // Compared after lowering, so "INTEGER" and "Integer" pass while "varchar" does not.
    static constexpr std::string_view kAllowed[] = {"integer", "int",     "bigint",  "long", "real", "double",
                                                    "float",   "numeric", "boolean", "text", "blob"};
    std::string lower = lowered(type);
    return std::find(std::begin(kAllowed), std::end(kAllowed), lower) != std::end(kAllowed);
}

std::optional<std::vector<QZSqlColumn>> qzParseColumnList(std::string_view schema) {
    std::vector<QZSqlColumn> columns;
    while (true) {
        std::size_t comma = schema.find(',');
        std::string_view entry = trimmed(schema.substr(0, comma));
        // Each entry needs a blank between name and type; e.g. " id integer " trims to "id
        // integer" and splits into "id" and "integer". An empty list or a trailing comma yields an
        // entry without a blank, and so nothing.
        std::size_t blank = entry.find_first_of(" \t\r\n");
        if (blank == std::string_view::npos) return std::nullopt;
        std::string_view name = entry.substr(0, blank);
        std::string_view type = trimmed(entry.substr(blank));
        if (!qzIsSafeSqlIdentifier(name) || !qzIsAllowedColumnType(type)) return std::nullopt;
        columns.push_back({std::string(name), std::string(type)});
        // The last entry has no comma after it.
        if (comma == std::string_view::npos) break;
        schema.remove_prefix(comma + 1);
    }
    return columns;
}

std::string qzColumnListText(const std::vector<QZSqlColumn>& columns) {
    std::string text;
    for (const auto& column : columns) {
        // Entries are joined with a bare comma, so the text may differ from the parsed input yet
        // parses back to the same columns.
        if (!text.empty()) text += ',';
        text += column.name + " " + column.type;
    }
    return text;
}

}  // namespace veskit
