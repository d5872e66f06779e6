#pragma once

#include <string>
#include <utility>

namespace test {

// Runs a shell command; its exit status (as pclose gives it) and standard output.
std::pair<int, std::string> runCommand(const std::string& command);

}  // namespace test
