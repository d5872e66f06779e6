// The two jailbreak probes on a test root: environment, marker files, URL
// scheme and the relative applications folder.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "tests/support/LumenhallTest.h"
#include "utility/jailBreak/CheckoutJailBreak.h"

namespace {

namespace fs = std::filesystem;

class JailBreakTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        ::unsetenv("DYLD_INSERT_LIBRARIES");
        auto config = CheckoutJailBreak::configuration();
        config.root = root() / "device";
        config.workingDirectory = root() / "cwd";
        fs::create_directories(config.root);
        fs::create_directories(config.workingDirectory);
        CheckoutJailBreak::setConfiguration(config);
    }
    void TearDown() override {
        ::unsetenv("DYLD_INSERT_LIBRARIES");
        LumenhallTest::TearDown();
    }
    void touch(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
    bool second() { return QZDatabaseOperation::sharedInstance().judgeTheMobilePhoneisOrNotPrisonBreak(); }
};

TEST_F(JailBreakTest, CleanDeviceAnswersNoInBothProbes) {
    EXPECT_FALSE(CheckoutJailBreak::jailbroken());
    EXPECT_FALSE(second());
    // The scheme was asked of the application object.
    ASSERT_FALSE(ui::Application::shared().canOpenQueries().empty());
    EXPECT_EQ(ui::Application::shared().canOpenQueries().back(), "cydia://");
}

TEST_F(JailBreakTest, EmptyEnvironmentValueCountsForBoth) {
    ::setenv("DYLD_INSERT_LIBRARIES", "", 1);
    EXPECT_TRUE(CheckoutJailBreak::isJailBreak());
    EXPECT_TRUE(CheckoutJailBreak::jailbroken());
    EXPECT_TRUE(second());
    // Stopped at the first answer: the scheme was never asked.
    EXPECT_TRUE(ui::Application::shared().canOpenQueries().empty());
}

TEST_F(JailBreakTest, EachMarkerFileAloneIsEnoughForTheFirstProbeOnly) {
    for (const auto& file : CheckoutJailBreak::configuration().files) {
        const auto path = CheckoutJailBreak::resolve(CheckoutJailBreak::configuration(), file);
        EXPECT_TRUE(path.string().starts_with((root() / "device").string())) << path;
        touch(path);
        EXPECT_TRUE(CheckoutJailBreak::isJailBreakDylib()) << file;
        EXPECT_TRUE(CheckoutJailBreak::jailbroken()) << file;
        EXPECT_FALSE(second()) << file;
        fs::remove_all(root() / "device");
        EXPECT_FALSE(CheckoutJailBreak::isJailBreakDylib()) << file;
    }
}

TEST_F(JailBreakTest, OpenableSchemeCountsForTheFirstProbeOnly) {
    ui::Application::shared().setCanOpenScheme("cydia");
    EXPECT_FALSE(CheckoutJailBreak::isJailBreakDylib());
    EXPECT_TRUE(CheckoutJailBreak::jailbroken());
    EXPECT_FALSE(second());
}

TEST_F(JailBreakTest, RelativeApplicationsFolderCountsForTheSecondProbeOnly) {
    fs::create_directories(root() / "cwd" / "User" / "Applications" / "Some.app");
    EXPECT_TRUE(second());
    EXPECT_FALSE(CheckoutJailBreak::jailbroken());
    // Not looked for below the device root.
    fs::remove_all(root() / "cwd" / "User");
    fs::create_directories(root() / "device" / "User" / "Applications");
    EXPECT_FALSE(second());
}

// Without a test root the probes look at the sandbox's device folder, never at
// the host's "/" (where "/bin/bash" and the like are found on any Linux host)
// or the host process's current folder.
class DeviceFolderJailBreakTest : public JailBreakTest {
protected:
    void SetUp() override {
        JailBreakTest::SetUp();
        CheckoutJailBreak::setConfiguration({});
    }
    fs::path device() { return root() / "Device"; }
};

TEST_F(DeviceFolderJailBreakTest, FreshDeviceFolderAnswersNoWhateverTheHostHolds) {
    EXPECT_EQ(foundation::sandbox::device(), device());
    EXPECT_FALSE(CheckoutJailBreak::isJailBreakDylib());
    EXPECT_FALSE(CheckoutJailBreak::jailbroken());
    EXPECT_FALSE(second());
    // Even when the host process runs where the second probe's folder exists.
    const auto before = fs::current_path();
    fs::create_directories(root() / "host" / "User" / "Applications");
    fs::current_path(root() / "host");
    const bool answer = second();
    fs::current_path(before);
    EXPECT_FALSE(answer);
}

TEST_F(DeviceFolderJailBreakTest, OneProbePathUnderTheDeviceFolderAnswersYes) {
    for (const auto& file : CheckoutJailBreak::configuration().files) {
        touch(device() / fs::path(file).relative_path());
        EXPECT_TRUE(CheckoutJailBreak::isJailBreakDylib()) << file;
        EXPECT_TRUE(CheckoutJailBreak::jailbroken()) << file;
        fs::remove_all(device());
        EXPECT_FALSE(CheckoutJailBreak::jailbroken()) << file;
    }
    // The second probe's relative folder, from the device's "/".
    fs::create_directories(device() / "User" / "Applications" / "Some.app");
    EXPECT_TRUE(second());
}

}  // namespace
