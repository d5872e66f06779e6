#pragma once
// Whole files as bytes, for tests that look at what the code under test wrote
// or write what it should find.

#include <filesystem>
#include <string>

namespace test {

// The bytes of the file; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);
// Writes the bytes over the file, creating its folders first.
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);
// The path in single quotes, for a shell command (test paths hold no quote).
std::string shellQuoted(const std::filesystem::path& path);

}  // namespace test
