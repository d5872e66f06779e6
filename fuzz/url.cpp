// URLs that other applications open: the first byte picks the caller (none,
// the managed application "com.demo.mail", an unmanaged one) and the entry
// (the options form or the source-application form); the rest is the URL.
// Nothing may crash, and nothing may be written outside the device folder.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "AppDelegate.h"
#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Value.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/Workspace.h"
#include "platform/ui/ApplicationMain.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/veskithandle/QZVeskitHandle.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

using foundation::Value;

std::shared_ptr<AppDelegate> delegate;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s\n", what.c_str());
    std::abort();
}

// A managed application with the URL scheme "demomail": installed, with its
// record in the shared container written by the framework's own writer.
void installManagedApp() {
    auto group = QZAppGroupUtil::appGroupIdentifier();
    if (!group) fail("no app group");
    veskit::QZSandboxSDK::setAppGroupIdentifier(*group);
    auto schemes = Value::array({Value("demomail")});
    if (!sys::Workspace::defaultWorkspace().installApplication(Value::dict(
            {{"CFBundleIdentifier", "com.demo.mail"},
             {"CFBundleShortVersionString", "1.0#qze2.1"},
             {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", schemes}})})}})))
        fail("the managed application did not install");
    const auto info = foundation::sandbox::appGroupContainer(*group) / "group" / "info";
    std::filesystem::create_directories(info);
    const auto record = Value::dict({{"CFBundleIdentifier", "com.demo.mail"},
                                     {"CFBundleShortVersionString", "1.0#qze2.1"},
                                     {"CFBundleDisplayName", "Mail"},
                                     {"CFBundleURLSchemes", schemes}});
    const std::string command = std::string("'") + FUZZ_RECORD_WRITER + "' '" + (info / "com.demo.mail.xml").string() +
                                "' dictionary '" + *record.toJson() + "'";
    if (std::system(command.c_str()) != 0) fail("the record writer failed: " + command);
    if (veskit::QZAppUtil::getAppList().size() != 1) fail("the managed application is not listed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::setUpDevice(true);
    // Requests the URLs start go to a closed port on loopback.
    QZLocalPersistenceUtil::setObject(Value("https://127.0.0.1:9"), QZSettingsKey::IPTextField);
    installManagedApp();
    (void)QZVeskitHandle::shareInstance();
    delegate = std::make_shared<AppDelegate>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& device = fuzz::setUpDevice(true);
    const int caller = data[0] % 3;
    const bool optionsForm = (data[0] & 4) == 0;
    const std::string url(fuzz::text(data + 1, size - 1));
    std::optional<std::string> source;
    if (caller == 1) source = "com.demo.mail";
    if (caller == 2) source = "com.other.app";
    if (optionsForm) {
        Value::Dictionary options;
        if (source) options[ui::kOpenURLOptionsSourceApplicationKey] = Value(*source);
        (void)delegate->openURL(url, Value(options));
    } else {
        (void)delegate->openURLSourceApplication(url, source, Value());
    }
    fuzz::settle();
    fuzz::checkNothingOutside(device);
    return 0;
}
