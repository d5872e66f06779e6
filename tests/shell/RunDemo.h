#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/RunCommand.h"

namespace test {

// The program against the demo server, as scripts/run starts it, on the
// device folder `home`, reading its commands from `script`; the exit status
// and everything it printed.
inline std::pair<int, std::string> runDemo(const std::filesystem::path& home, const std::filesystem::path& script) {
    return runCommand("LUMENHALL_HOME='" + home.string() + "' '" LUMENHALL_SOURCE_DIR
                      "/tools/demo-server/run-demo' '" LUMENHALL_BUILD_DIR "' < '" + script.string() + "' 2>&1");
}

// How often `what` stands in `text` (overlaps counted).
inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The position of `text` in the program's output at or after `from`; fails the
// test (showing the output around `from`) when it is missing, and then answers `from`.
inline std::size_t outputAfter(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

// The program's output from the first `from` at or after `at` up to the next
// `to` (what one command or a few in a row printed, wherever a reply landed);
// fails the test when either is missing.
inline std::string outputBetween(const std::string& output, const std::string& from, const std::string& to,
                                 std::size_t at = 0) {
    const auto begin = outputAfter(output, from, at);
    return output.substr(begin, outputAfter(output, to, begin + 1) - begin);
}

// The output of one console command found at or after `from`: from its
// "> command" line to the next command; empty when the command is missing.
inline std::string commandOutput(const std::string& output, const std::string& command, std::size_t from = 0) {
    const auto at = output.find("> " + command + "\n", from);
    if (at == std::string::npos) return {};
    const auto end = output.find("\n> ", at + 1);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The output of the commands from the echo of `command` (at or after `from`) up
// to the echo of `until` after it, or to the end; empty when `command` is
// missing. For what may show during the command or during the waits after it.
inline std::string commandsBetween(const std::string& output, const std::string& command, const std::string& until,
                                   std::size_t from = 0) {
    const auto at = output.find("> " + command + "\n", from);
    if (at == std::string::npos) return {};
    const auto end = output.find("> " + until + "\n", at + 1);
    return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The last screen printed in `text`, from its "---- screen" line on; empty when none.
inline std::string lastScreen(const std::string& text) {
    const auto at = text.rfind("---- screen");
    return at == std::string::npos ? std::string() : text.substr(at);
}

}  // namespace test
