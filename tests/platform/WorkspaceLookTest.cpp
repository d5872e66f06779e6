/*
 * Tests how the workspace reuses what it reads from the sandbox applications folder. A
 * Workspace::LookScope makes the current thread keep one reading. Any write through the workspace,
 * from any thread, makes that thread read again. Outside a scope, the next question sees changes
 * made on disk behind the workspace's back. The helpers build Info.plist dictionaries, render
 * every lookup as comparable text lines, and count log lines that show a re-read of the
 * deliberately unparsable com.bad entry. PermissionsChecked removes root's file-permission
 * override on one thread so that an unreadable application folder can be exercised.
 */
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using sys::Workspace;

// Builds a minimal Info.plist with identifier, short version and one URL type holding `schemes`;
// with no schemes it still has a CFBundleURLTypes entry, holding an empty scheme array.
Value info(const std::string& id, const std::string& version, std::vector<Value> schemes = {}) {
    return Value::dict({{"CFBundleIdentifier", id},
                        {"CFBundleShortVersionString", version},
                        {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value(std::move(schemes))}})})}});
}

// Every question a pass may ask of the device, answered as one text per question.
std::vector<std::string> answers(const std::vector<std::string>& ids, const std::vector<std::string>& urls) {
    auto& workspace = Workspace::defaultWorkspace();
    std::vector<std::string> out;
    // Each line is a label followed by " id@version" per application, with "?" for a missing
    // identifier and "-" for a missing version, so two passes compare equal only if they list the
    // same applications in the same order with the same versions.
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
        // The bools are rendered by std::to_string as "0" or "1", so a line reads like "id: proxy
        // 1.0, installed 1, container 1", or "proxy none" when there is no proxy.
        out.push_back(id + ": proxy " + (proxy ? proxy->shortVersionString.value_or("-") : "none") + ", installed " +
                      std::to_string(workspace.applicationIsInstalled(id)) + ", container " +
                      std::to_string(workspace.containerWithIdentifier(id).has_value()));
    }
    // URL questions go through the shared application; in these tests their answers follow the URL
    // schemes of the installed applications.
    for (const auto& url : urls) out.push_back(url + " opens " + std::to_string(ui::Application::shared().canOpenURL(url)));
    return out;
}

// How many times `part` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes after the whole match, so overlapping matches are not counted: "aaa"
    // contains "aa" once.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

std::string ids(const std::vector<sys::ApplicationProxy>& apps) {
    std::string out;
    for (const auto& app : apps)
        out += (out.empty() ? "" : " ") + app.bundleIdentifier.value_or("?") + "@" +
               app.shortVersionString.value_or("-");
    return out;
}

// Creates any missing bundle folders first, so that the change cases can add a new bundle without
// going through writeFileAtomic or the workspace.
void writePlist(const fs::path& file, const Value& plist) {
    const fs::path folder = file.parent_path();
    fs::create_directories(folder);
    std::ofstream(file) << *plist.toXmlPlist();  // rewritten in place, not replaced
}

// While it lives, this thread's file access is checked as any user's: root
// leaves the override of file permissions aside (the rest of the process keeps it).
class PermissionsChecked {
public:
    // A non-root user already has every file access checked, so nothing is dropped; for root, a
    // failed capget leaves dropped_ false and checked() reports false.
    PermissionsChecked() {
        if (::geteuid() != 0) return;
        if (::syscall(SYS_capget, &header_, kept_) != 0) return;
        // Both capability bits are below 32, so they live in the first data word. Only the
        // effective set is cleared; the permitted set keeps them, which lets the destructor raise
        // them again.
        __user_cap_data_struct dropped[2] = {kept_[0], kept_[1]};
        dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // capset with pid 0 in the header applies to the calling thread only, which is why the
        // rest of the process keeps the override.
        dropped_ = ::syscall(SYS_capset, &header_, dropped) == 0;
    }
    ~PermissionsChecked() {
        // Puts back exactly the sets read by capget, and only when the drop had succeeded.
        if (dropped_) (void)::syscall(SYS_capset, &header_, kept_);
    }
    PermissionsChecked(const PermissionsChecked&) = delete;
    PermissionsChecked& operator=(const PermissionsChecked&) = delete;
    // True when this thread's file access is checked: the user is not root, or root with the
    // override dropped.
    bool checked() const { return ::geteuid() != 0 || dropped_; }

private:
    // Version 3 of the interface carries 64 capability bits in two data structs; pid 0 names the
    // calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    // Filled by capget in the constructor and reused unchanged for the restore.
    __user_cap_data_struct kept_[2]{};
    bool dropped_ = false;
};

// Log lines saying that com.bad's Info.plist was read.
std::size_t badReads(const test::LogCapture& log) { return occurrences(log.text(), "Info.plist is no dictionary in com.bad"); }

class WorkspaceLookTest : public test::LumenhallTest {
protected:
    Workspace& workspace() { return Workspace::defaultWorkspace(); }
    fs::path apps() { return foundation::sandbox::applications(); }
    // An application written behind the workspace's back, as another installer would.
    void writeBehind(const std::string& id, const std::string& scheme) {
        // The version is always "9.9" and the only scheme is the one given. The file goes straight
        // to disk with writeFileAtomic, so the workspace is not told of it. ASSERT_TRUE in this
        // void helper returns from the helper, not from the test.
        const auto plist = info(id, "9.9", {Value(scheme)}).toXmlPlist();
        ASSERT_TRUE(plist);
        ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::applications() / id / "Info.plist", *plist));
    }
    bool opens(const std::string& url) { return ui::Application::shared().canOpenURL(url); }
};

// Builds a mixed state and checks that a scope, a repeated question inside it, a nested scope and
// the time after both all give the same text as without a scope. The state holds an application
// with plug-ins, a pending install, an update under way, a bare container, an unparsable plist and
// an application written behind. The identifiers ".." and "" and the URLs "bad url" and "" cover
// refused input.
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
    // Keeps the comparison from passing vacuously: the "all:" line must actually list com.mail.
    ASSERT_NE(outside[0].find("com.mail"), std::string::npos);
    {
        const Workspace::LookScope look;
        EXPECT_EQ(answers(ids, urls), outside);
        EXPECT_EQ(answers(ids, urls), outside);  // asked again from the same look
        // Opened while the outer scope is still alive, so scopes nest on the same thread.
        const Workspace::LookScope inner;
        EXPECT_EQ(answers(ids, urls), outside);
    }
    // After both scopes end, answers are read from the disk again and must still match.
    EXPECT_EQ(answers(ids, urls), outside);
}

// Checks that a scope keeps the reading it took until a write through the workspace ends it.
TEST_F(WorkspaceLookTest, AScopeLooksOnceAndItsOwnWritesLookAgain) {
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0", {Value("a")})));
    {
        const Workspace::LookScope look;
        EXPECT_TRUE(opens("a://"));
        EXPECT_FALSE(opens("late://"));
        // Written behind the workspace's back: this pass keeps the look it took,
        // also in a nested scope and after it, while another thread looks afresh.
        writeBehind("com.late", "late");
        // The reading taken at the first opens() call is kept, so com.late stays unknown to this
        // thread even though it is on disk.
        EXPECT_FALSE(opens("late://"));
        EXPECT_FALSE(workspace().applicationIsInstalled("com.late"));
        {
            const Workspace::LookScope inner;
            EXPECT_FALSE(opens("late://"));
        }
        EXPECT_FALSE(workspace().containerWithIdentifier("com.late"));
        bool elsewhere = false;
        // The other thread has no scope of its own, so it reads the disk and sees com.late.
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

// Builds 5,000 bundles, each with its own scheme "own<i>" and one plug-in. Every fifth index also
// declares a shared scheme, "Shared" when i % 10 == 0 and "shared" otherwise, giving 500 of each
// and 1,000 in all.
TEST_F(WorkspaceLookTest, FiveThousandApplicationsAndASchemeDeclaredByAThousand) {
    // Written as an installer leaves them, one plain file each (quicker than 5,000 installs).
    for (int i = 0; i < 5000; ++i) {
        const std::string id = "com.corp.app" + std::to_string(i);
        std::vector<Value> schemes{Value("own" + std::to_string(i))};
        if (i % 5 == 0) schemes.push_back(Value(i % 10 == 0 ? "Shared" : "shared"));
        const fs::path folder = foundation::sandbox::applications() / id;
        // Creating the plug-in folder also creates the application folder, so both Info.plist
        // files can be opened.
        fs::create_directories(folder / "PlugIns" / (id + ".qzex.appex"));
        std::ofstream(folder / "Info.plist") << *info(id, "1." + std::to_string(i % 10), std::move(schemes)).toXmlPlist();
        std::ofstream(folder / "PlugIns" / (id + ".qzex.appex") / "Info.plist")
            << *Value::dict({{"CFBundleIdentifier", id + ".qzex"}}).toXmlPlist();
    }
    const Workspace::LookScope look;
    EXPECT_EQ(workspace().allApplications().size(), 5000u);
    EXPECT_EQ(workspace().installedPlugins().size(), 5000u);
    // 5,000 own schemes plus "Shared" and "shared" gives 5,002. The list keeps the two spellings
    // apart while collapsing the 500 repeats of each, even though opening ignores case.
    EXPECT_EQ(workspace().publicURLSchemes().size(), 5002u);  // each own scheme, "Shared" and "shared"
    std::size_t opening = 0;
    for (int i = 0; i < 5000; ++i) {
        opening += opens("own" + std::to_string(i) + "://") && opens("SHARED://");
        // Picks i = 7, 107, …, 4907; each has i % 10 == 7, so the expected version is "1.7".
        if (i % 100 == 7) {
            EXPECT_EQ(workspace().applicationProxyForIdentifier("com.corp.app" + std::to_string(i))->shortVersionString,
                      "1.7");
        }
    }
    EXPECT_EQ(opening, 5000u);
    // Indices run from 0 to 4999, so nothing declares own5000 or has that identifier.
    EXPECT_FALSE(opens("own5000://"));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.corp.app5000"));
}

// The log capture counts re-reads of the folder through com.bad's unparsable plist, which is
// logged on each read.
TEST_F(WorkspaceLookTest, AKeptLookAnswersAgainWithoutReadingUntilAWriteThroughTheWorkspace) {
    const test::LogCapture log(root() / "xlog");
    ASSERT_TRUE(workspace().installApplication(info("com.a", "1.0", {Value("a")})));
    ASSERT_TRUE(foundation::files::writeFileAtomic(apps() / "com.bad" / "Info.plist", "no plist"));
    const auto first = ids(workspace().allApplications());
    EXPECT_EQ(first, "com.a@1.0");
    // The first listing reads the folder and logs com.bad once.
    EXPECT_EQ(badReads(log), 1u);
    // Asked again outside a scope, in scopes one after another and on another thread.
    EXPECT_EQ(ids(workspace().allApplications()), first);
    EXPECT_TRUE(opens("a://"));
    // Two scopes one after another, each reusing the reading kept since the first listing.
    for (int pass = 0; pass < 2; ++pass) {
        const Workspace::LookScope look;
        EXPECT_EQ(ids(workspace().allApplications()), first);
        EXPECT_FALSE(workspace().applicationIsInstalled("com.bad"));
    }
    std::thread([&] { EXPECT_EQ(ids(workspace().allApplications()), first); }).join();
    // Still one: none of the questions above read the folder again.
    EXPECT_EQ(badReads(log), 1u);

    // A write through the workspace discards the kept reading. The next listing reads again and
    // logs com.bad a second time, and the listing after it reuses that reading, so the count is 2.
    ASSERT_TRUE(workspace().installApplication(info("com.b", "1.0")));
    EXPECT_EQ(ids(workspace().allApplications()), "com.a@1.0 com.b@1.0");
    EXPECT_EQ(ids(workspace().allApplications()), "com.a@1.0 com.b@1.0");
    EXPECT_EQ(badReads(log), 2u);
}

TEST_F(WorkspaceLookTest, EveryChangeBehindTheWorkspaceIsSeenByTheNextQuestion) {
    auto& ws = workspace();
    auto version = [&] {
        const auto proxy = ws.applicationProxyForIdentifier("com.a");
        return proxy ? proxy->shortVersionString.value_or("-") : "none";
    };
    auto plugIns = [&] {
        std::string out;
        for (const auto& plugIn : ws.installedPlugins()) out += plugIn.bundleIdentifier + " ";
        return out;
    };
    auto bState = [&] {
        return std::to_string(opens("b://")) + std::to_string(ws.applicationIsInstalled("com.b")) +
               std::to_string(ws.containerWithIdentifier("com.b").has_value());
    };
    auto all = [&] { return ids(ws.allApplications()); };
    auto installing = [&] {
        return ids(ws.placeholderApplications()) + " / " + std::to_string(ws.applicationIsInstalled("com.c"));
    };
    auto usage = [&] {
        // The threshold is 100,000 bytes. The setup leaves one byte in notes.txt, and the growth
        // case appends 100,000 more, for 100,001.
        return ws.applicationProxyForIdentifier("com.a")->staticDiskUsage < 100000 ? "under 100 kB" : "over 100 kB";
    };
    const Value moreInfo = Value::dict({{"CFBundleIdentifier", "com.a.more"}});
    // Each case pairs a change made on disk (`make`) with a question (`ask`) and its expected
    // answers before and after the change.
    struct Case {
        const char* change;
        std::function<void(const fs::path& apps)> make;
        std::function<std::string()> ask;
        std::string before, after;
    };
    const std::vector<Case> cases{
        {"a new application folder",
         [](const fs::path& a) { writePlist(a / "com.new" / "Info.plist", info("com.new", "1.0")); }, all,
         "com.a@1.0 com.b@1.0", "com.a@1.0 com.b@1.0 com.new@1.0"},
        {"an application folder moved in",
         [](const fs::path& a) {
             // The bundle is written next to the applications folder and then renamed in, so it
             // appears by a folder move rather than by files created inside the watched folder.
             writePlist(a.parent_path() / "com.moved" / "Info.plist", info("com.moved", "1.0"));
             // Both paths share a parent, so rename moves the folder without copying.
             fs::rename(a.parent_path() / "com.moved", a / "com.moved");
         },
         all, "com.a@1.0 com.b@1.0", "com.a@1.0 com.b@1.0 com.moved@1.0"},
        {"an Info.plist replaced atomically",
         [](const fs::path& a) {
             const auto plist = info("com.a", "2.0").toXmlPlist();
             // writeFileAtomic replaces the file rather than rewriting it, which differs from the
             // in-place case that follows.
             ASSERT_TRUE(foundation::files::writeFileAtomic(a / "com.a" / "Info.plist", *plist));
         },
         version, "1.0", "2.0"},
        {"an Info.plist rewritten in place",
         [](const fs::path& a) { writePlist(a / "com.a" / "Info.plist", info("com.a", "3.0")); }, version, "1.0", "3.0"},
        {"a plug-in folder added",
         [&](const fs::path& a) { writePlist(a / "com.a" / "PlugIns" / "com.a.more.appex" / "Info.plist", moreInfo); },
         plugIns, "com.a.ext ", "com.a.ext com.a.more "},
        {"a plug-in's Info.plist spoiled in place",
         [](const fs::path& a) { std::ofstream(a / "com.a" / "PlugIns" / "com.a.ext.appex" / "Info.plist") << "no plist"; },
         plugIns, "com.a.ext ", ""},
        {"an application folder removed", [](const fs::path& a) { fs::remove_all(a / "com.b"); }, bState, "111", "000"},
        {"an installation begun",
         [](const fs::path& a) { writePlist(a / "com.b" / ".installing" / "Info.plist", info("com.b", "2.0")); },
         installing, "com.c@1.0 / 0", "com.b@2.0 com.c@1.0 / 0"},
        {"an installing bundle rewritten in place",
         [](const fs::path& a) { writePlist(a / "com.c" / ".installing" / "Info.plist", info("com.c", "1.1")); },
         installing, "com.c@1.0 / 0", "com.c@1.1 / 0"},
        {"an installation ended by hand",
         [](const fs::path& a) {
             // Moving the installing plist up and removing .installing turns com.c from a
             // placeholder into an installed application, so the answer becomes " / 1".
             fs::rename(a / "com.c" / ".installing" / "Info.plist", a / "com.c" / "Info.plist");
             fs::remove_all(a / "com.c" / ".installing");
         },
         installing, "com.c@1.0 / 0", " / 1"},
        {"a file grown deep in a data container",
         [](const fs::path& a) {
             // Append mode keeps the setup's one byte, and the file sits two folders deep in
             // Documents, so usage must count nested folders.
             std::ofstream(a / "com.a" / "Documents" / "deep" / "notes.txt", std::ios::app) << std::string(100000, 'x');
         },
         usage, "under 100 kB", "over 100 kB"},
    };
    // Each case gets its own sandbox root, so cases do not see each other's files, and every case
    // starts from the same setup.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.change);
        foundation::sandbox::setRoot(root() / ("case" + std::to_string(i)));
        ASSERT_TRUE(
            ws.installApplication(info("com.a", "1.0", {Value("a")}), {Value::dict({{"CFBundleIdentifier", "com.a.ext"}})}));
        ASSERT_TRUE(ws.installApplication(info("com.b", "1.0", {Value("b")})));
        // com.c is begun but not finished, so it is the only placeholder in the "before" answers.
        ASSERT_TRUE(ws.beginInstallingApplication(info("com.c", "1.0")));
        fs::create_directories(apps() / "com.a" / "Documents" / "deep");
        std::ofstream(apps() / "com.a" / "Documents" / "deep" / "notes.txt") << "x";
        // Asked twice before the change so that a kept answer exists when the change lands; the
        // check after the change proves that answer is not served again.
        EXPECT_EQ(c.ask(), c.before);
        EXPECT_EQ(c.ask(), c.before);
        c.make(apps());
        EXPECT_EQ(c.ask(), c.after);
    }
}

// Checks that a kept reading belongs to the sandbox root it was taken for.
TEST_F(WorkspaceLookTest, ALookAnswersOnlyForItsOwnSandboxRoot) {
    const fs::path first = root() / "first", second = root() / "second";
    foundation::sandbox::setRoot(second);
    // com.second is written behind the workspace with version 9.9, under the second root only.
    writeBehind("com.second", "second");
    foundation::sandbox::setRoot(first);
    ASSERT_TRUE(workspace().installApplication(info("com.first", "1.0", {Value("first")})));
    // A second pass runs with readings already taken for both roots.
    for (int pass = 0; pass < 2; ++pass) {
        foundation::sandbox::setRoot(first);
        EXPECT_EQ(ids(workspace().allApplications()), "com.first@1.0");
        EXPECT_TRUE(opens("first://"));
        foundation::sandbox::setRoot(second);
        EXPECT_EQ(ids(workspace().allApplications()), "com.second@9.9");
        EXPECT_FALSE(opens("first://"));
        // The scope's reading is taken under the second root.
        const Workspace::LookScope look;
        EXPECT_TRUE(workspace().applicationIsInstalled("com.second"));
        foundation::sandbox::setRoot(first);
        // After switching back to the first root inside the scope, the reading kept for the second
        // root must not answer.
        EXPECT_FALSE(workspace().applicationIsInstalled("com.second"));
    }
}

TEST_F(WorkspaceLookTest, AFolderThatCannotBeWatchedIsReadAfreshEveryTime) {
    // The temporary object is destroyed at once; it only tests whether permissions can be enforced
    // on this thread.
    if (!PermissionsChecked().checked()) GTEST_SKIP() << "file permissions cannot be enforced on this thread";
    const test::LogCapture log(root() / "xlog");
    // Writable and searchable but not readable: its Info.plist can be read and
    // replaced, its changes cannot be watched.
    ASSERT_TRUE(workspace().installApplication(info("com.locked", "1.0")));
    ASSERT_TRUE(foundation::files::writeFileAtomic(apps() / "com.bad" / "Info.plist", "no plist"));
    // Write and search but no read: the folder's contents cannot be listed, yet its Info.plist can
    // still be opened and replaced by path.
    fs::permissions(apps() / "com.locked", fs::perms::owner_write | fs::perms::owner_exec);
    // Each pass replaces the plist and then lists. Every version must show, so each listing reads
    // afresh.
    for (const std::string version : {"1.0", "2.0", "3.0"}) {
        const auto plist = info("com.locked", version).toXmlPlist();
        ASSERT_TRUE(foundation::files::writeFileAtomic(apps() / "com.locked" / "Info.plist", *plist));
        // Permission checks apply only for the rest of this pass, around the listing.
        const PermissionsChecked asAnyone;
        EXPECT_EQ(ids(workspace().allApplications()), "com.locked@" + version);
    }
    // Three listings give three reads of com.bad, because the folder could not be watched.
    EXPECT_EQ(badReads(log), 3u);
    const std::string lines = log.text();
    // Each warning appears once, although the folder was read three times.
    EXPECT_EQ(occurrences(lines, "cannot watch the applications folder"), 1u) << lines;
    EXPECT_EQ(occurrences(lines, "com.locked: Permission denied"), 1u) << lines;
    fs::permissions(apps() / "com.locked", fs::perms::owner_all);
    EXPECT_EQ(ids(workspace().allApplications()), "com.locked@3.0");
    EXPECT_EQ(ids(workspace().allApplications()), "com.locked@3.0");
    // With permissions restored, the first listing reads once more (4) and the second reuses it.
    EXPECT_EQ(badReads(log), 4u);  // watched again: kept
}

}  // namespace
