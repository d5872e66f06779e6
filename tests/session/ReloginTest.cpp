// Re-login with the stored credentials against the loopback company server:
// waiting requests resumed in order, the session ended on refusal, the erase
// order, and the refusals before anything is sent.

#include <algorithm>
#include <filesystem>

#include "platform/foundation/Files.h"
#include "platform/ui/Label.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/LoginMethond/QZReloginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/hud/ProgressHUD.h"

namespace {

using foundation::Value;

constexpr const char* kLogin = "/tavrix/ryn/base/rest/login";

class ReloginTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        probeJailBreakBelowRoot();
        signIn();
    }

    QZReloginMethond& relogin() { return QZReloginMethond::sharedInstance(); }

    // Two waiting requests that record their turn in `resumed_`.
    void addWaiting() {
        for (int i = 1; i <= 2; ++i) relogin().requestListArray().push_back([this, i] { resumed_.push_back(i); });
    }

    // Starts a re-login answered with `answer` and waits until it was handled.
    void runWith(test::ScriptedReply answer) {
        server_->on("POST", kLogin, std::move(answer));
        const auto sent = server_->requests(kLogin).size();
        const auto huds = hudTexts().size();
        relogin().requestLogin();
        ASSERT_TRUE(runUntil([&] { return server_->requests(kLogin).size() > sent; }));
        // The reply is handled on the main loop after the transfer ends: the
        // re-login ends, or a notice says why it stays open.
        EXPECT_TRUE(runUntil([&] { return !relogin().isInRelogin() || hudTexts().size() > huds; }));
        dispatch::mainloop::drain();
    }

    std::vector<int> resumed_;
};

TEST_F(ReloginTest, SuccessResumesTheWaitingRequestsInOrder) {
    addWaiting();
    runWith(reply(R"({"code":"10","token":"tok-2","userID":"u7","userName":"alice","deviceId":"d-2"})"));

    const auto body = Value::fromJson(server_->requests(kLogin).front().body).value_or(Value());
    EXPECT_EQ(body.count(), 7u);
    EXPECT_EQ(body["orgCode"].stringValue(), "ACME");
    EXPECT_EQ(body["loginName"].stringValue(), "alice");
    EXPECT_EQ(body["loginPass"].stringValue(), "secret-pw");
    EXPECT_EQ(body["device"].count(), 8u);
    EXPECT_TRUE(body["topic"].isNothing());

    EXPECT_EQ(resumed_, (std::vector<int>{1, 2}));
    EXPECT_TRUE(relogin().requestListArray().empty());
    EXPECT_FALSE(relogin().isInRelogin());
    EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Home);
    EXPECT_EQ(store().sessionToken(), "tok-2");
    EXPECT_EQ(store().loginCompanyCode(), "ACME");
    EXPECT_EQ(store().clientPassword(), "secret-pw");

    const auto record = foundation::sandbox::documents() / QZReloginMethond::kLaunchRecordName;
    const auto plist = Value::fromPlist(foundation::files::readFile(record).value_or(""));
    ASSERT_TRUE(plist);
    EXPECT_EQ(plist->count(), 1u);
    EXPECT_TRUE((*plist)["launchedforApps"].stringValue().starts_with("launchedforApps.plist文件或设置为"));
}

TEST_F(ReloginTest, RefusalEndsTheSession) {
    const std::string stateError = QZLocalizedString("QZLoginViewController_device_state_error");
    const test::ScriptedReply refusals[] = {reply(R"({"code":"1"})"), reply("{}", 500)};
    for (const auto& refusal : refusals) {
        signIn();
        addWaiting();
        const int tokenInvalid = postedCount("tokenInvalid");
        server_->on("POST", kLogin, refusal);
        const auto before = server_->requests(kLogin).size();
        relogin().requestLogin();
        ASSERT_TRUE(runUntil([&] { return !relogin().isInRelogin(); })) << refusal.body;
        dispatch::mainloop::drain();
        EXPECT_EQ(server_->requests(kLogin).size(), before + 1);

        EXPECT_TRUE(resumed_.empty());
        EXPECT_TRUE(relogin().requestListArray().empty());
        EXPECT_EQ(QZAppStatusStore::current(), QZAppStatus::Login);
        EXPECT_EQ(store().clientPassword(), std::nullopt);
        EXPECT_EQ(store().sessionToken(), "");
        EXPECT_EQ(store().userNameLogInLastTime(), "alice");
        EXPECT_EQ(store().userIdLogInLastTime(), "u7");
        EXPECT_EQ(postedCount("tokenInvalid"), tokenInvalid + 1);
        const auto huds = hudTexts();
        EXPECT_NE(std::find(huds.begin(), huds.end(), stateError), huds.end()) << refusal.body;
    }
}

TEST_F(ReloginTest, NothingHappensWithoutStoredCredentials) {
    store().setClientPassword(std::string());
    addWaiting();
    relogin().requestLogin();
    dispatch::mainloop::drain();
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_TRUE(hudTexts().empty());
    EXPECT_TRUE(relogin().isInRelogin());
    EXPECT_EQ(relogin().requestListArray().size(), 2u);

    // No company code: its notice, nothing sent.
    store().setClientPassword(std::string("secret-pw"));
    store().setLoginCompanyCode(std::nullopt);
    relogin().requestLogin();
    EXPECT_EQ(hudTexts(), std::vector<std::string>{QZLocalizedString("QZLoginViewController_companyCode_isnull")});
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(ReloginTest, EraseOrderIsCarriedOutOnceThenTheSessionEnds) {
    server_->on("POST", "/tavrix/ryn/device/rest/appDeviceCallBack", reply(R"({"code":"10"})"));
    // An order not newer than the one carried out: nothing erased.
    store().setEraseTimestamp(std::string("2000"));
    addWaiting();
    runWith(reply(R"({"code":"93","token":"t93","timestamp":"1500"})"));
    EXPECT_EQ(postedCount("logOut"), 0);
    EXPECT_EQ(postedCount("tokenInvalid"), 1);
    EXPECT_TRUE(relogin().requestListArray().empty());
    EXPECT_TRUE(resumed_.empty());

    // No stored time stamp: erased with the reply's, then the session ends.
    signIn();
    store().setEraseTimestamp(std::nullopt);
    runWith(reply(R"({"code":"93","token":"t93","timestamp":"1600"})"));
    EXPECT_EQ(postedCount("logOut"), 1);
    EXPECT_EQ(postedCount("tokenInvalid"), 2);
    EXPECT_EQ(store().eraseTimestamp(), "1600");
    EXPECT_EQ(store().loginCompanyCode(), std::nullopt);

    // An order without a time stamp counts as 0: not newer than the one carried out...
    signIn();
    runWith(reply(R"({"code":"93","token":"t93"})"));
    EXPECT_EQ(postedCount("logOut"), 1);
    EXPECT_EQ(postedCount("tokenInvalid"), 3);
    EXPECT_EQ(store().eraseTimestamp(), "1600");

    // ...but with no erase time stamp stored it erases, and stores none.
    signIn();
    store().setEraseTimestamp(std::nullopt);
    runWith(reply(R"({"code":"93","token":"t93","timestamp":"soon"})"));
    EXPECT_EQ(postedCount("logOut"), 2);
    EXPECT_FALSE(store().eraseTimestamp());
    EXPECT_EQ(store().loginCompanyCode(), std::nullopt);
}

TEST_F(ReloginTest, UnknownCodeKeepsTheReloginOpen) {
    addWaiting();
    runWith(reply(R"({"code":"55"})"));
    EXPECT_EQ(hudTexts(), std::vector<std::string>{QZLocalizedString("QZRequest_server_connect_error")});
    EXPECT_TRUE(relogin().isInRelogin());
    EXPECT_EQ(relogin().requestListArray().size(), 2u);
    EXPECT_EQ(store().clientPassword(), "secret-pw");
}

}  // namespace
