#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>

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

}  // namespace test
