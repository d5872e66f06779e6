#pragma once

// String tables: the "<table>.strings" files of a language folder
// ("<lang>.lproj"), in the platform's text form, UTF-8 (a byte-order mark is
// allowed):
//
//   /* comment */  // comment to the end of the line
//   "key" = "value";
//   "key";                      (the value is the key itself)
//
// Quoted texts take the escapes \" \\ \n \t \r \0 and \Uxxxx / \uxxxx (UTF-16
// code units, surrogate pairs joined). Unquoted keys and values of letters,
// digits and _ $ + / : . - are allowed as well. A later entry of the same key
// replaces an earlier one.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace foundation::strings {

using Table = std::map<std::string, std::string, std::less<>>;

// The entries; nullopt for text that is not a string table, with the reason
// (and line) in `error` when given.
[[nodiscard]] std::optional<Table> parse(std::string_view text, std::string* error = nullptr);

// The value of `key` in "<table>.strings" of `folder`; nullopt when the table
// name is not one file name, the file is missing or is no string table (logged),
// or the key is not in it. Parsed tables are kept per file and read again when
// the file changes; SharedInstances::resetAll() drops them. Safe from any thread.
[[nodiscard]] std::optional<std::string> lookup(const std::filesystem::path& folder, std::string_view table,
                                                std::string_view key);

}  // namespace foundation::strings
