// The change and policy synchronisation against the loopback company server:
// which requests go out by system band, what a changes reply leaves in the
// framework, the tables and the settings, and the failure paths.

#include <filesystem>

#include "common/DataManager/QZDataManager.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "tests/localstate/AppGroupFixture.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "veskit/QZRuntime.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

constexpr const char* kChanges = "/tavrix/ryn/app/rest/v1/changes";
constexpr const char* kList = "/tavrix/ryn/app/rest/list";
constexpr const char* kReport = "/tavrix/ryn/base/rest/report";

std::string policyOf(const std::string& pkg) { return R"({"content":{"app":{"pkg":")" + pkg + R"("}},"v":"a\/b"})"; }

class AppChangesSyncTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signIn();
        fillTables({});
        server_->on("POST", kList, reply(R"({"code": 10, "apps": []})"));
        server_->on("POST", kReport, reply(R"({"code": "10"})"));
        observe("QZAppNewVersionRequestNotification");
        observe("refreshVCAfterUpdateDatabase");
    }

    void observe(const char* name) {
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer_, name, [this](const foundation::Notification& n) { posted_.push_back(n); });
    }

    static void setSystem(const std::string& version) { ui::Device::current().setSystemVersion(version); }

    // The "updateStatus" texts posted so far.
    std::vector<std::string> statuses() const {
        std::vector<std::string> out;
        for (const auto& p : posted_)
            if (p.name == "updatePolicyCompleted") out.push_back(p.object["updateStatus"].stringValue());
        return out;
    }

    // Starts a full synchronisation with the parameters given and waits for the report.
    void syncWith(Value::Array params) {
        QZDataManager::shareInstance().setAppDicArray(std::move(params));
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        ASSERT_TRUE(runUntil([&] { return !server_->requests(kReport).empty(); })) << "no report";
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        ASSERT_TRUE(runUntil([&] { return !server_->requests(kList).empty(); }));
        dispatch::mainloop::drain();
    }

    static fs::path policyFolder(const std::string& pkg) {
        return foundation::sandbox::appGroupContainer(session_test::kGroup) / "group" / "dir" / pkg / "policy";
    }
    // The policy text the framework keeps for the application, through its own reader.
    static std::string storedPolicy(const std::string& pkg) {
        auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
        if (!read) return "<no reader>";
        const Value stored = read(Value((policyFolder(pkg) / "policy.json").string()));
        return stored.isNothing() ? "<none>" : stored.isDictionary() ? *stored.toJson() : stored.stringValue();
    }

    static Value::Array oneParam() { return {Value::dict({{"pkgName", "com.s1"}, {"versionName", "1.0"}, {"timestamp", 0}})}; }
};

TEST_F(AppChangesSyncTest, RequestsByBand) {
    // Each band asks a server of its own. A reply still on its way from an
    // earlier band reaches the same handlers: the band with a calling
    // application goes first, while nothing else is under way, and ends once
    // its answer has landed.
    const auto freshServer = [this] {
        posted_.clear();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZLocalPersistenceUtil::setObject(Value(server_->baseUrl()), QZSettingsKey::IPTextField);
        server_->on("POST", kList, reply(R"({"code": 10, "apps": []})"));
        server_->on("POST", kReport, reply(R"({"code": "10"})"));
    };

    // Nothing installed on 12: only the list, "YES", and with a calling
    // application waiting, the report that answers it.
    setSystem("12.0");
    ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(true),
                                                                          QZSettingsKey::FrameworkCallupProtal));
    QZLoginMethond::sharedInstance().setUrlSchemes(std::string("acmemail"));
    syncWith({});
    EXPECT_TRUE(server_->requests(kChanges).empty());
    EXPECT_EQ(statuses(), std::vector<std::string>{"YES"});
    // The report's reply, which answers the calling application, may still be on its way.
    EXPECT_TRUE(runUntil([] { return !ui::Application::shared().openedURLs().empty(); }));
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), 1u);
    freshServer();

    // 11.x: the list first; nothing installed, so no changes request, and done.
    for (const char* system : {"11.0", "11.9"}) {
        setSystem(system);
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        ASSERT_TRUE(runUntil([&] { return statuses().size() == 1; })) << system;
        EXPECT_EQ(statuses().back(), "YES");
        EXPECT_EQ(server_->requests(kList).size(), 1u);
        EXPECT_TRUE(server_->requests(kChanges).empty());
        EXPECT_TRUE(server_->requests(kReport).empty());  // no calling application waits
        freshServer();
    }

    // 10.3 and 12.0: the changes request, and the list from a global queue.
    for (const char* system : {"10.3", "12.0"}) {
        SCOPED_TRACE(system);
        setSystem(system);
        server_->on("POST", kChanges, reply(R"({"code": 10, "apps": []})"));
        syncWith(oneParam());
        EXPECT_EQ(server_->requests(kChanges).size(), 1u) << system;
        EXPECT_EQ(server_->requests(kList).size(), 1u) << system;
        auto body = Value::fromJson(server_->requests(kChanges).front().body);
        ASSERT_TRUE(body);
        EXPECT_EQ((*body)["apps"], Value(oneParam()));
        EXPECT_EQ(statuses(), std::vector<std::string>{"YES"});
        freshServer();
    }
}

TEST_F(AppChangesSyncTest, ChangesReplyReachesTheFrameworkTablesAndSettings) {
    setSystem("12.0");
    const std::string escaped = R"({\"content\":{\"app\":{\"pkg\":\"com.s2\"}}})";
    Value::Array apps{
        Value::dict({{"pkgName", "com.s1"}, {"appName", "S1"}, {"iconFid", "i1"}, {"appStatus", 2},
                     {"appPolicyConfig", policyOf("com.s1")}}),
        Value::dict({{"pkgName", "com.s2"}, {"appName", "S2"}, {"iconFid", "i2"}, {"appStatus", "1"},
                     {"appPolicyConfig", escaped}}),
        Value::dict({{"pkgName", "com.s3"}, {"appStatus", 1}, {"appPolicyConfig", ""}}),
        Value::dict({{"pkgName", "com.s4"}, {"appStatus", 2}, {"appPolicyConfig", Value::null()}}),
        Value::dict({{"pkgName", "com.h5"}, {"platform", "3"}, {"appStatus", 1}, {"appPolicyConfig", policyOf("com.h5")}}),
        Value::dict({{"pkgName", "com.d"}, {"appName", "D"}, {"iconFid", "id"}, {"appStatus", 0}}),
        Value::dict({{"pkgName", ""}, {"appStatus", 0}}),
        Value::dict({{"pkgName", "com.o"}, {"appStatus", 7}}),
        Value::dict({{"pkgName", "../../x"}, {"appStatus", 1}, {"appPolicyConfig", policyOf("../../x")}}),
        Value("no dictionary"),
        Value::dict({{"pkgName", "com.big"}, {"appStatus", 1},
                     {"appPolicyConfig", R"({"content":{"app":{"pkg":"com.big"}},"pad":")" + std::string(1 << 20, 'x') + "\"}"}}),
    };
    const Value changes = Value::dict({{"code", 10},
                                       {"global", "{}"},
                                       {"apps", Value(apps)},
                                       {"userInfo", Value::dict({{"userType", "3"}, {"userName", Value::null()},
                                                                 {"tenancyName", "Acme"}, {"userPhone", "555"},
                                                                 {"userEmpNo", "E1"}})}});
    server_->on("POST", kChanges, reply(*changes.toJson()));
    syncWith(oneParam());

    EXPECT_EQ(statuses(), std::vector<std::string>{"YES"});
    // Policies: as sent when they decode, without backslashes when they do not; none for H5 or empty ones.
    EXPECT_EQ(storedPolicy("com.s1"), policyOf("com.s1"));
    EXPECT_EQ(storedPolicy("com.s2"), R"({"content":{"app":{"pkg":"com.s2"}}})");
    for (const char* none : {"com.s3", "com.s4", "com.h5"}) EXPECT_EQ(storedPolicy(none), "<none>") << none;
    EXPECT_NE(storedPolicy("com.big"), "<none>");
    // The valid time is disabled for every normal record, H5 included.
    for (const char* pkg : {"com.s1", "com.s2", "com.s3", "com.s4", "com.h5"}) {
        auto [status, out] = test::runCommand("plistutil -f xml -i '" + (policyFolder(pkg) / "validTime.plist").string() + "'");
        EXPECT_EQ(status, 0) << pkg;
        EXPECT_NE(out.find("<key>ValidTimeEnable</key>"), std::string::npos) << pkg;
        EXPECT_NE(out.find("<false/>"), std::string::npos) << pkg;
    }
    EXPECT_FALSE(fs::exists(policyFolder("com.d") / "validTime.plist"));
    EXPECT_FALSE(fs::exists(foundation::sandbox::appGroupContainer(session_test::kGroup) / "x"));

    // The policy table holds the records whose policy counts.
    EXPECT_EQ(sql("select pkgName from appPolicyListu7 order by pkid"), "com.s1\ncom.s2\ncom.big\n");
    EXPECT_EQ(*store().userInstalledWithPolicyName(), "appPolicyListu7");
    EXPECT_EQ(*store().deleteAppsName(), "allUserDeleteAppsu7");
    // The data manager's outcome and its tables.
    auto& manager = QZDataManager::shareInstance();
    std::string normal;
    for (const auto& r : *manager.appStatusNormalArray()) normal += *r->pkgName + " ";
    EXPECT_EQ(normal, "com.s1 com.s2 com.s3 com.s4 com.h5 com.big ");
    ASSERT_EQ(manager.appStatusDeletedArray()->size(), 1u);
    EXPECT_EQ(manager.appFromChangedArray()->size(), 10u);  // every record that parsed
    EXPECT_EQ(sql("select pkgName from useru7 order by pkid"), "com.s1\ncom.s2\ncom.s3\ncom.s4\ncom.h5\ncom.big\n");
    EXPECT_EQ(sql("select pkgName from allUserDeleteAppsu7"), "");  // pruned: not on the device
    // Settings.
    EXPECT_TRUE(store().isCommonUser());
    EXPECT_EQ(store().userRealName().value_or("<none>"), "");
    EXPECT_EQ(store().loginCompanyName().value_or(""), "Acme");
    // The notifications and the report.
    int refreshes = 0, newVersion = 0;
    for (const auto& p : posted_) {
        refreshes += p.name == "refreshVCAfterUpdateDatabase";
        if (p.name == "QZAppNewVersionRequestNotification") {
            ++newVersion;
            EXPECT_EQ(p.object, Value::dict({{"fromVoip", "NO"}}));
        }
    }
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(newVersion, 1);
    auto report = Value::fromJson(server_->requests(kReport).front().body);
    ASSERT_TRUE(report);
    EXPECT_EQ((*report)["appInfo"].asArray()->size(), 6u);
}

TEST_F(AppChangesSyncTest, LegacyControllerKeepsOnlyApplicationsWithAPolicy) {
    setSystem("12.0");
    const char* lowerGroup = "group.com.pellora.emmcontroller";
    // The application's bundle, its profile granting the legacy controller's group too.
    fs::copy(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources", root() / "bundle", fs::copy_options::recursive);
    localstate::useBundleWithGroups(root(), {"group.com.tavrix.lumenhall", lowerGroup});
    const fs::path lower = foundation::sandbox::appGroupContainer(lowerGroup);
    localstate::writeBytes(lower / "group/dir/common/policy/launchedforApps.plist",
                           *Value::dict({{"__qzEnableLaunchedForPotral__", false}}).toXmlPlist());
    for (const char* pkg : {"com.old", "com.s1"}) fs::create_directories(lower / "group/dir" / pkg / "policy");
    auto record = [&] {
        auto [status, xml] = test::runCommand("plistutil -f xml -i '" + (lower / "rynLowerInfoEdition").string() + "'");
        EXPECT_EQ(status, 0);
        return xml;
    };

    const Value withPolicy = Value::dict(
        {{"code", 10},
         {"apps", Value::array({Value::dict({{"pkgName", "com.s1"}, {"appStatus", 1}, {"appPolicyConfig", policyOf("com.s1")}})})}});
    server_->on("POST", kChanges, reply(*withPolicy.toJson()));
    syncWith(oneParam());
    EXPECT_FALSE(fs::exists(lower / "group/dir/com.old"));
    EXPECT_TRUE(fs::exists(lower / "group/dir/com.s1"));
    EXPECT_NE(record().find("<array>\n\t\t<string>com.s1</string>\n\t</array>"), std::string::npos) << record();

    // An empty reply clears the rest and leaves the marker.
    server_->on("POST", kChanges, reply(R"({"code": 10, "apps": []})"));
    const auto reports = server_->requests(kReport).size();
    QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
    ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() > reports; }));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_FALSE(fs::exists(lower / "group/dir/com.s1"));
    EXPECT_NE(record().find("<string>noLowerRYNApp</string>"), std::string::npos) << record();
    EXPECT_EQ(record().find("com.s1"), std::string::npos);
}

TEST_F(AppChangesSyncTest, UserTypeSetsTheCommonFlagOnlyFor3And4) {
    setSystem("12.0");
    const struct {
        const char* type;
        bool before;
        bool after;
    } cases[] = {{"3", false, true}, {"4", true, false}, {"5", true, true}, {"5", false, false}};
    for (const auto& c : cases) {
        store().setIsCommonUser(c.before);
        server_->on("POST", kChanges,
                    reply(R"({"code": 10, "apps": [], "userInfo": {"userType": ")" + std::string(c.type) + "\"}}"));
        const auto reports = server_->requests(kReport).size();
        QZDataManager::shareInstance().setAppDicArray(oneParam());
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() > reports; }));
        EXPECT_EQ(store().isCommonUser(), c.after) << c.type;
    }
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
}

// A changes reply tells the profile only what its "userInfo" names: a member
// it leaves out keeps the stored value, one that is empty or null clears it;
// a "userInfo" that is no object changes nothing.
TEST_F(AppChangesSyncTest, UserInfoMembersTheReplyLeavesOutKeepTheirValue) {
    setSystem("12.0");
    using Getter = std::optional<std::string> (QZLocalPersistenceUtil::*)() const;
    using Setter = void (QZLocalPersistenceUtil::*)(std::optional<std::string>);
    const struct Member {
        const char* key;
        Getter get;
        Setter set;
    } members[] = {
        {"userName", &QZLocalPersistenceUtil::userRealName, &QZLocalPersistenceUtil::setUserRealName},
        {"tenancyName", &QZLocalPersistenceUtil::loginCompanyName, &QZLocalPersistenceUtil::setLoginCompanyName},
        {"userPhone", &QZLocalPersistenceUtil::userPhoneNumber, &QZLocalPersistenceUtil::setUserPhoneNumber},
        {"userEmpNo", &QZLocalPersistenceUtil::userCompanyNumber, &QZLocalPersistenceUtil::setUserCompanyNumber},
    };
    const struct {
        const char* name;
        std::function<std::string(const std::string& key)> userInfo;  // the reply's "userInfo" JSON
        const char* expected;                                          // of the member under test
    } cases[] = {
        {"absent", [](const std::string&) { return std::string(R"({"userType":"4"})"); }, "kept"},
        {"present empty", [](const std::string& k) { return "{\"" + k + "\":\"\"}"; }, ""},
        {"present null", [](const std::string& k) { return "{\"" + k + "\":null}"; }, ""},
        {"present", [](const std::string& k) { return "{\"" + k + "\":\"new\"}"; }, "new"},
        {"userInfo a list", [](const std::string& k) { return "[{\"" + k + "\":\"new\"}]"; }, "kept"},
        {"userInfo a number", [](const std::string&) { return std::string("7"); }, "kept"},
    };
    for (const auto& m : members) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(m.key) + ": " + c.name);
            for (const auto& other : members) (store().*other.set)(std::string("kept"));
            server_->on("POST", kChanges, reply(R"({"code": 10, "apps": [], "userInfo": )" + c.userInfo(m.key) + "}"));
            const auto reports = server_->requests(kReport).size();
            QZDataManager::shareInstance().setAppDicArray(oneParam());
            QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
            ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() > reports; }));
            ASSERT_TRUE(dispatch::waitForBackgroundWork());
            for (const auto& other : members)
                EXPECT_EQ((store().*other.get)().value_or("<none>"), &other == &m ? c.expected : "kept") << other.key;
        }
    }
}

TEST_F(AppChangesSyncTest, UnusableRepliesEndAsNotUpdatedButStillReport) {
    setSystem("12.0");
    // Readable replies without success still end the sync with the report.
    const char* replies[] = {R"({"apps": []})", R"({"code": 31})", R"({"code": 10, "apps": "no list"})"};
    for (const char* body : replies) {
        posted_.clear();
        server_->on("POST", kChanges, reply(body));
        const auto reports = server_->requests(kReport).size();
        QZDataManager::shareInstance().setAppDicArray(oneParam());
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        ASSERT_TRUE(runUntil([&] { return statuses().size() == 1; })) << body;
        ASSERT_TRUE(runUntil([&] { return server_->requests(kReport).size() > reports; })) << body;
        EXPECT_EQ(statuses().front(), "NO") << body;
    }
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // A reply that is no JSON fails the request: "NO", the connection dialog.
    posted_.clear();
    server_->on("POST", kChanges, reply("not json"));
    QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
    ASSERT_TRUE(runUntil([&] { return statuses().size() == 1; }));
    EXPECT_EQ(statuses().front(), "NO");
    clearAlerts();
    ASSERT_TRUE(dispatch::waitForBackgroundWork());

    // A failed changes request answers a waiting calling application with 101.
    posted_.clear();
    ASSERT_TRUE(foundation::UserDefaults::standardUserDefaults().setObject(Value(true),
                                                                          QZSettingsKey::FrameworkCallupProtal));
    QZLoginMethond::sharedInstance().setUrlSchemes(std::string("acmemail"));
    server_->on("POST", kChanges, reply("", 500));
    const auto opened = ui::Application::shared().openedURLs().size();
    QZDataManager::shareInstance().setAppDicArray(oneParam());
    QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
    ASSERT_TRUE(runUntil([&] { return statuses().size() == 1; }));
    EXPECT_EQ(statuses().front(), "NO");
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
    clearAlerts();
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
}

// The framework's writes of a changes reply (valid-time settings, policies)
// are one operation that syncs once at its end. A write that fails in the
// middle of it, before a file's rename or in the syncs left to the end, leaves
// every policy and configuration old whole or new whole (the failed one old
// when it failed before its rename), nothing beside them, and a log line; the
// reply is still answered as processed and the report still goes out.
TEST_F(AppChangesSyncTest, FailedFrameworkWriteInTheReplyLeavesEveryFileWholeAndIsLogged) {
    namespace files = foundation::files;
    using files::FileOp;
    setSystem("12.0");
    test::LogCapture log(root() / "logs");
    const std::vector<std::string> pkgs = {"com.a", "com.b", "com.c"};
    auto doc = [](const std::string& pkg, int v) {
        return R"({"content":{"app":{"pkg":")" + pkg + R"("}},"v":)" + std::to_string(v) + "}";
    };
    auto syncVersion = [&](int v) {
        Value::Array apps;
        for (std::size_t i = 0; i < pkgs.size(); ++i)
            apps.push_back(Value::dict({{"pkgName", pkgs[i]}, {"appStatus", i == 1 ? 2 : 1}, {"appPolicyConfig", doc(pkgs[i], v)}}));
        server_->on("POST", kChanges, reply(*Value::dict({{"code", 10}, {"global", "{}"}, {"apps", Value(apps)}}).toJson()));
        posted_.clear();
        const auto reports = server_->requests(kReport).size();
        QZDataManager::shareInstance().setAppDicArray(oneParam());
        QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp();
        EXPECT_TRUE(runUntil([&] { return server_->requests(kReport).size() > reports; })) << "no report, version " << v;
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        dispatch::mainloop::drain();
    };
    auto configFolder = [](const std::string& pkg) { return policyFolder(pkg).parent_path() / "config"; };
    // Fails the writing of `target`: its temporary file for create, write and
    // sync, the target itself for the rename, its folder for the folder sync.
    auto failWriteOf = [](FileOp op, const fs::path& target) {
        if (op == FileOp::Rename) {
            files::testing::failNext(op, [target](const fs::path& p) { return p == target; });
        } else if (op == FileOp::SyncDirectory) {
            files::testing::failNext(op, [folder = target.parent_path()](const fs::path& p) { return p == folder; });
        } else {
            files::testing::failNext(op, [prefix = target.string() + ".tmp."](const fs::path& p) {
                return p.string().rfind(prefix, 0) == 0;
            });
        }
    };
    const struct {
        const char* label;
        FileOp op;
        fs::path target;
        bool beforeRename;
    } cases[] = {
        {"policy rename", FileOp::Rename, policyFolder("com.b") / "policy.json", true},
        {"configuration write", FileOp::Write, configFolder("com.c") / "config.json", true},
        {"configuration data sync", FileOp::Sync, configFolder("com.a") / "config.json", false},
        {"policy folder sync", FileOp::SyncDirectory, policyFolder("com.b") / "policy.json", false},
    };
    int v = 0;
    for (const auto& c : cases) {
        syncVersion(++v);
        for (const auto& pkg : pkgs) ASSERT_EQ(storedPolicy(pkg), doc(pkg, v)) << c.label;
        const std::size_t logged = log.text().size();

        failWriteOf(c.op, c.target);
        syncVersion(++v);
        EXPECT_EQ(files::testing::pendingFaults(), 0u) << c.label << ": never reached";
        EXPECT_EQ(statuses(), std::vector<std::string>{"YES"}) << c.label;
        EXPECT_NE(log.text().substr(logged).find("changes reply: "), std::string::npos) << c.label << ": not logged";
        for (const auto& pkg : pkgs) {
            for (const fs::path& file : {policyFolder(pkg) / "policy.json", configFolder(pkg) / "config.json"}) {
                auto read = veskit::QZRuntime::classOperation("NSMutableDictionaryqzwriteto", "objectWithContentOfPath:");
                ASSERT_TRUE(read);
                const Value stored = read(Value(file.string()));
                const bool old = stored == Value(doc(pkg, v - 1));
                EXPECT_TRUE(old || stored == Value(doc(pkg, v))) << c.label << ": " << file << " is neither whole";
                // The failed file is old when it failed before its rename; the
                // other applications' files are new.
                if (file == c.target) {
                    EXPECT_EQ(old, c.beforeRename) << c.label << ": " << file;
                } else if (c.target.string().find("/" + pkg + "/") == std::string::npos) {
                    EXPECT_FALSE(old) << c.label << ": " << file;
                }
            }
            for (const fs::path& folder : {policyFolder(pkg), configFolder(pkg)})
                for (const auto& name : files::listDirectory(folder))
                    if (name.find(".tmp.") != std::string::npos) ADD_FAILURE() << c.label << ": left behind " << name;
        }
    }
}

}  // namespace
