#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace test {

// Runs a shell command; its exit status (as pclose gives it) and standard output.
std::pair<int, std::string> runCommand(const std::string& command);

// Runs `words` (a program found on PATH, then its arguments; no shell) with
// standard input read from `in`, standard output written over `out` (mode
// 0600) and standard error dropped. True when it ran and exited with 0.
bool runProgram(const std::vector<std::string>& words, const std::filesystem::path& in,
                const std::filesystem::path& out);

}  // namespace test
