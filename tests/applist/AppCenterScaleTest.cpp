// The app center's list at the size of a large catalogue, and paged through
// while the device changes: what the clicked table and the installed list
// hold after each reply.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/system/Workspace.h"
#include "platform/ui/RefreshControl.h"
#include "tests/applist/AppCenterFixture.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace applist_test {
namespace {

class AppCenterScaleTest : public AppCenterTest {
protected:
    void SetUp() override {
        AppCenterTest::SetUp();
        ui::Device::current().setSystemVersion("12.0");
    }
    // A wrapped application's record; its scheme opens once it is installed.
    static Value wrapped(const std::string& pkg) {
        return Value::dict({{"pkgName", pkg},
                            {"appName", "App " + pkg},
                            {"versionName", "1.0"},
                            {"versionCode", "1.0"},
                            {"engineVersion", "2.1.2.512"},
                            {"appSort", "1"},
                            {"urlScheme", "s" + pkg},
                            {"iconFid", "i" + pkg}});
    }
    static void install(const std::string& pkg) {
        ASSERT_TRUE(sys::Workspace::defaultWorkspace().installApplication(
            Value::dict({{"CFBundleIdentifier", pkg},
                         {"CFBundleShortVersionString", "1.0#qze2.1.2.512"},
                         {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({"s" + pkg})}})})}}),
            {Value::dict({{"CFBundleIdentifier", pkg + ".qzex"}})}));
    }
    // The server answers the records in pages by the request's "pageNo" and "pageSize".
    void serve(Value::Array records) {
        scriptList([records = std::move(records)](const test::RecordedRequest& request) {
            auto body = Value::fromJson(request.body);
            const std::size_t no = body ? static_cast<std::size_t>((*body)["pageNo"].intValue()) : 1;
            const std::size_t size = body ? static_cast<std::size_t>((*body)["pageSize"].intValue()) : 50;
            const std::size_t first = std::min(records.size(), (no - 1) * size), end = std::min(records.size(), first + size);
            return json(Value::dict({{"code", 10},
                                     {"apps", Value(Value::Array(records.begin() + static_cast<std::ptrdiff_t>(first),
                                                                 records.begin() + static_cast<std::ptrdiff_t>(end)))},
                                     {"hasMore", end < records.size() ? 1 : 0}}));
        });
    }
    static std::set<std::string> namesOf(const Records& records) {
        std::set<std::string> out;
        for (const auto& r : records) out.insert(r ? r->pkgName.value_or("?") : "null");
        return out;
    }
    std::set<std::string> clicked() { return namesOf(rowsOf(table(store().userClickedAppListName()))); }
    void pullUp(std::size_t expectRequests) {
        screen_->refreshFooter()->beginRefreshing();
        waitForList(expectRequests);
    }
};

TEST_F(AppCenterScaleTest, EachPageWritesWhatTheDeviceShowsAtItsReplyForTheWholeList) {
    Value::Array records;
    for (int i = 1; i <= 150; ++i) records.push_back(wrapped("w" + std::to_string(i)));
    serve(records);
    install("w10");
    open();
    EXPECT_EQ(clicked(), (std::set<std::string>{"w10"}));

    // Installed since: one of the first page, one of the second.
    install("w20");
    install("w60");
    pullUp(2);
    EXPECT_EQ(clicked(), (std::set<std::string>{"w10", "w20", "w60"}));
    // Nothing changed on the device: the third page adds its own.
    install("w150");
    pullUp(3);
    EXPECT_EQ(clicked(), (std::set<std::string>{"w10", "w20", "w60", "w150"}));
    EXPECT_EQ(namesOf(QZDataManager::shareInstance().appClickedStoreArray()), clicked());
    EXPECT_EQ(listed().size(), 150u);

    // Page 1 again checks its records afresh, though the device did not change.
    write(table(store().userClickedAppListName()), {});
    screen_->paging().reload();
    screen_->updateData();
    waitForList(4);
    pullUp(5);
    EXPECT_EQ(clicked(), (std::set<std::string>{"w10", "w20", "w60"}));
}

TEST_F(AppCenterScaleTest, AReplyOfTenThousandRecordsHalfOfThemOnePackage) {
    Value::Array records;
    std::set<std::string> installed{"com.same"};
    {
        foundation::files::SyncScope durableOnce;
        install("com.same");
        for (int i = 0; i < 10000; ++i) {
            if (i % 2 == 0) {
                records.push_back(wrapped("com.same"));
                continue;
            }
            const std::string pkg = "w" + std::to_string(i);
            records.push_back(wrapped(pkg));
            if (i % 40 == 1) {
                install(pkg);
                installed.insert(pkg);
            }
        }
        ASSERT_TRUE(durableOnce.commit());
    }
    scriptList(lastPage(records));
    open();
    EXPECT_EQ(listed().size(), 10000u);
    EXPECT_EQ(screen_->tableViewDateArray().size(), 10000u);
    EXPECT_EQ(clicked(), installed);
    // The monitor's hosts come from the plug-in list of a tick before: a few
    // ticks find them, each one's background look landed before the next.
    for (int tick = 0; tick < 4 && namesOf(screen_->appListInstalledArray()) != installed; ++tick) {
        advance(std::chrono::seconds(5));
        ASSERT_TRUE(dispatch::waitForBackgroundWork(std::chrono::seconds(30)));
        uit::settle();
    }
    EXPECT_EQ(namesOf(screen_->appListInstalledArray()).size(), installed.size());
    EXPECT_EQ(screen_->appListInstalledArray().size(), installed.size()) << "each package once";
    EXPECT_EQ(namesOf(screen_->appListInstalledArray()), installed);
}

}  // namespace
}  // namespace applist_test
