/*
 * Drives the sandbox SDK's public calls and checks their effects as files in the app-group
 * container and as delegate callbacks. The fixture names the group kGroup before each test. app()
 * gives one application's folder under group/dir, and read() decodes the container format through
 * the Box reader, so checks see stored values rather than raw bytes. A policy update parses a JSON
 * document, writes it for every usable pkg named under content.app and logs refusals. handleSource
 * and handleOpenURL turn URL query keys into callbacks on a delegate the SDK does not keep alive.
 * The last tests cover runtime class lookup, interface constants and the symbols the shared
 * library exports.
 */
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/foundation/SharedInstances.h"
#include "platform/system/Workspace.h"
#include "tests/veskit/VeskitTest.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZRuntime.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/VeskitVersion.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/LockFile.h"

namespace veskit::test {
namespace {

namespace fs = std::filesystem;
using foundation::Value;
using Box = NSMutableDictionaryqzwriteto;

constexpr const char* kGroup = "group.sdk.test";

// Records the callbacks; answers only the selectors it is given.
class RecordingDelegate : public QZSandboxSDKDelegate {
public:
    // By default all three optional selectors are answered; a test passes a smaller set to make
    // the SDK skip a callback.
    explicit RecordingDelegate(std::set<std::string> answers = {"sandoboxRequestVPNAccountInfo",
                                                                "sandboxAppDisabledLaunch:appStartType:",
                                                                "sandboxAppBeyondValidTime:"})
        : answers_(std::move(answers)) {}
    // The URL tests below show that leaving a selector out of answers_ keeps that callback from
    // being made.
    bool respondsToSelector(std::string_view selector) const override { return answers_.count(std::string(selector)) > 0; }
    void sandboxError(const Value&) override { calls.push_back("error"); }
    std::string sandboxReloadPolicy(const std::string& policy) override { return policy; }
    void sandoboxRequestVPNAccountInfo() override { calls.push_back("vpn"); }
    // The start type is appended to the record, e.g. "launch 2", and the params are kept for
    // ParamsNameTheManagedApplication.
    void sandboxAppDisabledLaunch(const Value& params, std::int32_t type) override {
        calls.push_back("launch " + std::to_string(type));
        lastParams = params;
    }
    void sandboxAppBeyondValidTime(const Value& params) override {
        calls.push_back("validtime");
        lastParams = params;
    }

    std::vector<std::string> calls;
    Value lastParams;

private:
    std::set<std::string> answers_;
};

class SandboxSDKTest : public VeskitTest {
protected:
    void SetUp() override {
        VeskitTest::SetUp();
        // Every path the tests check lies under groupContainer(kGroup), so the identifier is set
        // after base setup and before any test body.
        QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
    fs::path app(const std::string& id) { return groupContainer(kGroup) / "group" / "dir" / id; }
    // Stored files are in the container format; ClearPolicyOfAnUnknownApplication shows that a
    // cleared file reads back as an empty string.
    Value read(const fs::path& path) { return Box::objectWithContentOfPath(path); }
};

TEST_F(SandboxSDKTest, PolicyNamingTwoPackagesReachesBoth) {
    // The entry with only a name has no pkg and is skipped. Each pkg folder gets the whole
    // document in both policy.json and config.json.
    std::string policy = R"({"content":{"desc":"app-permission","app":[{"pkg":"com.a"},{"name":"none"},{"pkg":"com.b"}]}})";
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(policy));
    for (const char* id : {"com.a", "com.b"}) {
        EXPECT_EQ(read(app(id) / "policy" / "policy.json"), Value(policy)) << id;
        EXPECT_EQ(read(app(id) / "config" / "config.json"), Value(policy)) << id;
        // The stamp is the fake clock's wall time in seconds, printed with six decimals.
        EXPECT_EQ(peer::readFile(app(id) / "config" / "last_update_time_stamp"), "1767225600.000000");
    }
    // app may also be a single object, and a pkg named twice in one array is still accepted.
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.a"}}})"));
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":[{"pkg":"com.c"},{"pkg":"com.c"}]}})"));
}

TEST_F(SandboxSDKTest, PolicyThatNamesNoApplicationWritesNothing) {
    // Each case names no usable application: nil, non-JSON, an entry without pkg, app as a string,
    // no app, an empty array, or a top-level string.
    const std::optional<std::string> cases[] = {
        std::nullopt,
        "not json at all",
        R"({"content":{"app":{"name":"no pkg"}}})",
        R"({"content":{"app":"com.a"}})",
        R"({"content":{}})",
        R"({"content":{"app":[]}})",
        R"("a fragment")",
    };
    for (const auto& policy : cases) {
        EXPECT_FALSE(QZSandboxSDK::updatePolicy(policy)) << policy.value_or("(nil)");
        // A stamped update is refused the same way, and the group folder is never created.
        EXPECT_FALSE(QZSandboxSDK::updatePolicy(policy, 7));
    }
    EXPECT_FALSE(fs::exists(groupContainer(kGroup) / "group" / "dir"));
    EXPECT_NE(logText().find("policy update: not JSON or no application named"), std::string::npos);
}

// A hostile document naming 10,000 applications, none of them usable: names
// that would leave the container or are no single folder name, identifiers
// that are no text, entries that are no objects. Nothing is written anywhere
// and the update answers NO. With three usable names among them, exactly those
// three receive the whole document and the update answers YES.
TEST_F(SandboxSDKTest, PolicyNamingTenThousandApplicationsWritesOnlyUsableOnes) {
    // Ten unusable entry shapes are chosen by i % 10. %d makes most names distinct; snprintf
    // ignores the argument where a pattern has no %d. Every entry fits the 64-byte buffer.
    const char* const bad[] = {R"({"pkg":"../escape%d"})", R"({"pkg":"a/b%d"})",     R"({"pkg":""})",
                               R"({"pkg":".."})",          R"({"pkg":"x\\%d"})",     R"({"pkg":%d})",
                               R"({"pkg":["com.a%d"]})",   R"("com.b%d")",           R"({"pkg":"..\u0000%d"})",
                               R"({"pkg":null,"n":%d})"};
    // Builds one content.app array of 10000 unusable entries. Each usable id is inserted just
    // before the entry at its index, and commas are placed so the array stays valid JSON.
    auto document = [&](const std::vector<std::pair<int, std::string>>& usable) {
        std::string apps;
        char entry[64];
        for (int i = 0; i < 10000; ++i) {
            for (const auto& [at, id] : usable)
                if (at == i) apps += R"({"pkg":")" + id + R"("},)";
            std::snprintf(entry, sizeof entry, bad[i % 10], i);
            apps += entry;
            if (i + 1 < 10000) apps += ",";
        }
        return R"({"content":{"desc":"app-permission","app":[)" + apps + "]}}";
    };
    const fs::path dir = groupContainer(kGroup) / "group" / "dir";

    const std::string hostile = document({});
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(hostile));
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(hostile, 9));
    EXPECT_TRUE(!fs::exists(dir) || fs::is_empty(dir)) << "nothing written for a refused name";
    // No file anywhere under root() may carry "escape" in its name, which covers names that would
    // climb out of dir.
    for (const auto& entry : fs::recursive_directory_iterator(root()))
        EXPECT_EQ(entry.path().filename().string().find("escape"), std::string::npos) << entry.path();

    // Usable names sit at index 0, 5000 and 9999, so the first, a middle and the last position are
    // all covered.
    const std::string mixed = document({{0, "com.first"}, {5000, "com.middle"}, {9999, "com.last"}});
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(mixed));
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir)) written.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"com.first", "com.last", "com.middle"}));
    for (const std::string& id : written) {
        EXPECT_EQ(read(app(id) / "policy" / "policy.json"), Value(mixed)) << id;
        EXPECT_EQ(read(app(id) / "config" / "config.json"), Value(mixed)) << id;
    }
    EXPECT_NE(logText().find("refused bundle identifier"), std::string::npos);
}

TEST_F(SandboxSDKTest, FailedPolicyWriteKeepsTheEarlierFiles) {
    ASSERT_TRUE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.a"}},"v":1})"));
    std::string config = peer::readFile(app("com.a") / "config" / "config.json");
    std::string stamp = peer::readFile(app("com.a") / "config" / "last_update_time_stamp");
    // lock() answering 0 means the policy file is now held, so the next write to it has to wait.
    ASSERT_EQ(lock((app("com.a") / "policy" / "policy.json").string()), 0);  // another writer holds it
    advance(std::chrono::seconds(3));
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(R"({"content":{"app":{"pkg":"com.a"}},"v":2})"));
    // The fixture's lock waiter counts each wait. The update gives up after five waits and leaves
    // config.json and the stamp as they were.
    EXPECT_EQ(lockWaits_, 5);
    EXPECT_EQ(peer::readFile(app("com.a") / "config" / "config.json"), config);
    EXPECT_EQ(peer::readFile(app("com.a") / "config" / "last_update_time_stamp"), stamp);
}

TEST_F(SandboxSDKTest, StampedPolicyUpdateRefusesOlderStamps) {
    std::string policy = R"({"content":{"app":{"pkg":"com.a"}}})";
    // Stamp 20 is taken, the older 19 is refused, and the newer 21 is taken again.
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(policy, 20));
    EXPECT_FALSE(QZSandboxSDK::updatePolicy(policy, 19));
    EXPECT_TRUE(QZSandboxSDK::updatePolicy(policy, 21));
}

TEST_F(SandboxSDKTest, UrlCallbacksFollowTheirOrder) {
    const std::set<std::string> all = {"sandoboxRequestVPNAccountInfo", "sandboxAppDisabledLaunch:appStartType:",
                                       "sandboxAppBeyondValidTime:"};
    const struct {
        std::string url;
        std::set<std::string> answers;
        std::vector<std::string> calls;
    } cases[] = {
        {"tavrixportal://?vpnoption=1&appvalidtime=1", all, {"vpn"}},
        {"tavrixportal://?vpnoption=1&appvalidtime=1", {"sandboxAppBeyondValidTime:"}, {"validtime"}},
        {"tavrixportal://?appstartopt=4&appvalidtime=1", all, {}},
        {"tavrixportal://?appstartopt=4&appvalidtime=1", {"sandboxAppBeyondValidTime:"}, {"validtime"}},
        {"tavrixportal://?appstartopt=12", all, {"launch 1"}},
        {"tavrixportal://?appstartopt=2", all, {"launch 2"}},
        {"tavrixportal://appstartopt=3/path", all, {"launch 3"}},
        {"tavrixportal://?VPNOPTION=1", all, {}},
        {"tavrixportal://?other=1", all, {}},
        {"tavrixportal://?vpnoption=1", {}, {}},
    };
    // Traced from the cases: vpnoption is checked before appstartopt, and appstartopt before
    // appvalidtime. The first key whose selector the delegate answers decides, even when it yields
    // no call, as appstartopt=4 shows; with that selector unanswered, the next key is tried.
    // appstartopt=12 gives type 1, keys match case-sensitively, and a delegate that answers
    // nothing gets no call.
    for (const auto& c : cases) {
        // A fresh delegate per case keeps calls from earlier cases out of the comparison.
        auto delegate = std::make_shared<RecordingDelegate>(c.answers);
        QZSandboxSDK::shared().setDelegate(delegate);
        QZSandboxSDK::handleSource(std::string("com.caller"), c.url);
        EXPECT_EQ(delegate->calls, c.calls) << c.url;
    }
}

TEST_F(SandboxSDKTest, ReleasedDelegateGetsNoCallback) {
    auto delegate = std::make_shared<RecordingDelegate>();
    // Setting the delegate with a scheme also stores that scheme in the common policy folder.
    QZSandboxSDK::setDelegate(delegate, "tavrixportal");
    EXPECT_EQ(QZSandboxSDK::shared().delegate(), delegate);
    EXPECT_EQ(read(groupContainer(kGroup) / "group" / "dir" / "common" / "policy" / "scheme"), Value("tavrixportal"));
    std::weak_ptr<RecordingDelegate> watch = delegate;
    delegate.reset();
    EXPECT_TRUE(watch.expired()) << "the framework does not keep its delegate alive";
    // Once the only strong reference is gone, the URL brings no callback and the SDK reports no
    // delegate.
    QZSandboxSDK::handleSource(std::string("com.caller"), "tavrixportal://?vpnoption=1");
    EXPECT_EQ(QZSandboxSDK::shared().delegate(), nullptr);
}

TEST_F(SandboxSDKTest, ParamsNameTheManagedApplication) {
    auto info = QZFileManager::shared().groupInfoPath();
    ASSERT_TRUE(info);
    // This record is wrapped by dictionaryDataWithObject; com.plain below is stored as a plain
    // dictionary.
    ASSERT_TRUE(Box::writeToFileWithDictionary(
        *info / "com.managed.xml",
        Box::dictionaryDataWithObject(Value::dict({{"CFBundleIdentifier", "com.managed"}, {"CFBundleDisplayName", "Mail"}}))));
    ASSERT_TRUE(Box::writeToFileWithDictionary(*info / "com.plain.xml",
                                               Value::dict({{"CFBundleIdentifier", "com.plain"}, {"CFBundleDisplayName", "Plain"}})));
    // Only records of installed applications are listed.
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(Value::dict({{"CFBundleIdentifier", "com.managed"}})));

    // No source gives empty params. An unknown or plain-record id gives only the bundle
    // identifier, and the managed record adds its display name.
    EXPECT_EQ(QZSandboxSDK::paramsWith(std::nullopt), Value(Value::Dictionary{}));
    EXPECT_EQ(QZSandboxSDK::paramsWith(std::string("com.unknown")),
              Value::dict({{"__qzKeyAppBundleIdentifier", "com.unknown"}}));
    EXPECT_EQ(QZSandboxSDK::paramsWith(std::string("com.plain")),
              Value::dict({{"__qzKeyAppBundleIdentifier", "com.plain"}}))
        << "a record in plain form is not a managed application";
    EXPECT_EQ(QZSandboxSDK::paramsWith(std::string("com.managed")),
              Value::dict({{"__qzKeyAppBundleIdentifier", "com.managed"}, {"__qzKeyAppName", "Mail"}}));

    auto delegate = std::make_shared<RecordingDelegate>();
    QZSandboxSDK::shared().setDelegate(delegate);
    // The source application comes from the options dictionary, so its name reaches the delegate.
    QZSandboxSDK::handleOpenURL("tavrixportal://?appvalidtime=1",
                                Value::dict({{"UIApplicationOpenURLOptionsSourceApplicationKey", "com.managed"}}));
    EXPECT_EQ(delegate->lastParams[qzKeyAppName], Value("Mail"));
    // With no source the params are empty, and the calls keep their arrival order.
    QZSandboxSDK::handleOpenURL("tavrixportal://?appstartopt=1", std::nullopt, Value());
    EXPECT_EQ(delegate->lastParams, Value(Value::Dictionary{}));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"validtime", "launch 1"}));
}

TEST_F(SandboxSDKTest, GroupIdentifierComesFromTheProfile) {
    writeProfile({"group.from.profile"});
    foundation::SharedInstances::resetAll();  // as at launch: the profile is there before the first call
    QZSandboxSDK::setAppGroupIdentifier(kGroup);
    // The identifier read back comes from the profile even after setAppGroupIdentifier, while the
    // container root still follows the set identifier.
    EXPECT_EQ(QZSandboxSDK::getAppGroupIdentifier(), "group.from.profile");
    EXPECT_EQ(QZFileManager::shared().containerURL(), groupContainer(kGroup)) << "the set identifier decides the root";
}

TEST_F(SandboxSDKTest, ClearPolicyOfAnUnknownApplication) {
    // Clearing an application that never had a policy writes empty values to both files and
    // creates the stamp file.
    QZSandboxSDK::clearPolicy("com.never");
    EXPECT_EQ(read(app("com.never") / "policy" / "policy.json"), Value(""));
    EXPECT_EQ(read(app("com.never") / "config" / "config.json"), Value(""));
    EXPECT_TRUE(fs::exists(app("com.never") / "config" / "last_update_time_stamp"));
}

TEST_F(SandboxSDKTest, ApplicationReachesTheContainerReaderByName) {
    ASSERT_TRUE(Box::writeToFileWithDictionary(root() / "record.xml", Box::dictionaryDataWithObject(Value::dict({{"k", 1}}))));
    // Looks up a class operation by class and selector text. The callable takes a path Value and
    // gives nothing for a non-text argument.
    auto reader = QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader(Value((root() / "record.xml").string())), Value::dict({{"k", 1}}));
    EXPECT_TRUE(reader(Value(5)).isNothing());
    EXPECT_TRUE(QZRuntime::classExists("NSMutableDictionaryqzwriteto"));
    EXPECT_FALSE(QZRuntime::respondsToSelector("NSMutableDictionaryqzwriteto", "writeToFile:"));
    EXPECT_FALSE(QZRuntime::classExists("ObjcFileEnDecrypt")) << "no engine in this process";
}

TEST(VeskitInterface, KeyConstantsAndVersion) {
    EXPECT_STREQ(qzKeyAppBundleIdentifier, "__qzKeyAppBundleIdentifier");
    EXPECT_STREQ(qzKeyAppName, "__qzKeyAppName");
    EXPECT_STREQ(qzKeyVPNAccount, "__qzKeyVPNAccount");
    EXPECT_STREQ(qzKeyVPNPasscode, "__qzKeyVPNPasscode");
    EXPECT_STREQ(qzKeyVPNDomain, "__qzKeyVPNDomain");
    EXPECT_STREQ(qzKeyVPNPort, "__qzKeyVPNPort");
    EXPECT_EQ(VeskitVersionNumber, 1.0);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(VeskitVersionString)).find("PROJECT:Veskit-1"), std::string::npos);
}

// The shared library shows the application only its interface.
TEST(VeskitInterface, LibraryExportsOnlyTheInterface) {
    fs::path exe = fs::read_symlink("/proc/self/exe");
    // The library is looked for in a veskit folder beside the test executable's folder; without it
    // the test is skipped.
    fs::path library = exe.parent_path().parent_path() / "veskit" / "libveskit.so";
    if (!fs::exists(library)) GTEST_SKIP() << "libveskit.so not built next to the tests";
    // nm -DC --defined-only lists the dynamic symbols the library defines, demangled, so C++ names
    // can be matched as text.
    auto [status, symbols] = peer::run("nm -DC --defined-only '" + library.string() + "'");
    ASSERT_EQ(status, 0);
    // "veskit::lock(" carries the parenthesis so that only the function lock matches, not longer
    // names that start with lock.
    for (const char* exported : {"veskit::QZSandboxSDK::updatePolicy", "veskit::QZSandboxSDK::handleSource",
                                 "veskit::QZAppUtil::getAppList", "veskit::qzKeyAppName", "veskit::lock(",
                                 "veskit::qz_log_print", "veskit::QZRuntime::classOperation", "VeskitVersionNumber",
                                 "VeskitVersionString"})
        EXPECT_NE(symbols.find(exported), std::string::npos) << exported;
    // None of these internal names, the crypto library included, may appear among the exported
    // symbols.
    for (const char* hidden : {"QZFileManager", "NSMutableDictionaryqzwriteto", "QZCryptUtil", "QZAppGroupUtil",
                               "QZPolicyParser", "registerClassOperation", "mbedtls"})
        EXPECT_EQ(symbols.find(hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace veskit::test
