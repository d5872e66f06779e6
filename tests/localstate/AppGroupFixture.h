#pragma once

// Helpers of the app-group and device-identifier tests: a bundle whose
// provisioning profile grants chosen groups, raw file access, and running an
// outside tool.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "tests/support/RunCommand.h"

namespace localstate {

namespace fs = std::filesystem;

inline std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Exit status and standard output of a shell command.
inline std::pair<int, std::string> run(const std::string& command) { return ::test::runCommand(command); }

// GCC 12 false positive at -O2 and above: a literal put into a std::string
// (prepended or assigned) warns inside its insert/replace; the sizes are valid.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
inline std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }
#pragma GCC diagnostic pop

// A bundle under `root` with the application's Info.plist and Keys.plist and a
// signed-looking profile whose entitlements grant `groups`.
inline void useBundleWithGroups(const fs::path& root, const std::vector<std::string>& groups) {
    fs::path source = fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources";
    fs::path bundle = root / "bundle";
    fs::create_directories(bundle);
    for (const char* name : {"Info.plist", "Keys.plist"})
        fs::copy_file(source / name, bundle / name, fs::copy_options::overwrite_existing);
    std::string list;
    for (const auto& group : groups) list += "<string>" + group + "</string>";
    std::string profile = std::string("0\x82\x1f\x01signed data ", 16) +
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                          "<key>Entitlements</key><dict>"
                          "<key>com.apple.security.application-groups</key><array>" + list + "</array>"
                          "<key>com.apple.developer.team-identifier</key><string>TEAM42</string>"
                          "</dict></dict></plist>" + std::string("\0\x01signature", 11);
    writeBytes(bundle / "embedded.mobileprovision", profile);
    foundation::bundle::setMainBundlePath(bundle);
}

}  // namespace localstate
