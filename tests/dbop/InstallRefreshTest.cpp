// The install-state refresh of the list screens below system 11: the screen's
// installed and installing lists follow the system's workspace, the H5 host
// and the H5 download under way.

#include "common/DataManager/QZDataManager.h"
#include "platform/system/H5ApplicationManager.h"
#include "platform/system/Workspace.h"
#include "tests/dbop/AppsFixture.h"
#include "tests/support/ZipFixtures.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"

namespace {

using foundation::Value;
using Records = QZDataManager::Records;

class InstallRefreshTest : public apps::AppsTest {
protected:
    void SetUp() override {
        AppsTest::SetUp();
        setSystem("10.3");
    }
    void TearDown() override {
        // A download started here fails on its own (no file server): let it end.
        runUntil([] { return !QZDownloadH5FileHandle::sharedInstance()->isDownLoad(); });
        AppsTest::TearDown();
    }
    static Value info(const std::string& id) {
        return Value::dict({{"CFBundleIdentifier", Value(id)}, {"CFBundleShortVersionString", Value("1.0")}});
    }
    static void installH5(const std::string& id) {
        const auto zip = test::makeZip({{"manifest.json", R"({"id":")" + id + R"(","versionCode":"1","versionName":"1.0","index":"index.html"})"},
                                        {"index.html", "<p>h5</p>"}});
        const auto path = foundation::sandbox::caches() / "h5.zip";
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, zip));
        ASSERT_FALSE(sys::H5ApplicationManager::defaultManager().unzipFileAtPath(path.string(), "cn").isNil());
    }
    static std::vector<std::string> names(const Records& list) {
        std::vector<std::string> out;
        for (const auto& r : list) out.push_back(r->pkgName.value_or("?"));
        return out;
    }
    // Starts an H5 download that holds `record` until it fails.
    static void downloading(const std::shared_ptr<QZModelAppCommonInfo>& record) {
        QZDownloadH5FileHandle::sharedInstance()->downloadResourceFile(record, [](const Value&, bool) {});
        ASSERT_EQ(QZDownloadH5FileHandle::sharedInstance()->appModel(), record);
    }
};

using Names = std::vector<std::string>;

TEST_F(InstallRefreshTest, TheListsFollowTheWorkspaceTheH5HostAndTheDownload) {
    auto& workspace = sys::Workspace::defaultWorkspace();
    ASSERT_TRUE(workspace.installApplication(info("com.a")));
    ASSERT_TRUE(workspace.beginInstallingApplication(info("com.b")));
    ASSERT_TRUE(workspace.installApplication(info("com.elsewhere")));  // not one of the screen's
    installH5("com.h5");
    installH5("com.h5.updating");

    const auto a = apps::record("com.a", "1.0"), b = apps::record("com.b", "1.0"), c = apps::record("com.c", "1.0");
    const auto h5 = apps::record("com.h5", "1.0", "0"), updating = apps::record("com.h5.updating", "1.0", "0");
    const Records list{a, b, c, h5, updating};
    // What the screen held before: an older copy of a, a stale c, and one not in the list.
    Records installed{apps::record("com.a", "0.9"), apps::record("com.c", "1.0"), apps::record("com.gone", "1.0")};
    Records installing{apps::record("com.c", "1.0")};
    downloading(updating);

    QZDataManager::shareInstance().timerRefreshFunction(list, installed, installing);
    EXPECT_EQ(names(installed), (Names{"com.a", "com.h5"}));
    EXPECT_EQ(installed.front(), a);  // the screen's record took the old copy's place
    EXPECT_EQ(names(installing), (Names{"com.b", "com.h5.updating"}));
    EXPECT_EQ(installing.front(), b);
}

TEST_F(InstallRefreshTest, AnEmptyListEmptiesBothAndKeepsOnlyTheDownload) {
    ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(info("com.a")));
    Records installed{apps::record("com.a", "1.0")};
    Records installing{apps::record("com.b", "1.0")};
    QZDataManager::shareInstance().timerRefreshFunction({}, installed, installing);
    EXPECT_TRUE(installed.empty());
    EXPECT_TRUE(installing.empty());

    const auto h5 = apps::record("com.h5.new", "1.0", "0");
    downloading(h5);
    QZDataManager::shareInstance().timerRefreshFunction({}, installed, installing);
    EXPECT_TRUE(installed.empty());
    EXPECT_EQ(names(installing), Names{"com.h5.new"});
}

}  // namespace
