/*
 * Gives each fuzz target one private temporary device folder and checks that inputs wrote nothing
 * beside it. setUpDevice must run first: it creates the folder, points the environment, sandbox
 * and clock at it, and fills the file-level pointer that later calls return and the exit handler
 * uses to remove the folder.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"

namespace fuzz {

namespace fs = std::filesystem;

namespace {

// Never deleted, so removeDevice can still read it at exit.
Device* made = nullptr;

void removeDevice() {
    if (!made) return;
    std::error_code ec;
    fs::remove_all(made->base, ec);
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

const Device& setUpDevice(bool bundle) {
    // Later calls return the first device and ignore `bundle`.
    if (made) return *made;
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "lumenhall-fuzz-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) fail("no temporary folder");
    made = new Device{pattern, fs::path(pattern) / "device", fs::path(pattern) / "home"};
    fs::create_directories(made->root);
    fs::create_directories(made->home);
    // Writes through HOME or XDG_DATA_HOME land in the home folder, which checkNothingOutside
    // requires to stay empty.
    setenv("HOME", made->home.c_str(), 1);
    setenv("XDG_DATA_HOME", made->home.c_str(), 1);
    setenv("LUMENHALL_HOME", made->root.c_str(), 1);
    setenv("TMPDIR", made->root.c_str(), 1);
    foundation::sandbox::setRoot(made->root);
    if (bundle) foundation::bundle::setMainBundlePath(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
    dispatch::Clock::install(std::make_shared<dispatch::ManualClock>());
    std::atexit(removeDevice);
    return *made;
}

void checkNothingOutside(const Device& device) {
    std::error_code ec;
    // Only the base folder's direct entries are checked.
    for (const auto& entry : fs::directory_iterator(device.base, ec)) {
        const auto name = entry.path().filename();
        if (name != "device" && name != "home") fail("written outside the device folder: " + entry.path().string());
    }
    if (ec) fail("the fuzz folder is gone: " + ec.message());
    // An error while checking is a finding too.
    if (!fs::is_empty(device.home, ec) || ec) fail("written into HOME: " + device.home.string());
}

// Drains again after background work, so main-loop work it posted also runs.
void settle() {
    dispatch::mainloop::drain();
    (void)dispatch::waitForBackgroundWork();
    dispatch::mainloop::drain();
}

}  // namespace fuzz
