#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

// The program itself, without the demo server, on the device folder `home`,
// with `commands` on standard input (as printf reads them: "quit\\n") and
// `environment` before it (e.g. "LD_DEBUG=files "); the exit status and
// everything it printed.
inline std::pair<int, std::string> launchProgram(const std::filesystem::path& home, const std::string& commands,
                                                 const std::string& environment = "") {
    return runCommand("printf '" + commands + "' | " + environment + "LUMENHALL_HOME='" + home.string() +
                      "' LUMENHALL_BUNDLE='" LUMENHALL_BUILD_DIR "/lumenhall/resources' '" LUMENHALL_BUILD_DIR
                      "/lumenhall/lumenhall' 2>&1");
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

// The titles that the button with the accessibility id `id` shows in the
// program's output from `from` up to `to`, in order: one for every screen
// printed in between.
inline std::vector<std::string> buttonTitles(const std::string& output, const std::string& id, std::size_t from,
                                             std::size_t to = std::string::npos) {
    std::vector<std::string> titles;
    const std::string mark = "\" id=" + id;
    const std::size_t end = std::min(to, output.size());
    for (auto at = output.find(mark, from); at != std::string::npos && at < end; at = output.find(mark, at + 1)) {
        const auto after = at + mark.size();
        if (after < output.size() && output[after] != '\n' && output[after] != ' ') continue;  // a longer id
        const auto line = output.rfind('\n', at);
        const auto title = output.find("title=\"", line == std::string::npos ? 0 : line + 1);
        if (title == std::string::npos || title > at) continue;
        titles.push_back(output.substr(title + 7, at - title - 7));
    }
    return titles;
}

// From an install press to the press that opens the application: the button
// with the accessibility id `id` shows a title on every screen printed (at
// least `looks` of them), first `pending`, last "Open", never "Install".
inline void expectInstallSeenThrough(const std::string& output, const std::string& id, std::size_t press,
                                     std::size_t openPress, const std::string& pending, std::size_t looks = 20) {
    const auto titles = buttonTitles(output, id, press, openPress);
    std::string seen;
    for (const auto& t : titles) seen += t + " ";
    ASSERT_GE(titles.size(), looks) << seen;
    EXPECT_EQ(titles.front(), pending) << seen;
    EXPECT_EQ(titles.back(), "Open") << seen;
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Install"), 0) << seen;
}

}  // namespace test
