// The framework as the application links it: libveskit.so with its Info.plist
// beside it, and the version that the framework reads from there.

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TempDir.h"
#include "veskit/QZSandboxSDK.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Under AddressSanitizer: this program loads a second copy of the library on
// purpose (RTLD_LOCAL), whose globals have the same names and sizes as the
// first's. Globals of one name are reported only when their sizes differ.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=1"; }
#endif
#endif

namespace {

namespace fs = std::filesystem;
using foundation::Value;

using FrameworkBundleTest = test::LumenhallTest;

TEST_F(FrameworkBundleTest, TheBuiltLibraryAnswersTheProjectVersion) {
    fs::path library(VESKIT_LIBRARY);
    auto bytes = foundation::files::readFile(library.parent_path() / "Info.plist");
    ASSERT_TRUE(bytes) << "the build puts the bundle's Info.plist beside " << library;
    auto info = Value::fromPlist(*bytes);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["CFBundleIdentifier"].stringValue(), "com.tavrix.Veskit");
    EXPECT_EQ((*info)["CFBundleShortVersionString"].stringValue(), VESKIT_BUNDLE_VERSION);

    EXPECT_EQ(veskit::QZSandboxSDK::sdkVersion(), VESKIT_BUNDLE_VERSION);
}

// A copy of the library loaded from another folder reads the Info.plist of
// that folder: the bundle is where the loaded code lies, not the build tree.
TEST_F(FrameworkBundleTest, ALoadedCopyReadsTheInfoBesideIt) {
    test::TempDir folder("veskit-bundle");
    fs::path copy = folder.path() / "libveskit.so";
    fs::copy_file(VESKIT_LIBRARY, copy);
    void* handle = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);  // stays loaded: its state outlives the test
    ASSERT_NE(handle, nullptr) << dlerror();
    using SdkVersion = std::optional<std::string> (*)();
    auto sdkVersion = reinterpret_cast<SdkVersion>(dlsym(handle, "_ZN6veskit12QZSandboxSDK10sdkVersionB5cxx11Ev"));
    ASSERT_NE(sdkVersion, nullptr) << dlerror();

    struct Case {
        const char* name;
        std::optional<Value> info;  // nothing: no Info.plist
        std::optional<std::string> version;
    };
    const Case cases[] = {
        {"the framework's bundle",
         Value::dict({{"CFBundleIdentifier", "com.tavrix.Veskit"}, {"CFBundleShortVersionString", "9.8.7"}}), "9.8.7"},
        {"another bundle", Value::dict({{"CFBundleIdentifier", "com.tavrix.Other"}, {"CFBundleShortVersionString", "9.9"}}),
         "2.1.2"},
        {"no version key", Value::dict({{"CFBundleIdentifier", "com.tavrix.Veskit"}}), std::nullopt},
        {"no Info.plist", std::nullopt, "2.1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(folder.path() / "Info.plist");
        if (c.info) std::ofstream(folder.path() / "Info.plist") << *c.info->toXmlPlist();
        EXPECT_EQ(sdkVersion(), c.version);
    }
}

}  // namespace
