/*
 * Builds the installed-application setup for the database-operation tests. `install` writes each
 * application's Info.plist, and one per extension under PlugIns, as binary plists through the
 * plistutil command, in a folder named by the identifier under the sandbox's applications folder.
 * `record` and `tmApp` build the model objects that tests pass to the code under test. `AppsTest`
 * sets the framework's app group and starts a log capture under root()/xlog at setup. At teardown
 * it first waits for background work and only then drops the capture and the base fixture, so work
 * that finishes late still runs against them.
 */
#pragma once

// Fixture of the installed-application tests: a device folder of installed
// applications whose Info.plist files the outside tool plistutil writes, the
// framework's app group, the system version, and the log read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Device.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "veskit/QZSandboxSDK.h"

namespace apps {

namespace fs = std::filesystem;

// Escapes only '<' and '&', which is enough for text inside plist elements; the values never go
// into attributes. For example, "a<b&c" becomes "a&lt;b&amp;c".
inline std::string xmlText(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
    return out;
}

// Writes `xml` as a binary plist at `target` through plistutil.
inline void writeWithPlistutil(const fs::path& target, const std::string& xml) {
    // Creates the parent folders first, because both the temporary XML and the plist are written
    // inside them.
    fs::create_directories(target.parent_path());
    // The XML goes to a sibling file with ".xml" appended. It is removed only after plistutil
    // succeeds, because a failed ASSERT returns before the removal.
    const fs::path source = target.string() + ".xml";
    std::ofstream(source) << xml;
    // Runs through the shell with single-quoted paths; on a nonzero status the command's output is
    // shown in the failure.
    auto [status, out] = test::runCommand("plistutil -i '" + source.string() + "' -o '" + target.string() + "' -f bin");
    ASSERT_EQ(status, 0) << out;
    fs::remove(source);
}

// A single URL type holds all the schemes, so an empty list yields an empty schemes array. The
// display name is "App " followed by the identifier.
inline std::string infoXml(const std::string& id, const std::string& version, const std::vector<std::string>& schemes) {
    std::string list;
    for (const auto& s : schemes) list += "<string>" + xmlText(s) + "</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" + xmlText(id) + "</string>"
           "<key>CFBundleShortVersionString</key><string>" + xmlText(version) + "</string>"
           "<key>CFBundleDisplayName</key><string>App " + xmlText(id) + "</string>"
           "<key>CFBundleURLTypes</key><array><dict><key>CFBundleURLSchemes</key><array>" + list +
           "</array></dict></array></dict></plist>";
}

class AppsTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        log_ = std::make_unique<test::LogCapture>(root() / "xlog");
        veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.apps");
    }
    void TearDown() override {
        // Drains background work while the log capture and the base fixture still exist, and
        // reports a failure if the work cannot be drained.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        log_.reset();
        LumenhallTest::TearDown();
    }
    QZDatabaseOperation& op() { return QZDatabaseOperation::sharedInstance(); }
    void setSystem(const std::string& version) { ui::Device::current().setSystemVersion(version); }
    std::string logText() const { return log_->text(); }

    // An installed application: its folder with an Info.plist and, for each
    // extension identifier, a plug-in.
    void install(const std::string& id, const std::string& version, const std::vector<std::string>& schemes = {},
                 const std::vector<std::string>& extensions = {}) {
        // One folder per identifier, so installing the same identifier again writes over its
        // plist.
        const fs::path folder = foundation::sandbox::applications() / id;
        writeWithPlistutil(folder / "Info.plist", infoXml(id, version, schemes));
        // Each extension gets PlugIns/<extension>.appex/Info.plist with the host's version and no
        // schemes.
        for (const auto& extension : extensions)
            writeWithPlistutil(folder / "PlugIns" / (extension + ".appex") / "Info.plist", infoXml(extension, version, {}));
    }

    std::unique_ptr<test::LogCapture> log_;
};

// versionCode always equals versionName. appSort defaults to "1"; tests pass "0" for the records
// they count as native.
inline std::shared_ptr<QZModelAppCommonInfo> record(const std::string& pkg, const std::string& versionName,
                                                    const std::string& appSort = "1") {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->versionName = versionName;
    r->versionCode = versionName;
    r->appSort = appSort;
    return r;
}

// The engine version goes into qzeVersion and the schemes into shemeArray; the result is handed
// out as const.
inline std::shared_ptr<const QZTmApp> tmApp(const std::string& id, const std::string& version, const std::string& engine,
                                            std::vector<std::string> schemes = {}) {
    auto app = std::make_shared<QZTmApp>();
    app->bundleIdentifier = id;
    app->shortVersionString = version;
    app->qzeVersion = engine;
    app->shemeArray = std::move(schemes);
    return app;
}

}  // namespace apps
