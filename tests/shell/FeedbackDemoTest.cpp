// The demo server's feedback endpoints, as the feedback upload meets them:
// the tags, and a save whose zip the server keeps as "demo-feedback.zip" in
// its device folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Queue.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/feedback/QZFeedbackRequest.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;

// Records the delegate calls that the test polls: the last feedback data received, and each commit
// result in arrival order.
struct Screen : QZFeedbackRequestDelegate {
    std::shared_ptr<QZModelGetFeedbackData> data;
    std::vector<bool> commits;
    void didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& d) override { data = d; }
    void didCommitDataSucees(bool succeeded) override { commits.push_back(succeeded); }
};

class FeedbackDemoTest : public test::LumenhallTest {
protected:
    // Starts the demo server as a background shell job. `echo $!` prints its process id, which
    // `runCommand` returns as output. The server's output goes to a log that is shown if no
    // address appears.
    void SetUp() override {
        LumenhallTest::SetUp();
        server_ = root() / "demo-device";
        const fs::path ready = server_ / "ready";
        const std::string start = "'" LUMENHALL_BUILD_DIR "/tools/lumenhall-demo-server' --replies '" LUMENHALL_SOURCE_DIR
                                  "/tools/demo-server/replies.json' --directory '" LUMENHALL_SOURCE_DIR
                                  "/tools/demo-server/directory.json' --home '" +
                                  server_.string() + "' --bundle '" LUMENHALL_BUILD_DIR "/lumenhall/resources' --ready '" +
                                  ready.string() + "' > '" + (root() / "demo-server.log").string() + "' 2>&1 & echo $!";
        // The device folder must exist before the server is started with it as `--home` and the
        // `ready` file inside it.
        fs::create_directories(server_);
        auto [status, pid] = test::runCommand(start);
        ASSERT_EQ(status, 0);
        pid_ = std::stoi(pid);
        // The server writes its address when it listens.
        for (int i = 0; i < 400 && !(fs::exists(ready) && fs::file_size(ready) > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::string address;
        // Reads only the first whitespace-delimited word of the file as the address.
        std::ifstream(ready) >> address;
        ASSERT_FALSE(address.empty()) << foundation::files::readFile(root() / "demo-server.log").value_or("");
        // Trusts the CA file the server keeps in its device folder, so requests to it can be
        // verified.
        net::HttpClient::shared().setSystemCaFile(server_ / "demo-ca.pem");
        // The feedback request reads the server address from the `IPTextField` setting.
        QZLocalPersistenceUtil::setObject(foundation::Value(address), QZSettingsKey::IPTextField);
        veskit::QZSandboxSDK::setAppGroupIdentifier("group.com.lumenhall.feedbackdemo");
    }
    // Waits for background work before resetting the shared instances. The server is signalled
    // only when a process id was parsed.
    void TearDown() override {
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        foundation::SharedInstances::resetAll();
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        LumenhallTest::TearDown();
    }

    fs::path server_;  // the demo server's device folder
    int pid_ = 0;
};

TEST_F(FeedbackDemoTest, TagsAndASaveWithLogsReachTheDemoServer) {
    auto feedback = std::make_shared<QZFeedbackRequest>();
    auto screen = std::make_shared<Screen>();
    feedback->setDelegate(screen);
    feedback->requestGet();
    ASSERT_TRUE(runUntil([&] { return screen->data != nullptr; }, std::chrono::seconds(30)));
    // The demo server's tags arrive as the data's `advice`, with exactly three entries.
    ASSERT_EQ(screen->data->advice.count(), 3u);

    // The crash file's name contains a space; the zip listing below must keep the name as it is.
    auto crashFolder = fs::path(*veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder());
    ASSERT_TRUE(foundation::files::writeFileAtomic(crashFolder / "mail crash.txt", "crashed"));
    ASSERT_TRUE(foundation::files::writeFileAtomic(fs::path(feedback->rynLogPath()) / "QZLOG_1.xlog", "log"));
    // Saves with the first tag, and `true` asks for the logs to go along. The crash file and the
    // `.xlog` written above are what the archive should carry.
    feedback->requestSave("demo", {screen->data->advice[0].stringValue()}, true);
    ASSERT_TRUE(runUntil([&] { return !screen->commits.empty(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(screen->commits.front());

    // `unzip -Z1` prints one entry name per line, which makes the exact comparison below possible.
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + (server_ / "demo-feedback.zip").string() + "'");
    EXPECT_EQ(status, 0) << listing;
    // The crash file is listed before the log file, and nothing else is in the archive.
    EXPECT_EQ(listing, "mail crash.txt\nQZLOG_1.xlog\n");
}

}  // namespace
