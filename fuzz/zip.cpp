// Zip archives unpacked into a folder: whatever the archive holds, nothing may
// appear outside the destination. Beside the destination lies a sentinel
// folder that must stay empty, and the parent may hold only the two of them
// (and nothing once the destination is removed).
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <system_error>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::setUpDevice(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& device = fuzz::setUpDevice(false);
    const fs::path parent = device.root / "unpack";
    const fs::path destination = parent / "destination";
    const fs::path sentinel = parent / "sentinel";
    std::error_code ec;
    fs::remove_all(parent, ec);
    fs::create_directories(sentinel);

    const std::string bytes(fuzz::text(data, size));
    std::string error;
    const bool unpacked = foundation::zip::unpackArchiveData(bytes, destination, &error);
    (void)foundation::zip::readArchiveData(bytes);

    for (const auto& entry : fs::directory_iterator(parent)) {
        const auto name = entry.path().filename().string();
        if (name != "destination" && name != "sentinel") fail("unpacking left " + entry.path().string());
    }
    if (!fs::is_empty(sentinel)) fail("unpacking wrote into the sentinel folder");
    if (unpacked != fs::exists(destination)) fail("the destination does not match the outcome: " + error);
    if (unpacked) {
        // Nothing in the destination may lead out of it.
        for (auto it = fs::recursive_directory_iterator(destination); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_symlink()) fail("unpacking made a link: " + it->path().string());
            if (!it->is_regular_file() && !it->is_directory()) fail("unpacking made a special file: " + it->path().string());
        }
    }
    fuzz::checkNothingOutside(device);
    fs::remove_all(parent, ec);
    return 0;
}
