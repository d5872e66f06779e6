// Erase orders by their time stamp, through the two ways a reply reaches the
// device from the loopback company server: a reply with code 93 taken by the
// result-code handler, and the logout reply. The stored erase time stamp is
// none, smaller, equal or larger than the order's; the order's stamp is
// present, missing or not a number.

#include <gtest/gtest.h>

#include "tests/session/SessionFixture.h"
#include "utility/ErrorHandler/QZErrorHandler.h"
#include "utility/logOut/QZLogout.h"

namespace {

using requests_test::json;
using requests_test::Recorder;

constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";
constexpr const char* kLogoutPath = "/tavrix/ryn/base/rest/logout";
constexpr const char* kReportPath = "/tavrix/ryn/device/rest/appDeviceCallBack";

// Millisecond stamps, past 32 bits.
constexpr const char* kOrderStamp = "1700000001000";

struct EraseOrderCase {
    const char* stored;      // the stored erase time stamp, or nullptr for none
    const char* replyStamp;  // the member "timestamp" as JSON, or nullptr when the reply has none
    bool handlerErases;      // code 93 taken by the result-code handler
    const char* handlerLeaves;  // the erase time stamp afterwards (nullptr: none)
    const char* logoutLeaves;   // the same after the logout reply, which always erases
};

const char* const kPresent = "\"1700000001000\"";
const char* const kNoNumber = "\"soon\"";

const EraseOrderCase kCases[] = {
    // Nothing stored: every order erases; only a usable stamp is stored.
    {nullptr, kPresent, true, kOrderStamp, kOrderStamp},
    {nullptr, nullptr, true, nullptr, nullptr},
    {nullptr, kNoNumber, true, nullptr, nullptr},
    // A smaller stamp stored.
    {"1700000000999", kPresent, true, kOrderStamp, kOrderStamp},
    {"1700000000999", nullptr, false, "1700000000999", nullptr},
    {"1700000000999", kNoNumber, false, "1700000000999", nullptr},
    // The same stamp stored: this order was carried out.
    {kOrderStamp, kPresent, false, kOrderStamp, kOrderStamp},
    {kOrderStamp, nullptr, false, kOrderStamp, nullptr},
    {kOrderStamp, kNoNumber, false, kOrderStamp, nullptr},
    // A larger stamp stored.
    {"1700000001001", kPresent, false, "1700000001001", kOrderStamp},
    {"1700000001001", nullptr, false, "1700000001001", nullptr},
    {"1700000001001", kNoNumber, false, "1700000001001", nullptr},
};

std::optional<std::string> text(const char* value) { return value ? std::optional<std::string>(value) : std::nullopt; }

std::string eraseOrder(const EraseOrderCase& c) {
    std::string reply = R"({"code":93,"token":"t93")";
    if (c.replyStamp) reply += std::string(R"(,"timestamp":)") + c.replyStamp;
    return reply + "}";
}

class EraseOrderTableTest : public session_test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        server_->on("POST", kReportPath, json(R"({"code":10})"));
    }
    void TearDown() override {
        QZRequest::setReplyRouter(nullptr);
        SessionFixture::TearDown();
    }

    void prepare(const EraseOrderCase& c) {
        signIn();
        fillTables({"com.acme.mail"});
        writeAppFiles("com.acme.mail");
        store().setEraseTimestamp(text(c.stored));
    }

    // What an erase leaves, or what no erase keeps.
    void expectErased(bool erased, std::size_t reportsBefore, int logOutBefore) {
        EXPECT_EQ(postedCount("logOut") - logOutBefore, erased ? 1 : 0);
        EXPECT_EQ(Rowbase::shareDatabase()->vt_isExistTable("useru7"), !erased);
        EXPECT_EQ(hasSubfolders("com.acme.mail"), !erased);
        EXPECT_EQ(store().loginCompanyCode().has_value(), !erased);
        if (erased) {
            ASSERT_TRUE(runUntil([&] { return server_->requests(kReportPath).size() > reportsBefore; }));
            const auto report = server_->requests(kReportPath).back();
            EXPECT_EQ(foundation::Value::fromJson(report.body).value_or(foundation::Value())["callbackCode"],
                      foundation::Value("2"));
            EXPECT_EQ(report.header("connectToken"), std::optional<std::string>("t93"))
                << "the order's token became the session token and then the erase token";
        } else {
            dispatch::mainloop::drain();
            EXPECT_EQ(server_->requests(kReportPath).size(), reportsBefore) << "nothing reported";
        }
    }
};

TEST_F(EraseOrderTableTest, StoredStampAgainstTheOrdersStamp) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? c.stored : "none") << ", reply stamp "
                                        << (c.replyStamp ? c.replyStamp : "missing"));
        {
            SCOPED_TRACE("code 93 taken by the result-code handler");
            QZErrorHandler::installReplyRouter();
            prepare(c);
            const auto reports = server_->requests(kReportPath).size();
            const int logOuts = postedCount("logOut");
            server_->on("POST", kListPath, json(eraseOrder(c)));
            auto request = QZRequest::requestWithName("AppCenterAppList");
            ASSERT_TRUE(request);
            auto recorder = std::make_shared<Recorder>();
            request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
            const int taken = postedCount("updatePolicyCompleted");
            request->start();
            ASSERT_TRUE(runUntil([&] { return postedCount("updatePolicyCompleted") > taken; }));
            dispatch::mainloop::drain();
            EXPECT_EQ(recorder->finished, 0);
            EXPECT_EQ(recorder->failed, c.handlerErases ? 0 : 1) << "an order not carried out ends its request";
            expectErased(c.handlerErases, reports, logOuts);
            EXPECT_EQ(store().eraseTimestamp(), text(c.handlerLeaves));
            dispatch::mainloop::drain();
        }
        {
            SCOPED_TRACE("logout reply");
            QZRequest::setReplyRouter(nullptr);
            prepare(c);
            const auto reports = server_->requests(kReportPath).size();
            const int logOuts = postedCount("logOut");
            server_->on("POST", kLogoutPath, json(eraseOrder(c)));
            QZLogout::sharedInstance()->requestOfLogout();
            ASSERT_TRUE(runUntil([&] { return postedCount("logOut") > logOuts; })) << "the logout reply always erases";
            expectErased(true, reports, logOuts);
            EXPECT_EQ(store().eraseTimestamp(), text(c.logoutLeaves));
            dispatch::mainloop::drain();
        }
    }
}

}  // namespace
