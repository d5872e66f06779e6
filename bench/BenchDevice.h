#pragma once

// A device of its own for a benchmark program: a new temporary sandbox root
// (removed with it), the bundle of the source tree, a phone screen and the
// signed-in user "bench" in English; settle() lets background work and what
// it posts to the main loop finish.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Screen.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace bench {

class BenchDevice {
public:
    explicit BenchDevice(const std::string& name) {
        namespace fs = std::filesystem;
        std::string tmpl = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
        root = ::mkdtemp(tmpl.data()) ? fs::path(tmpl) : fs::temp_directory_path() / name;
        foundation::sandbox::setRoot(root);
        foundation::bundle::setMainBundlePath(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        ui::Screen::main().usePhone();
        QZLocalPersistenceUtil::sharedInstance().setClientUserId("bench");
        QZLocalPersistenceUtil::sharedInstance().setUserLanguageResource("en");
    }
    ~BenchDevice() {
        settle();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    static void settle() {
        (void)dispatch::waitForBackgroundWork();
        dispatch::mainloop::drain();
    }

    std::filesystem::path root;
};

}  // namespace bench
