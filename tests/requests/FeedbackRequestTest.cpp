// The feedback upload against the loopback HTTPS server: the tags, the save
// with its parameters and file part, the diagnostics zip and what is deleted
// once the server accepted the feedback.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "model/reply/QZReplyModels.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/GlobalQueueHold.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/network/feedback/QZFeedbackRequest.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

// The crash folder is resolved from this app group, which the fixture sets before asking for the
// folder.
constexpr const char* kGroup = "group.com.lumenhall.feedback";
constexpr const char* kGetPath = "/tavrix/ryn/device/rest/getFeedback";
constexpr const char* kSavePath = "/tavrix/ryn/device/rest/saveFeedback";

// The feedback screen as the service sees it.
struct Screen : QZFeedbackRequestDelegate {
    // tagCalls counts the deliveries of tags and data keeps the last one delivered; commits
    // records every save outcome in order.
    int tagCalls = 0;
    std::shared_ptr<QZModelGetFeedbackData> data;
    std::vector<bool> commits;
    void didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& d) override {
        ++tagCalls;
        data = d;
    }
    void didCommitDataSucees(bool succeeded) override { commits.push_back(succeeded); }
};

// Lists the names directly inside the folder. A folder that does not exist gives an empty set,
// because the error_code overload reports the problem instead of throwing.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
    return names;
}

// A file of `size` bytes that takes no room on the disk, made at once.
void sparseFile(const fs::path& path, std::uintmax_t size) {
    // ftruncate extends the empty file to its full size without writing any bytes, so even a 4 GiB
    // file is created instantly and takes no blocks on a file system that supports sparse files.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0) << path;
    ::close(fd);
}

// Bytes that do not compress, as a crash dump's would not.
std::string incompressible(std::size_t size) {
    // A xorshift generator with shifts 13, 7 and 17 and a fixed seed. The bytes are the same on
    // every run, yet a compressor finds no pattern in them; each step keeps only the low byte of
    // x.
    std::string bytes(size, '\0');
    std::uint64_t x = 88172645463325252ull;
    for (auto& b : bytes) {
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        b = static_cast<char>(x);
    }
    return bytes;
}

// Writes a file under its own name (a whole write's temporary name would be
// longer than the longest name a folder takes).
void writeInPlace(const fs::path& path, const std::string& bytes) {
    // A plain ofstream opens the final name directly. The good() check catches a name the file
    // system refuses.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << path;
}

// Entry name to content of an uploaded zip.
std::map<std::string, std::string> entriesOf(const std::string& zipBytes) {
    std::map<std::string, std::string> entries;
    std::string error;
    // readArchiveData parses the zip bytes in memory. On failure the error is recorded and the map
    // stays empty, so the comparisons that follow fail visibly.
    auto read = foundation::zip::readArchiveData(zipBytes, &error);
    EXPECT_TRUE(read) << error;
    if (read)
        for (auto& entry : *read) entries[entry.name] = std::move(entry.bytes);
    return entries;
}

class FeedbackRequestTest : public requests_test::RequestFixture {
protected:
    // The group must be set before the crash folder is resolved, and the delegate must be set
    // before any request is sent, so that every reply reaches the screen.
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
    // The log folder comes from the service itself, so the test writes its log files exactly where
    // the service reads them.
    fs::path logDir() { return feedback_->rynLogPath(); }
    void write(const fs::path& path, const std::string& bytes) {
        ASSERT_TRUE(foundation::files::writeFileAtomic(path, bytes)) << path;
    }
    // Two crash logs, two log files and the application's crash log.
    void plantDiagnostics() {
        write(crashFolder_ / "mail-crash.txt", "mail crashed");
        write(crashFolder_ / "chat-crash.txt", "chat crashed");
        // Two logs, so that only the newest by name, QZLOG_20260102.xlog, is the one packed.
        write(logDir() / "QZLOG_20260101.xlog", "older log");
        write(logDir() / "QZLOG_20260102.xlog", "newest log");
        write(foundation::sandbox::documents() / "crash.log", "own crash");
    }
    void scriptSave(std::string reply) { server_->on("POST", kSavePath, requests_test::json(std::move(reply))); }
    // Sends and runs until the screen heard, then until the deletion ran.
    void save(const std::vector<std::string>& problems, bool isLog) {
        // The commit count is taken beforehand so that an earlier commit cannot end the wait.
        // After the screen has heard, waitForBackgroundWork lets any deletion finish before the
        // folders are inspected.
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
    // With code 11 nothing is deleted, so each case clears all four locations itself before
    // planting files.
    scriptSave(R"({"code":11,"msg":"refused","data":""})");  // nothing is deleted between cases
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.isLog) + std::to_string(c.diagnostics));
        fs::remove_all(crashFolder_);
        fs::remove_all(logDir());
        fs::remove(zipPath());
        // The folder path is asked for again after removal, so crashFolder_ matches the path the
        // service uses.
        crashFolder_ = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        fs::remove(foundation::sandbox::documents() / "crash.log");
        if (c.diagnostics) plantDiagnostics();
        const auto before = server_->requests(kSavePath).size();
        save(c.problems, c.isLog);
        auto seen = server_->requests(kSavePath);
        ASSERT_EQ(seen.size(), before + 1);
        const auto& request = seen.back();

        // The parameters travel in the query string as one JSON dictionary under attrValArr, with
        // exactly three keys. Problems are joined with commas: {"a","b"} becomes "a,b" and an
        // empty list becomes "".
        auto query = Value::fromJson(request.queryValue("attrValArr").value_or(""));
        ASSERT_TRUE(query && query->isDictionary());
        EXPECT_EQ(query->count(), 3u);
        EXPECT_EQ((*query)["DeviceFeedback.Comment"].stringValue(), "slow to open");
        EXPECT_EQ((*query)["DeviceFeedback.Problem"].stringValue(), c.problem);
        const std::string time = (*query)["DeviceFeedback.Time"].stringValue();
        EXPECT_EQ(time, "1767225600000");
        EXPECT_FALSE(request.header("version")) << "an upload carries no version header";
        EXPECT_TRUE(request.header("Authorization"));

        // In the third case, with isLog false, the zip is still built because diagnostics exist,
        // but only isLog attaches it. Otherwise the part named file is sent with no filename and
        // no content.
        EXPECT_EQ(fs::exists(zipPath()), c.diagnostics) << "the zip is made whatever the flag";
        ASSERT_EQ(request.parts.size(), 1u);
        const auto& part = request.parts.front();
        EXPECT_EQ(part.name, "file");
        if (c.filePart) {
            // The part's filename is built from the time that was sent: "QZLOG_1767225600000.zip".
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
    // An empty file, a name with spaces and a CJK name are all packed under their names unchanged.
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

    // allCrashDataZipPath returns the zip's path in Documents when it packed something.
    auto made = feedback_->allCrashDataZipPath();
    ASSERT_EQ(made, zipPath().string());
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + zipPath().string() + "'");
    EXPECT_EQ(status, 0);
    // Crash files come first, sorted by their bytes, so the CJK name sorts after the ASCII names.
    // After them come only the newest log by name and then Documents' crash.log. The links, the
    // subfolder and the pipe are absent.
    EXPECT_EQ(listing,
              "chat-crash.txt\nempty.txt\nmail-crash.txt\nwith blanks 1.txt\n崩溃日志.txt\nQZLOG_20260102.xlog\ncrash.log\n");
    auto entries = foundation::zip::readArchive(zipPath());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->back().bytes, "own crash");
    // The zip is readable and writable by its owner only.
    EXPECT_EQ((fs::status(zipPath()).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);

    // Nothing to pack: no zip is made.
    fs::remove(zipPath());
    fs::remove_all(crashFolder_);
    fs::remove_all(logDir());
    fs::remove(foundation::sandbox::documents() / "crash.log");
    // With no crash files, no logs and no crash.log, the method returns nullopt and writes no zip.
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
        // The server's thread takes its own copies: the next case sets the folder anew.
        server_->on("POST", kSavePath, [this, folder = crashFolder_, reply = *c.reply](const test::RecordedRequest&) {
            // Arrives after the zip was made: it stays whatever the answer.
            write(folder / "late-crash.txt", "late");
            return reply;
        });
        save({"a"}, c.isLog);
        EXPECT_EQ(screen_->commits.back(), c.accepted);
        EXPECT_EQ(fs::exists(zipPath()), !c.zipGoes);
        std::set<std::string> expected{"late-crash.txt"};
        if (!c.crashFilesGo) expected.insert({"chat-crash.txt", "mail-crash.txt"});
        EXPECT_EQ(namesIn(crashFolder_), expected);
        // The log files and the Documents crash.log are packed but are never deleted, whatever the
        // answer.
        EXPECT_EQ(namesIn(logDir()), (std::set<std::string>{"QZLOG_20260101.xlog", "QZLOG_20260102.xlog"}));
        EXPECT_TRUE(fs::exists(foundation::sandbox::documents() / "crash.log"));
    }
}

TEST_F(FeedbackRequestTest, CrashFileRewrittenAfterPackingStays) {
    plantDiagnostics();
    // After packing, mail-crash.txt is rewritten with new content. The accepted save deletes
    // chat-crash.txt, which went out unchanged, and keeps the rewritten file.
    server_->on("POST", kSavePath, [this, folder = crashFolder_](const test::RecordedRequest&) {
        write(folder / "mail-crash.txt", "mail crashed again, longer");
        return requests_test::json(R"({"code":10,"msg":"ok","data":"1"})");
    });
    save({}, true);
    EXPECT_EQ(namesIn(crashFolder_), std::set<std::string>{"mail-crash.txt"});
    EXPECT_FALSE(fs::exists(zipPath()));
}

TEST_F(FeedbackRequestTest, ReplyAfterTheScreenWentStillDeletes) {
    plantDiagnostics();
    scriptSave(R"({"code":10,"msg":"ok","data":"1"})");
    // Weak pointers let the test watch both objects go away without keeping either of them alive.
    std::weak_ptr<Screen> gone = screen_;
    std::weak_ptr<QZFeedbackRequest> service = feedback_;
    feedback_->requestSave("bye", {}, true);
    screen_.reset();
    feedback_.reset();  // the screen held the only reference
    // The service expires only once the work still in flight has let go of it. The deletion must
    // still happen, even though no delegate is left to hear the answer.
    ASSERT_TRUE(runUntil([&] { return service.expired(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(namesIn(crashFolder_).empty());
    EXPECT_FALSE(fs::exists(zipPath()));
}

// One crash log whose name no zip holds as it is, and a 4 GiB crash file,
// once cost the whole archive (and, as nothing was deleted, every later one):
// now the good files arrive, and the main loop runs while the zip waits.
TEST_F(FeedbackRequestTest, OddNamesAndAHugeFileLeaveTheGoodFilesPackedOffTheMainThread) {
    plantDiagnostics();
    // The first two bytes of this name are not valid UTF-8. Each invalid byte becomes '_' in the
    // zip, which gives "__odd.log".
    write(crashFolder_ / "\xff\xfe" "odd.log", "not utf-8");
    write(crashFolder_ / "C:crash.log", "drive form");
    // 4 << 30 = 4294967296 bytes, above the bound for one file, so this file is left out and the
    // log records its size.
    sparseFile(crashFolder_ / "huge.dmp", std::uintmax_t(4) << 30);
    scriptSave(R"({"code":10,"msg":"ok","data":"1"})");
    test::LogCapture log(root() / "capture");

    // The hold keeps global-queue work from running until release(). The posted main-loop task can
    // therefore run and see neither a zip nor a save request while the packing waits.
    test::GlobalQueueHold hold;
    feedback_->requestSave("slow to open", {"a"}, true);
    bool ran = false;
    bool zipThere = true;
    // Each flag starts opposite to the value the test expects, so a task that never ran cannot
    // pass.
    std::size_t saves = 1;
    dispatch::mainloop::post([&] {
        ran = true;
        zipThere = fs::exists(zipPath());
        saves = server_->requests(kSavePath).size();
    });
    ASSERT_TRUE(runUntil([&] { return ran; }, std::chrono::seconds(30)));
    EXPECT_FALSE(zipThere) << "the zip is made off the main thread";
    EXPECT_EQ(saves, 0u);
    EXPECT_TRUE(screen_->commits.empty());
    hold.release();
    ASSERT_TRUE(runUntil([&] { return !screen_->commits.empty(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(screen_->commits.back());

    const auto seen = server_->requests(kSavePath);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].parts.size(), 1u);
    const fs::path received = root() / "received.zip";
    write(received, seen[0].parts[0].content);
    const auto [status, listing] = test::runCommand("unzip -Z1 '" + received.string() + "'");
    EXPECT_EQ(status, 0);
    // Entries follow the order of the original names, not the safe ones. "C:" sorts first and the
    // name starting with 0xff sorts after the ASCII names, even though "__odd.log" would sort
    // before "chat" as written.
    EXPECT_EQ(listing, "C_crash.log\nchat-crash.txt\nmail-crash.txt\n__odd.log\nQZLOG_20260102.xlog\ncrash.log\n");
    // unzip -tq checks every entry's CRC, so an archive truncated by the skipped huge file would
    // fail here.
    const auto [testStatus, testOutput] = test::runCommand("unzip -tq '" + received.string() + "'");
    EXPECT_EQ(testStatus, 0) << testOutput;
    auto entries = entriesOf(seen[0].parts[0].content);
    EXPECT_EQ(entries["__odd.log"], "not utf-8");
    EXPECT_EQ(entries["C_crash.log"], "drive form");

    // What went out is deleted; the file left out stays, and the log says why.
    EXPECT_EQ(namesIn(crashFolder_), std::set<std::string>{"huge.dmp"});
    EXPECT_FALSE(fs::exists(zipPath()));
    const std::string text = log.text();
    EXPECT_NE(text.find("huge.dmp holds 4294967296 bytes"), std::string::npos) << text;
    EXPECT_NE(text.find("goes into the zip as __odd.log"), std::string::npos) << text;
}

TEST_F(FeedbackRequestTest, EveryKindOfCrashFolderEntryIsLeftOutOrPacked) {
    // 251 'n' bytes plus ".log" make 255. writeInPlace is used because a temporary name built from
    // this one would be too long.
    const std::string longName = std::string(251, 'n') + ".log";  // 255 bytes, the most a name may have
    std::string longOdd = longName;
    // Only the first byte is invalid, so only it becomes '_'.
    longOdd[0] = '\xff';
    write(root() / "outside.txt", "outside");
    ASSERT_EQ(::mkfifo((root() / "pipe").c_str(), 0600), 0);
    const std::uintmax_t fileBound = QZFeedbackRequest::kMaxDiagnosticFileBytes;
    // The bytes cannot shrink when compressed, so the second such file cannot squeeze under the
    // zip's bound by compressing.
    const std::string big = incompressible(fileBound);  // one fits, two do not
    using Folder = const fs::path&;
    // Links of every kind, pipes, sockets and folders stay unpacked. Unsafe bytes in a name each
    // become '_'; for example "\xc3\x28.log" gives "_(.log", because only the lone lead byte is
    // invalid. If a safe name collides with a real file, the odd file stays and the real one keeps
    // the name.
    const struct {
        const char* what;
        std::function<void(Folder)> plant;
        std::map<std::string, std::string> packed;  // besides good.txt
        std::set<std::string> stays;                // after the accepted save
    } cases[] = {
        {"link to a file outside", [&](Folder f) { fs::create_symlink(root() / "outside.txt", f / "link.txt"); },
         {}, {"link.txt"}},
        {"dangling link", [&](Folder f) { fs::create_symlink(root() / "missing", f / "dangling.txt"); }, {},
         {"dangling.txt"}},
        {"link to a named pipe", [&](Folder f) { fs::create_symlink(root() / "pipe", f / "piped.log"); }, {},
         {"piped.log"}},
        {"named pipe", [](Folder f) { ASSERT_EQ(::mkfifo((f / "pipe").c_str(), 0600), 0); }, {}, {"pipe"}},
        {"socket", [](Folder f) { ASSERT_EQ(::mknod((f / "socket").c_str(), S_IFSOCK | 0600, 0), 0); }, {},
         {"socket"}},
        {"folder", [&](Folder f) { write(f / "sub" / "inner.txt", "inner"); }, {}, {"sub"}},
        {"255-byte name", [&](Folder f) { writeInPlace(f / longName, "long"); }, {{longName, "long"}}, {}},
        {"255-byte name, not UTF-8", [&](Folder f) { writeInPlace(f / longOdd, "long odd"); },
         {{"_" + longName.substr(1), "long odd"}}, {}},
        {"newline", [&](Folder f) { write(f / "crash\n2.log", "nl"); }, {{"crash_2.log", "nl"}}, {}},
        {"control character", [&](Folder f) { write(f / "crash\x01.log", "ctl"); }, {{"crash_.log", "ctl"}}, {}},
        {"tab and delete", [&](Folder f) { write(f / "a\tb\x7f.log", "tab"); }, {{"a_b_.log", "tab"}}, {}},
        {"not UTF-8", [&](Folder f) { write(f / "\xc3\x28.log", "bad"); }, {{"_(.log", "bad"}}, {}},
        {"drive form", [&](Folder f) { write(f / "C:crash.log", "drive"); }, {{"C_crash.log", "drive"}}, {}},
        {"backslash", [&](Folder f) { write(f / "a\\b.log", "back"); }, {{"a_b.log", "back"}}, {}},
        {"name taken once made safe",
         [&](Folder f) {
             // Made safe, this name would be "a_.log", which the next file already uses.
             write(f / "a\x01.log", "odd");
             write(f / "a_.log", "real");
         },
         {{"a_.log", "real"}}, {"a\x01.log"}},
        {"over the bound for one file", [&](Folder f) { sparseFile(f / "big.dmp", fileBound + 1); }, {},
         {"big.dmp"}},
        {"past the bound for the zip",
         [&](Folder f) {
             write(f / "big1.dmp", big);
             write(f / "big2.dmp", big);
         },
         {{"big1.dmp", big}}, {"big2.dmp"}},
    };
    // Every case gets the same accepted reply, so everything packed is deleted and the stays set
    // shows exactly what was left out.
    scriptSave(R"({"code":10,"msg":"ok","data":"1"})");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(crashFolder_);
        crashFolder_ = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        write(crashFolder_ / "good.txt", "good");
        c.plant(crashFolder_);
        const auto before = server_->requests(kSavePath).size();
        save({"a"}, true);
        EXPECT_TRUE(screen_->commits.back());
        const auto seen = server_->requests(kSavePath);
        ASSERT_EQ(seen.size(), before + 1);
        ASSERT_EQ(seen.back().parts.size(), 1u);
        auto expected = c.packed;
        expected["good.txt"] = "good";
        auto got = entriesOf(seen.back().parts[0].content);
        std::set<std::string> gotNames, expectedNames;
        for (const auto& [name, bytes] : got) gotNames.insert(name);
        for (const auto& [name, bytes] : expected) expectedNames.insert(name);
        EXPECT_EQ(gotNames, expectedNames);
        // EXPECT_TRUE on == rather than EXPECT_EQ, so a mismatch on the large blob does not print
        // megabytes of bytes.
        for (const auto& [name, bytes] : expected) EXPECT_TRUE(got[name] == bytes) << name;
        EXPECT_EQ(namesIn(crashFolder_), c.stays);
    }
}

TEST_F(FeedbackRequestTest, CachePathIsTheLastLogByName) {
    // cachePath gives nullopt when the log folder is missing and also when it is empty.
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
    // logPath is the same folder as rynLogPath. rynCrashPath has a value only once
    // Documents/crash.log exists.
    EXPECT_EQ(feedback_->logPath(), logDir().string());
    EXPECT_EQ(QZFeedbackRequest::rynCrashPath(), std::nullopt);
    write(foundation::sandbox::documents() / "crash.log", "x");
    EXPECT_EQ(QZFeedbackRequest::rynCrashPath(), (foundation::sandbox::documents() / "crash.log").string());
}

TEST_F(FeedbackRequestTest, TagsReachTheScreenOnlyOnCodeTen) {
    // 5 MiB of text for "other", to show that a large reply is still parsed and delivered.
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
    // Counts the "feedback tags" lines in the log. Every answer adds one, whether or not the
    // screen hears it, which is how a case the screen never hears knows when to stop waiting.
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
        // requestGet always posts the empty JSON object.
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
