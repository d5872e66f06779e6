#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using sys::Workspace;

Value info(const std::string& id, const std::string& version, std::vector<Value> schemes = {}) {
    return Value::dict({{"CFBundleIdentifier", id},
                        {"CFBundleShortVersionString", version},
                        {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value(std::move(schemes))}})})}});
}

// Every question a pass may ask of the device, answered as one text per question.
std::vector<std::string> answers(const std::vector<std::string>& ids, const std::vector<std::string>& urls) {
    auto& workspace = Workspace::defaultWorkspace();
    std::vector<std::string> out;
    auto line = [&](const std::string& what, const std::vector<sys::ApplicationProxy>& apps) {
        std::string text = what + ":";
        for (const auto& app : apps)
            text += " " + app.bundleIdentifier.value_or("?") + "@" + app.shortVersionString.value_or("-");
        out.push_back(text);
    };
    line("all", workspace.allApplications());
    line("installing", workspace.placeholderApplications());
    std::string plugIns = "plug-ins:";
    for (const auto& plugIn : workspace.installedPlugins())
        plugIns += " " + plugIn.bundleIdentifier + "<" + plugIn.containingBundle->bundleIdentifier.value_or("?");
    out.push_back(plugIns);
    for (const auto& id : ids) {
        const auto proxy = workspace.applicationProxyForIdentifier(id);
        out.push_back(id + ": proxy " + (proxy ? proxy->shortVersionString.value_or("-") : "none") + ", installed " +
                      std::to_string(workspace.applicationIsInstalled(id)) + ", container " +
                      std::to_string(workspace.containerWithIdentifier(id).has_value()));
    }
    for (const auto& url : urls) out.push_back(url + " opens " + std::to_string(ui::Application::shared().canOpenURL(url)));
    return out;
}

class WorkspaceLookTest : public test::LumenhallTest {
protected:
    Workspace& workspace() { return Workspace::defaultWorkspace(); }
    // An application written behind the workspace's back, as another installer would.
    void writeBehind(const std::string& id, const std::string& scheme) {
        const auto plist = info(id, "9.9", {Value(scheme)}).toXmlPlist();
        ASSERT_TRUE(plist);
        ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / id / "Info.plist", *plist));
    }
    bool opens(const std::string& url) { return ui::Application::shared().canOpenURL(url); }
};

TEST_F(WorkspaceLookTest, InsideAScopeEveryQuestionIsAnsweredAsOutside) {
    ASSERT_TRUE(workspace().installApplication(info("com.mail", "2.0#qze1", {Value("MailTo"), Value("mail")}),
                                               {Value::dict({{"CFBundleIdentifier", "com.mail.qzex"}}),
                                                Value::dict({{"CFBundleIdentifier", "com.mail.share"}})}));
    ASSERT_TRUE(workspace().installApplication(info("com.docs", "1.1", {Value("docs")})));
    ASSERT_TRUE(workspace().beginInstallingApplication(info("com.next", "3.0", {Value("next")})));
    ASSERT_TRUE(workspace().beginInstallingApplication(info("com.docs", "1.2", {Value("docs2")})));  // an update under way
    fs::create_directories(foundation::sandbox::applications() / "com.bare");                       // a container, no bundle
    ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / "com.bad" / "Info.plist", "no plist"));
    writeBehind("com.other", "other");

    const std::vector<std::string> ids{"com.mail", "com.docs", "com.next", "com.bare", "com.bad", "com.other",
                                       "com.missing", "..", ""};
    const std::vector<std::string> urls{"mailto:a@b", "MAIL://x", "docs://", "docs2://", "next://", "other://",
                                        "nobody://", "bad url", ""};
    const auto outside = answers(ids, urls);
    ASSERT_NE(outside[0].find("com.mail"), std::string::npos);
    {
        const Workspace::LookScope look;
        EXPECT_EQ(answers(ids, urls), outside);
        EXPECT_EQ(answers(ids, urls), outside);  // asked again from the same look
        const Workspace::LookScope inner;
        EXPECT_EQ(answers(ids, urls), outside);
    }
    EXPECT_EQ(answers(ids, urls), outside);
}

TEST_F(WorkspaceLookTest, AScopeLooksOnceAndItsOwnWritesLookAgain) {
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0", {Value("a")})));
    {
        const Workspace::LookScope look;
        EXPECT_TRUE(opens("a://"));
        EXPECT_FALSE(opens("late://"));
        // Written behind the workspace's back: this pass keeps the look it took,
        // also in a nested scope and after it, while another thread looks afresh.
        writeBehind("com.late", "late");
        EXPECT_FALSE(opens("late://"));
        EXPECT_FALSE(workspace().applicationIsInstalled("com.late"));
        {
            const Workspace::LookScope inner;
            EXPECT_FALSE(opens("late://"));
        }
        EXPECT_FALSE(workspace().containerWithIdentifier("com.late"));
        bool elsewhere = false;
        std::thread([&] { elsewhere = opens("late://"); }).join();
        EXPECT_TRUE(elsewhere);

        // Every write through the workspace takes the pass to the device as it is now.
        ASSERT_TRUE(workspace().installApplication(info("com.b", "1.0", {Value("b")})));
        EXPECT_TRUE(opens("b://"));
        EXPECT_TRUE(opens("late://"));
        ASSERT_TRUE(workspace().uninstallApplication("com.a"));
        EXPECT_FALSE(opens("a://"));
        EXPECT_FALSE(workspace().applicationProxyForIdentifier("com.a"));
        ASSERT_TRUE(workspace().beginInstallingApplication(info("com.b", "2.0", {Value("b")})));
        EXPECT_FALSE(opens("b://"));
        EXPECT_EQ(workspace().placeholderApplications().size(), 1u);
        ASSERT_TRUE(workspace().finishInstallingApplication("com.b"));
        EXPECT_TRUE(opens("b://"));
        EXPECT_EQ(workspace().applicationProxyForIdentifier("com.b")->shortVersionString, "2.0");
        EXPECT_TRUE(workspace().placeholderApplications().empty());
        // A scheme two applications declare opens until the last of them goes.
        ASSERT_TRUE(workspace().installApplication(info("com.c", "1.0", {Value("B")})));
        EXPECT_TRUE(opens("b://"));
        ASSERT_TRUE(workspace().uninstallApplication("com.b"));
        EXPECT_TRUE(opens("b://"));
        ASSERT_TRUE(workspace().uninstallApplication("com.c"));
        EXPECT_FALSE(opens("b://"));
        // A write on another thread ends this thread's look too.
        std::thread([&] { ASSERT_TRUE(workspace().uninstallApplication("com.late")); }).join();
        EXPECT_FALSE(opens("late://"));
    }
    writeBehind("com.after", "after");
    EXPECT_TRUE(opens("after://"));  // outside a scope every question reads the disk
}

TEST_F(WorkspaceLookTest, FiveThousandApplicationsAndASchemeDeclaredByAThousand) {
    // Written as an installer leaves them, one plain file each (quicker than 5,000 installs).
    for (int i = 0; i < 5000; ++i) {
        const std::string id = "com.corp.app" + std::to_string(i);
        std::vector<Value> schemes{Value("own" + std::to_string(i))};
        if (i % 5 == 0) schemes.push_back(Value(i % 10 == 0 ? "Shared" : "shared"));
        const fs::path folder = foundation::sandbox::applications() / id;
        fs::create_directories(folder / "PlugIns" / (id + ".qzex.appex"));
        std::ofstream(folder / "Info.plist") << *info(id, "1." + std::to_string(i % 10), std::move(schemes)).toXmlPlist();
        std::ofstream(folder / "PlugIns" / (id + ".qzex.appex") / "Info.plist")
            << *Value::dict({{"CFBundleIdentifier", id + ".qzex"}}).toXmlPlist();
    }
    const Workspace::LookScope look;
    EXPECT_EQ(workspace().allApplications().size(), 5000u);
    EXPECT_EQ(workspace().installedPlugins().size(), 5000u);
    EXPECT_EQ(workspace().publicURLSchemes().size(), 5002u);  // each own scheme, "Shared" and "shared"
    std::size_t opening = 0;
    for (int i = 0; i < 5000; ++i) {
        opening += opens("own" + std::to_string(i) + "://") && opens("SHARED://");
        if (i % 100 == 7) {
            EXPECT_EQ(workspace().applicationProxyForIdentifier("com.corp.app" + std::to_string(i))->shortVersionString,
                      "1.7");
        }
    }
    EXPECT_EQ(opening, 5000u);
    EXPECT_FALSE(opens("own5000://"));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.corp.app5000"));
}

}  // namespace
