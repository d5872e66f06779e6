#pragma once

// Set-up of the session-service tests: a fresh sandbox, a loopback HTTPS
// server whose CA the shared HTTP client trusts, and the application server
// address pointing at it.

#include <memory>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

namespace services_test {

class ServicesFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server_->baseUrl()), QZSettingsKey::IPTextField);
    }
    void TearDown() override {
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        foundation::SharedInstances::resetAll();  // the shared client closes its connections first
        server_.reset();
        LumenhallTest::TearDown();
    }

    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // Runs the main loop until the server has seen `count` requests on `path`
    // and the replies had time to arrive.
    bool waitFor(const std::string& path, std::size_t count = 1) {
        return runUntil([&] { return server_->requests(path).size() >= count; });
    }

    std::unique_ptr<test::HttpsTestServer> server_;
};

inline test::ScriptedReply json(std::string body, int status = 200) {
    test::ScriptedReply reply;
    reply.body = std::move(body);
    reply.status = status;
    return reply;
}

}  // namespace services_test
