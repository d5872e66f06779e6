// The feedback upload against the loopback HTTPS server: the tags, the save
// with its parameters and file part, the diagnostics zip and what is deleted
// once the server accepted the feedback.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "model/reply/QZReplyModels.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/network/feedback/QZFeedbackRequest.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

constexpr const char* kGroup = "group.com.lumenhall.feedback";
constexpr const char* kGetPath = "/tavrix/ryn/device/rest/getFeedback";
constexpr const char* kSavePath = "/tavrix/ryn/device/rest/saveFeedback";

// The feedback screen as the service sees it.
struct Screen : QZFeedbackRequestDelegate {
    int tagCalls = 0;
    std::shared_ptr<QZModelGetFeedbackData> data;
    std::vector<bool> commits;
    void didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& d) override {
        ++tagCalls;
        data = d;
    }
    void didCommitDataSucees(bool succeeded) override { commits.push_back(succeeded); }
};

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
    return names;
}

class FeedbackRequestTest : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        crashFolder_ = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        feedback_ = std::make_shared<QZFeedbackRequest>();
        screen_ = std::make_shared<Screen>();
        feedback_->setDelegate(screen_);
        // A wall time with milliseconds: the time sent is cut to whole seconds.
        clock().setWallNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(1767225600789)));
    }

    fs::path zipPath() const { return foundation::sandbox::documents() / "tavrixcrashInfo.zip"; }
    fs::path logDir() { return feedback_->rynLogPath(); }
    void write(const fs::path& path, const std::string& bytes) {
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, bytes)) << path;
    }
    // Two crash logs, two log files and the application's crash log.
    void plantDiagnostics() {
        write(crashFolder_ / "mail-crash.txt", "mail crashed");
        write(crashFolder_ / "chat-crash.txt", "chat crashed");
        write(logDir() / "QZLOG_20260101.xlog", "older log");
        write(logDir() / "QZLOG_20260102.xlog", "newest log");
        write(foundation::sandbox::documents() / "crash.log", "own crash");
    }
    void scriptSave(std::string reply) { server_->on("POST", kSavePath, requests_test::json(std::move(reply))); }
    // Sends and runs until the screen heard, then until the deletion ran.
    void save(const std::vector<std::string>& problems, bool isLog) {
        const auto before = screen_->commits.size();
        feedback_->requestSave("slow to open", problems, isLog);
        ASSERT_TRUE(runUntil([&] { return screen_->commits.size() > before; }, std::chrono::seconds(30)));
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
    }

    fs::path crashFolder_;
    std::shared_ptr<QZFeedbackRequest> feedback_;
    std::shared_ptr<Screen> screen_;
};

TEST_F(FeedbackRequestTest, SaveSendsTheParametersAndTheZipAsFilePart) {
    const struct {
        bool isLog;
        bool diagnostics;
        std::vector<std::string> problems;
        std::string problem;
        bool filePart;
    } cases[] = {
        {true, true, {"a", "b"}, "a,b", true},
        {true, false, {}, "", false},
        {false, true, {"闪退"}, "闪退", false},
    };
    scriptSave(R"({"code":11,"msg":"refused","data":""})");  // nothing is deleted between cases
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.isLog) + std::to_string(c.diagnostics));
        fs::remove_all(crashFolder_);
        fs::remove_all(logDir());
        fs::remove(zipPath());
        crashFolder_ = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        fs::remove(foundation::sandbox::documents() / "crash.log");
        if (c.diagnostics) plantDiagnostics();
        const auto before = server_->requests(kSavePath).size();
        save(c.problems, c.isLog);
        auto seen = server_->requests(kSavePath);
        ASSERT_EQ(seen.size(), before + 1);
        const auto& request = seen.back();

        auto query = Value::fromJson(request.queryValue("attrValArr").value_or(""));
        ASSERT_TRUE(query && query->isDictionary());
        EXPECT_EQ(query->count(), 3u);
        EXPECT_EQ((*query)["DeviceFeedback.Comment"].stringValue(), "slow to open");
        EXPECT_EQ((*query)["DeviceFeedback.Problem"].stringValue(), c.problem);
        const std::string time = (*query)["DeviceFeedback.Time"].stringValue();
        EXPECT_EQ(time, "1767225600000");
        EXPECT_FALSE(request.header("version")) << "an upload carries no version header";
        EXPECT_TRUE(request.header("Authorization"));

        EXPECT_EQ(fs::exists(zipPath()), c.diagnostics) << "the zip is made whatever the flag";
        ASSERT_EQ(request.parts.size(), 1u);
        const auto& part = request.parts.front();
        EXPECT_EQ(part.name, "file");
        if (c.filePart) {
            EXPECT_EQ(part.filename, "QZLOG_" + time + ".zip");
            EXPECT_EQ(part.contentType, "application/octet-stream");
            EXPECT_EQ(part.content, foundation::files::readFile(zipPath()).value_or("?"));
        } else {
            EXPECT_EQ(part.filename, "");
            EXPECT_EQ(part.content, "") << "a form with the one field file=\"\"";
        }
        EXPECT_EQ(screen_->commits.back(), false);
    }
}

TEST_F(FeedbackRequestTest, ZipHoldsCrashEntriesLastLogAndCrashLogFlat) {
    plantDiagnostics();
    write(crashFolder_ / "empty.txt", "");
    write(crashFolder_ / "with blanks 1.txt", "blanks");
    write(crashFolder_ / "崩溃日志.txt", "cjk");
    // What must not ride along: a link out of the folder, a subfolder, a pipe.
    write(root() / "secret.txt", "outside");
    fs::create_symlink(root() / "secret.txt", crashFolder_ / "link.txt");
    fs::create_symlink(root() / "missing.txt", crashFolder_ / "dangling.txt");
    write(crashFolder_ / "sub" / "inner.txt", "inner");
    ASSERT_EQ(::mkfifo((crashFolder_ / "pipe").c_str(), 0600), 0);
    write(logDir() / "QZLOG_9.xlog", "log 9");
    write(logDir() / "QZLOG_10.xlog", "log 10");

    auto made = feedback_->allCrashDataZipPath();
    ASSERT_EQ(made, zipPath().string());
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + zipPath().string() + "'");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(listing,
              "chat-crash.txt\nempty.txt\nmail-crash.txt\nwith blanks 1.txt\n崩溃日志.txt\nQZLOG_20260102.xlog\ncrash.log\n");
    auto entries = foundation::zip::readArchive(zipPath());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->back().bytes, "own crash");
    EXPECT_EQ((fs::status(zipPath()).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    // Nothing to pack: no zip is made.
    fs::remove(zipPath());
    fs::remove_all(crashFolder_);
    fs::remove_all(logDir());
    fs::remove(foundation::sandbox::documents() / "crash.log");
    EXPECT_EQ(feedback_->allCrashDataZipPath(), std::nullopt);
    EXPECT_FALSE(fs::exists(zipPath()));
}

TEST_F(FeedbackRequestTest, AcceptedSaveDeletesOnlyWhatWentOut) {
    test::ScriptedReply failure;
    failure.status = 500;
    failure.body = "broken";
    const struct {
        const char* what;
        bool isLog;
        std::optional<test::ScriptedReply> reply;  // nullopt: transport failure
        bool accepted;
        bool zipGoes;
        bool crashFilesGo;
    } cases[] = {
        {"log, 10", true, requests_test::json(R"({"code":10,"msg":"ok","data":"1"})"), true, true, true},
        {"no log, 10", false, requests_test::json(R"({"code":10,"msg":"ok","data":"1"})"), true, true, false},
        {"log, 11", true, requests_test::json(R"({"code":11,"msg":"no","data":""})"), false, false, false},
        {"no log, 11", false, requests_test::json(R"({"code":11,"msg":"no","data":""})"), false, false, false},
        {"log, no code", true, requests_test::json(R"({"msg":"ok","data":"1"})"), false, false, false},
        {"no log, no code", false, requests_test::json(R"({"msg":"ok","data":"1"})"), false, false, false},
        // The model takes a number for the text "data", as it does everywhere.
        {"log, data a number", true, requests_test::json(R"({"code":10,"msg":"ok","data":7})"), true, true, true},
        {"log, no msg", true, requests_test::json(R"({"code":10,"data":"1"})"), false, false, false},
        {"log, failure", true, failure, false, false, false},
        {"no log, failure", false, failure, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(crashFolder_);
        crashFolder_ = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        plantDiagnostics();
        server_->on("POST", kSavePath, [&](const test::RecordedRequest&) {
            // Arrives after the zip was made: it stays whatever the answer.
            write(crashFolder_ / "late-crash.txt", "late");
            return *c.reply;
        });
        save({"a"}, c.isLog);
        EXPECT_EQ(screen_->commits.back(), c.accepted);
        EXPECT_EQ(fs::exists(zipPath()), !c.zipGoes);
        std::set<std::string> expected{"late-crash.txt"};
        if (!c.crashFilesGo) expected.insert({"chat-crash.txt", "mail-crash.txt"});
        EXPECT_EQ(namesIn(crashFolder_), expected);
        EXPECT_EQ(namesIn(logDir()), (std::set<std::string>{"QZLOG_20260101.xlog", "QZLOG_20260102.xlog"}));
        EXPECT_TRUE(fs::exists(foundation::sandbox::documents() / "crash.log"));
    }
}

TEST_F(FeedbackRequestTest, CrashFileRewrittenAfterPackingStays) {
    plantDiagnostics();
    server_->on("POST", kSavePath, [&](const test::RecordedRequest&) {
        write(crashFolder_ / "mail-crash.txt", "mail crashed again, longer");
        return requests_test::json(R"({"code":10,"msg":"ok","data":"1"})");
    });
    save({}, true);
    EXPECT_EQ(namesIn(crashFolder_), std::set<std::string>{"mail-crash.txt"});
    EXPECT_FALSE(fs::exists(zipPath()));
}

TEST_F(FeedbackRequestTest, ReplyAfterTheScreenWentStillDeletes) {
    plantDiagnostics();
    scriptSave(R"({"code":10,"msg":"ok","data":"1"})");
    std::weak_ptr<Screen> gone = screen_;
    std::weak_ptr<QZFeedbackRequest> service = feedback_;
    feedback_->requestSave("bye", {}, true);
    screen_.reset();
    feedback_.reset();  // the screen held the only reference
    ASSERT_TRUE(runUntil([&] { return service.expired(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(namesIn(crashFolder_).empty());
    EXPECT_FALSE(fs::exists(zipPath()));
}

TEST_F(FeedbackRequestTest, CachePathIsTheLastLogByName) {
    EXPECT_EQ(feedback_->cachePath(), std::nullopt) << "no folder";
    ASSERT_TRUE(foundation::files::createDirectories(logDir()));
    EXPECT_EQ(feedback_->cachePath(), std::nullopt) << "empty folder";
    const struct {
        std::vector<std::string> names;
        std::string last;
    } cases[] = {
        {{"QZLOG_10", "QZLOG_9"}, "QZLOG_10"},
        {{"a", "A"}, "a"},  // a tie in case and width is broken by the bytes
        {{"QZLOG_20260102_2.xlog", "qzlog_20260102_10.xlog"}, "qzlog_20260102_10.xlog"},
    };
    for (const auto& c : cases) {
        fs::remove_all(logDir());
        for (const auto& name : c.names) write(logDir() / name, "x");
        EXPECT_EQ(feedback_->cachePath(), (logDir() / c.last).string());
    }
    EXPECT_EQ(feedback_->logPath(), logDir().string());
    EXPECT_EQ(QZFeedbackRequest::rynCrashPath(), std::nullopt);
    write(foundation::sandbox::documents() / "crash.log", "x");
    EXPECT_EQ(QZFeedbackRequest::rynCrashPath(), (foundation::sandbox::documents() / "crash.log").string());
}

TEST_F(FeedbackRequestTest, TagsReachTheScreenOnlyOnCodeTen) {
    std::string big(5 * 1024 * 1024, 'x');
    test::ScriptedReply failure;
    failure.status = 500;
    const struct {
        const char* what;
        test::ScriptedReply reply;
        bool heard;
    } cases[] = {
        {"code 10", requests_test::json(R"({"code":10,"msg":"ok","data":{"advice":["闪退","卡顿","耗电"],"phone":"400","other":"more"}})"),
         true},
        {"no msg", requests_test::json(R"({"code":10,"data":{"advice":["a"]}})"), false},
        {"code 11", requests_test::json(R"({"code":11,"msg":"no","data":{"advice":["a"]}})"), false},
        {"no code", requests_test::json(R"({"msg":"ok","data":{"advice":["a"]}})"), false},
        {"data a number", requests_test::json(R"({"code":10,"msg":"ok","data":5})"), false},
        {"5 MB other", requests_test::json(R"({"code":10,"msg":"ok","data":{"advice":[],"other":")" + big + "\"}}"),
         true},
        {"failure", failure, false},
    };
    // Every answer writes one log line: the sign that the screen would have heard by now.
    test::LogCapture log(root() / "capture");
    auto answers = [&] {
        const std::string text = log.text();
        std::size_t count = 0;
        for (auto at = text.find("feedback tags"); at != std::string::npos; at = text.find("feedback tags", at + 1))
            ++count;
        return count;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server_->on("POST", kGetPath, c.reply);
        const auto before = answers();
        *screen_ = Screen{};
        feedback_->requestGet();
        ASSERT_TRUE(runUntil([&] { return answers() > before; }, std::chrono::seconds(30)));
        EXPECT_EQ(screen_->tagCalls, c.heard ? 1 : 0);
        EXPECT_EQ(server_->requests(kGetPath).back().body, "{}");
    }
    // The first case's tags, as the screen got them.
    server_->on("POST", kGetPath, cases[0].reply);
    feedback_->requestGet();
    ASSERT_TRUE(runUntil([&] { return screen_->tagCalls == 1; }, std::chrono::seconds(30)));
    ASSERT_TRUE(screen_->data);
    EXPECT_EQ(screen_->data->advice, Value(Value::Array{Value("闪退"), Value("卡顿"), Value("耗电")}));
    EXPECT_EQ(screen_->data->phone, "400");
    EXPECT_EQ(screen_->data->other, "more");
}

}  // namespace
