#pragma once

// Shared set-up of the request tests: a fresh sandbox, a loopback HTTPS
// server whose CA the shared HTTP client trusts as its system store, and the
// application server address pointing at it.

#include <memory>
#include <string>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/QZRequest.h"

namespace requests_test {

// A delegate that counts its callbacks and checks they run on the main thread.
struct Recorder : QZRequestDelegate, std::enable_shared_from_this<Recorder> {
    int finished = 0;
    int failed = 0;
    bool offMain = false;
    foundation::Value result;
    std::shared_ptr<foundation::Error> error;

    void didFinish(QZRequest& request) {
        ++finished;
        offMain |= !dispatch::isMainThread();
        result = request.result();
    }
    void didFail(QZRequest& request) {
        ++failed;
        offMain |= !dispatch::isMainThread();
        error = request.error();
    }
    int calls() const { return finished + failed; }
};

class RequestFixture : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server_->baseUrl()), QZSettingsKey::IPTextField);
    }
    void TearDown() override {
        // Work still queued (a screen's start-up requests, a refresh) uses the
        // shared instances: it ends before they go.
        EXPECT_TRUE(dispatch::waitForBackgroundWork()) << "background work still running at the end of the test";
        foundation::SharedInstances::resetAll();  // the shared client closes its connections first
        server_.reset();
        LumenhallTest::TearDown();
    }

    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // Starts the request with a fresh recorder as its delegate and runs the
    // main loop until one callback ran; expects exactly one, on the main thread.
    std::shared_ptr<Recorder> run(const std::shared_ptr<QZRequest>& request) {
        auto recorder = std::make_shared<Recorder>();
        request->setDelegate(recorder, &Recorder::didFinish, &Recorder::didFail);
        request->start();
        // Generous: a loaded machine can take long for the large replies; done ends it early.
        EXPECT_TRUE(runUntil([&] { return recorder->calls() > 0; }, std::chrono::seconds(60))) << "no callback";
        dispatch::mainloop::drain();
        EXPECT_EQ(recorder->calls(), 1);
        EXPECT_FALSE(recorder->offMain);
        return recorder;
    }

    // The single request the server received on `path`.
    test::RecordedRequest only(const std::string& path) {
        auto seen = server_->requests(path);
        EXPECT_EQ(seen.size(), 1u) << path;
        return seen.empty() ? test::RecordedRequest{} : seen.front();
    }

    std::unique_ptr<test::HttpsTestServer> server_;
};

// A scripted reply with the body and the HTTP status.
inline test::ScriptedReply json(std::string body, int status = 200) {
    test::ScriptedReply reply;
    reply.body = std::move(body);
    reply.status = status;
    return reply;
}

}  // namespace requests_test
