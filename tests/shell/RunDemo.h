#pragma once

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

// The position of `text` in the program's output at or after `from`; fails the
// test (showing the output around `from`) when it is missing, and then answers `from`.
inline std::size_t outputAfter(const std::string& output, const std::string& text, std::size_t from) {
    const auto at = output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "missing after " << from << ": " << text << "\n"
                                      << output.substr(from > 3000 ? from - 3000 : 0, 6000);
    return at == std::string::npos ? from : at;
}

}  // namespace test
