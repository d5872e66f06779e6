#pragma once

// "file:" addresses and the paths they name, as the web view loads and links them.

#include <filesystem>
#include <string>
#include <string_view>

namespace ui {

// The path a "file:" address names ("file:///a/b", "file://localhost/a/b"), its
// percent escapes decoded, without query or fragment; empty for any other
// address and for one that names a path holding a NUL.
std::string filePathOfUrl(std::string_view url);

// The "file://" address of the path: characters that cannot stand in an address are escaped.
std::string fileUrlOfPath(const std::filesystem::path& path);

}  // namespace ui
