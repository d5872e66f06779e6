// The helpers of the application-change service: the unreadable-reply
// dialog, copying the user table into the clicked table, the record and
// element differences, and the click times.

#include "platform/ui/AlertController.h"
#include "platform/ui/Device.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/RunCommand.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/time/QZTimeCalculate.h"

namespace {

using foundation::Value;
using Records = QZGetAppChangesRequest::Records;

std::shared_ptr<QZModelAppCommonInfo> row(const std::string& pkg, const std::string& version) {
    auto r = std::make_shared<QZModelAppCommonInfo>();
    r->pkgName = pkg;
    r->versionName = version;
    r->appName = "name of " + pkg;
    return r;
}

std::string names(const Records& records) {
    std::string out;
    for (const auto& r : records) out += *r->pkgName + "@" + *r->versionName + " ";
    return out;
}

class AppChangesHelpersTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        signIn();
        fillTables({});
        store().setClientUserFileName("useru7");
        store().setUserClickedAppListName("appListClickedu7");
    }
};

TEST_F(AppChangesHelpersTest, UnreadableReplyDialogAsksToSignInAgain) {
    QZGetAppChangesRequest::responseDataTransformToModelError(Value("ignored"));
    dispatch::mainloop::drain();
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(window_->rootViewController()->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), QZLocalizedString("alertView_remind_top_title"));
    EXPECT_EQ(alert->message(), QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                    QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
}

TEST_F(AppChangesHelpersTest, RecordsMissingFromTheSecondListComeFromTheEnd) {
    const Records records{row("com.a", "1.0"), row("com.b", "1.0"), row("com.a", "2.0"), row("com.c", "1.0")};
    const Records others{row("com.a", "1.0"), row("com.c", "9.9"), row("com.b", "1.0")};
    EXPECT_EQ(names(QZGetAppChangesRequest::getTheDataFromArray(records, others)), "com.c@1.0 com.a@2.0 ");
    EXPECT_EQ(names(QZGetAppChangesRequest::getTheDataFromArray(records, {})), "com.c@1.0 com.a@2.0 com.b@1.0 com.a@1.0 ");

    const Value::Array first{Value("a"), Value(1), Value::dict({{"k", "v"}})};
    const Value::Array second{Value("b"), Value(1), Value::dict({{"k", "v"}}), Value("a"), Value("1")};
    // The result holds the elements of the second array that are absent from the first, in the
    // second array's order. The string "1" is kept because the first array holds the number 1. The
    // equal dictionaries and "a" drop out.
    EXPECT_EQ(QZGetAppChangesRequest::checkDifElementArray1(first, second), (Value::Array{Value("b"), Value("1")}));
}

TEST_F(AppChangesHelpersTest, UserTableIsCopiedIntoTheClickedTableByBand) {
    auto db = Rowbase::shareDatabase();
    for (const auto& r : {row("com.a", "1.0"), row("com.b", "2.0"), row("com.c", "1.0")})
        ASSERT_TRUE(db->vt_insertTable("useru7", *r));
    ASSERT_TRUE(db->vt_insertTable("appListClickedu7", *row("com.b", "2.0")));
    ASSERT_TRUE(db->vt_insertTable("appListClickedu7", *row("com.c", "0.9")));

    // 12: only the rows the clicked table lacks, taken from the end.
    ui::Device::current().setSystemVersion("12.0");
    QZGetAppChangesRequest::synchronousInstalledTableAndUserClickedTable(*db);
    EXPECT_EQ(sql("select pkgName, versionName from appListClickedu7 order by pkid"),
              "com.b|2.0\ncom.c|0.9\ncom.c|1.0\ncom.a|1.0\n");

    // 11.x: the clicked table becomes the user table.
    ui::Device::current().setSystemVersion("11.2");
    QZGetAppChangesRequest::synchronousInstalledTableAndUserClickedTable(*db);
    EXPECT_EQ(sql("select pkgName, versionName from appListClickedu7 order by pkid"), "com.a|1.0\ncom.b|2.0\ncom.c|1.0\n");

    // Without a clicked table name nothing is written.
    store().setUserClickedAppListName("");
    ASSERT_TRUE(db->vt_insertTable("useru7", *row("com.d", "1.0")));
    // com.d was just added to the user table, yet the clicked table keeps its 3 rows. With an
    // empty clicked-table name, the copy writes nothing.
    QZGetAppChangesRequest::synchronousInstalledTableAndUserClickedTable(*db);
    EXPECT_EQ(sql("select count(*) from appListClickedu7"), "3\n");
}

TEST_F(AppChangesHelpersTest, ClickTimeIsStoredUnderTheNameBesideTheOthers) {
    // An earlier entry is stored first, so the check shows that recording adds a key and does not
    // replace the dictionary.
    store().setClickedTime(Value::Dictionary{{"com.old", Value("2025-12-31 23:00:00")}});
    QZGetAppChangesRequest::recordButtonClickedTime("com.a");
    const auto times = store().clickedTime();
    ASSERT_TRUE(times);
    EXPECT_EQ(times->at("com.old").stringValue(), "2025-12-31 23:00:00");
    EXPECT_EQ(times->at("com.a").stringValue(), QZTimeCalculate::sharedInstance().getCurrentTime());
}

}  // namespace
