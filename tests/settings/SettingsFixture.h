#pragma once
// The fixture of the settings screen tests: the factory's classes, a bundle
// copied from the source tree whose "InfoPlist" tables hold a distinct display
// name per language, an app group for the framework, and helpers that show a
// screen pushed on a navigation stack over a plain root.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/IOC/IOCInstanceLoader.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace settingstest {

namespace fs = std::filesystem;

constexpr const char* kGroup = "group.com.tavrix.settings";

class SettingsTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        const fs::path source = fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources";
        fs::copy(source, bundle_.path(), fs::copy_options::recursive);
        const struct { const char* folder; const char* name; } names[] = {
            {"en.lproj", "Lumenhall EN"}, {"zh-Hans.lproj", "Lumenhall 简"}, {"zh-Hant.lproj", "Lumenhall 繁"}};
        for (const auto& n : names)
            std::ofstream(bundle_.path() / n.folder / "InfoPlist.strings") << "\"CFBundleDisplayName\" = \"" << n.name
                                                                         << "\";\n";
        foundation::bundle::setMainBundlePath(bundle_.path());
        ioc::registerClasses();
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
    void TearDown() override {
        window_.reset();
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        LumenhallTest::TearDown();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // A new screen of the registered class, pushed over a plain root in a new key window.
    template <class T>
    std::shared_ptr<T> push(const std::string& className) {
        auto screen = std::dynamic_pointer_cast<T>(ui::ClassRegistry::shared().create(className));
        EXPECT_TRUE(screen) << className;
        if (!screen) return nullptr;
        root_ = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root_);
        window_ = test::uitest::showInWindow(navigation_);
        navigation_->pushViewController(screen, false);
        test::uitest::settle();
        window_->layoutIfNeeded();
        return screen;
    }

    // The framework's record of the portal's name, read by the peer tool plistutil.
    std::string managerAppNameXml() const {
        const fs::path file = foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / "common" / "policy" /
                              "managerAppName.plist";
        auto [status, xml] = test::runCommand("plistutil -f xml -i '" + file.string() + "' -o -");
        return status == 0 ? xml : std::string();
    }

    test::TempDir bundle_{"settings-bundle"};
    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<ui::NavigationController> navigation_;
    std::shared_ptr<ui::Window> window_;
};

}  // namespace settingstest
