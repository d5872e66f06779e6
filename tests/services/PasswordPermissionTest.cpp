// The password-change permission: reply rules, failure, and observers told of
// every assignment.

#include <vector>

#include "tests/services/ServicesFixture.h"
#include "utility/passwordPermission/QZPasswordPermission.h"

namespace {

// The permission request is posted here; the table test counts requests on it.
constexpr const char* kPath = "/tavrix/ryn/base/rest/getAdLdapStatus";

class PasswordPermissionTest : public services_test::ServicesFixture {
protected:
    // Asks once and runs the loop until the observer heard the answer.
    std::int32_t ask() {
        auto& holder = QZPasswordPermission::sharedInstance();
        const auto before = told_.size();
        holder.requestGetAdLdapStatus();
        // EXPECT rather than ASSERT, so a timed-out wait still returns the holder's current value
        // to the caller.
        EXPECT_TRUE(runUntil([&] { return told_.size() > before; }));
        return holder.permission();
    }
    void SetUp() override {
        ServicesFixture::SetUp();
        // The observer is tied to owner_; the last test shows an observer is dropped once its
        // owner is gone or removed.
        QZPasswordPermission::sharedInstance().addObserver(owner_, [this](std::int32_t v) { told_.push_back(v); });
    }
    // Lives as long as the fixture, so this observer stays registered until removed.
    std::shared_ptr<int> owner_ = std::make_shared<int>(0);
    std::vector<std::int32_t> told_;
};

TEST_F(PasswordPermissionTest, StartsUnknown) {
    // 2 is the value before any reply has been received.
    EXPECT_EQ(QZPasswordPermission::sharedInstance().permission(), 2);
}

// Code may be a string or a number; code 10 gives 0 for adStatus "0" or a missing adStatus and 1
// for any other string; any other code gives 1; no code or a non-string adStatus gives 2.
TEST_F(PasswordPermissionTest, RepliesTable) {
    const struct {
        const char* body;
        std::int32_t expected;
    } cases[] = {
        {R"({"code":"10","adStatus":"0"})", 0},
        {R"({"code":10,"adStatus":"1"})", 1},
        {R"({"code":"10","adStatus":"2"})", 1},
        {R"({"code":"10"})", 0},
        {R"({"code":"11","adStatus":"0"})", 1},
        {R"({"msg":"no code"})", 2},
        {R"({"code":"10","adStatus":{"x":1}})", 2},
    };
    for (const auto& c : cases) {
        server_->on("POST", kPath, services_test::json(c.body));
        EXPECT_EQ(ask(), c.expected) << c.body;
    }
    const auto requests = server_->requests(kPath);
    ASSERT_EQ(requests.size(), std::size(cases));
    // The request body is an empty JSON object.
    EXPECT_EQ(requests.front().body, "{}");
}

TEST_F(PasswordPermissionTest, FailureAfterAnAnswerGoesBackToUnknown) {
    server_->on("POST", kPath, services_test::json(R"({"code":"10","adStatus":"0"})"));
    EXPECT_EQ(ask(), 0);
    server_->on("POST", kPath, services_test::json("gone", 404));
    // A failed request after an answer puts the value back to 2, not the earlier 0.
    EXPECT_EQ(ask(), 2);
}

TEST_F(PasswordPermissionTest, ObserversHearEveryAssignmentUntilRemoved) {
    auto& holder = QZPasswordPermission::sharedInstance();
    holder.setPermissionType(1);
    holder.setPermissionType(1);
    // Setting the same value twice still notifies twice: every assignment is reported, not only
    // changes.
    EXPECT_EQ(told_, (std::vector<std::int32_t>{1, 1}));
    {
        auto other = std::make_shared<int>(1);
        int heard = 0;
        holder.addObserver(other, [&](std::int32_t) { ++heard; });
        holder.setPermissionType(0);
        EXPECT_EQ(heard, 1);
    }  // the second owner is gone: its observer is dropped
    holder.setPermissionType(2);
    holder.removeObserver(owner_);
    holder.setPermissionType(0);
    EXPECT_EQ(told_, (std::vector<std::int32_t>{1, 1, 0, 2}));
}

}  // namespace
