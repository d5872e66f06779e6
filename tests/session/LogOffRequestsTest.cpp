// The requests around signing off that screens send themselves, against a
// loopback server standing in for the push server and the company server:
// the push subscription pair with its seven-member body and the push
// server's Basic credential, nothing sent while a token is missing, and the
// server log-out request with an empty body and the session's header.

#include <gtest/gtest.h>

#include "utility/encrypt/NSStringEncrypto.h"
#include "tests/session/SessionFixture.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/logOut/QZLogOffRequests.h"
#include "utility/network/QZRequestClassRegistry.h"

namespace {

using namespace session_test;
using requests_test::json;

// A push server request sent to the loopback server instead of the push server.
class LoopbackPushRequest : public QZRequest {
public:
    // Only the base URL differs from the wrapped request. The method and path suffix are
    // forwarded, so the loopback server sees the real paths.
    LoopbackPushRequest(std::string base, std::shared_ptr<QZRequest> real)
        : base_(std::move(base)), real_(std::move(real)) {}
    int requestMethod() const override { return real_->requestMethod(); }
    std::string serviceURLSuffix() const override { return real_->serviceURLSuffix(); }
    std::string baseURLString() const override { return base_; }

private:
    std::string base_;
    // Created once in SetUp and shared by every request the replacement factory makes.
    std::shared_ptr<QZRequest> real_;
};

class LogOffRequestsTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Saved before the push classes are replaced and restored in TearDown, so the loopback
        // factories do not remain registered for other tests.
        saved_ = QZRequestClassRegistry::shared().snapshot();
        signIn();
        auto& registry = QZRequestClassRegistry::shared();
        for (const char* name : {"QZRequestPushRegist", "QZRequestPushLogOff"}) {
            // The real class must already be registered. Its instance is created before the name
            // is re-registered, so the wrapper does not wrap itself.
            auto real = registry.create(name);
            ASSERT_TRUE(real) << name;
            // The base URL is captured by value when SetUp runs.
            registry.registerClass(name, [base = server_->baseUrl(), real] {
                return std::static_pointer_cast<QZRequest>(std::make_shared<LoopbackPushRequest>(base, real));
            });
        }
    }
    void TearDown() override {
        QZRequestClassRegistry::shared().restore(std::move(saved_));
        SessionFixture::TearDown();
    }

    QZRequestClassRegistry::Snapshot saved_;
};

TEST_F(LogOffRequestsTest, BothPushRequestsCarryTheSevenMembersAndTheBasicCredential) {
    // The HTTP Basic form: "Basic " followed by base64 of user, a colon and the password.
    const std::string basic =
        "Basic " + NSStringEncrypto::encodeBase64("pellora:" + QZKeySettings::text("PushBasicPassword"));
    const struct {
        const char* name;
        const char* path;
    } cases[] = {{"requestPushLogOff", "/portal/unsubscribe"}, {"requestPushRegist", "/portal/subscribe"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both methods are scripted, so the test holds whichever method the request uses.
        server_->on("POST", c.path, json(R"({"code":10})"));
        server_->on("GET", c.path, json(R"({"code":10})"));
        auto request = qzlogoff::pushServerRequest(c.name);
        ASSERT_TRUE(request);
        EXPECT_TRUE(request->isPush());
        EXPECT_EQ(run(request)->finished, 1);
        auto seen = only(c.path);
        EXPECT_EQ(seen.header("Authorization").value_or(""), basic);
        // The push server gets only the Basic credential, without the company session's headers.
        EXPECT_FALSE(seen.header("RYN")) << "no session headers";
        const auto& body = request->httpBody();
        EXPECT_EQ(body.size(), 7u);
        EXPECT_EQ(body.at("serial").stringValue(), QZKeySettings::text("PushSerial"));
        // The serial must match the settings value and be 44 characters long.
        EXPECT_EQ(body.at("serial").stringValue().size(), 44u);
        EXPECT_EQ(body.at("username").stringValue(), "alice");
        EXPECT_EQ(body.at("serverType").stringValue(), "portal");
        EXPECT_EQ(body.at("token").stringValue(), "aa11");
        EXPECT_EQ(body.at("voiptoken").stringValue(), "bb22");
        EXPECT_EQ(body.at("deviceType").stringValue(), "iOS");
        EXPECT_EQ(body.at("deviceModel").stringValue(), SSHardwareInfo::systemDeviceTypeFormatted(true));
        // The token is found in the query or the body, wherever the method places the members.
        EXPECT_NE((seen.target + seen.body).find("aa11"), std::string::npos) << "the members travel with the request";
    }
}

TEST_F(LogOffRequestsTest, NothingIsSentWhileAValueIsMissing) {
    struct Screen : std::enable_shared_from_this<Screen> {
        int calls = 0;
        void answered(QZRequest&) { ++calls; }
    };
    const struct {
        const char* name;
        std::function<void(QZLocalPersistenceUtil&)> lose;
    } cases[] = {
        {"no push token", [](QZLocalPersistenceUtil& s) { s.setPushToken(std::nullopt); }},
        {"empty push token", [](QZLocalPersistenceUtil& s) { s.setPushToken(std::string()); }},
        {"no VoIP token", [](QZLocalPersistenceUtil& s) { s.setVoipToken(std::nullopt); }},
        {"no user name", [](QZLocalPersistenceUtil& s) { s.setClientUserName(std::nullopt); }},
    };
    auto screen = std::make_shared<Screen>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Signing in again restores every value before this case removes one.
        signIn();
        c.lose(store());
        EXPECT_FALSE(qzlogoff::pushServerRequest("requestPushRegist"));
        // Refused before sending, and neither callback is called.
        EXPECT_FALSE(qzlogoff::requestPushLogOff(screen, &Screen::answered, &Screen::answered));
    }
    // Advancing two seconds gives any delayed callback or request time to appear before the counts
    // are checked.
    advance(std::chrono::seconds(2));
    EXPECT_EQ(screen->calls, 0);
    EXPECT_TRUE(server_->requests("/portal/unsubscribe").empty());
    EXPECT_TRUE(server_->requests("/portal/subscribe").empty());
}

TEST_F(LogOffRequestsTest, ServerLogOutRequestIsSignedWithTheSession) {
    const char* path = "/tavrix/ryn/base/rest/logout";
    server_->on("POST", path, json(R"({"code":10})"));
    server_->on("GET", path, json(R"({"code":10})"));
    auto recorder = std::make_shared<requests_test::Recorder>();
    ASSERT_TRUE(qzlogoff::logOutRequest(recorder, &requests_test::Recorder::didFinish,
                                        &requests_test::Recorder::didFail));
    EXPECT_TRUE(runUntil([&] { return recorder->calls() > 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(recorder->finished, 1);
    auto seen = only(path);
    EXPECT_TRUE(seen.header("Authorization")) << "the session's header";
    // A session credential is present but is not a Basic one, which separates it from the push
    // server's credential.
    EXPECT_FALSE(seen.header("Authorization").value_or("").starts_with("Basic "));
}

}  // namespace
