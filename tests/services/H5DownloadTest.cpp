// The H5 package download against a loopback file server: the signed request,
// the length record shared with the skin tool, and every failure leaving no
// partial package behind.

#include <gtest/gtest.h>

#include "common/DataManager/QZH5Applications.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"
#include "utility/skin/QZHandleSkinTool.h"

namespace {

using foundation::Value;
namespace fs = std::filesystem;

constexpr const char* kFid = "h5/attendance v2&x=1";  // needs percent-encoding in a query

// Collects the completion: calls counts answers, so a missing, early or duplicate answer is
// visible.
struct Outcome {
    int calls = 0;
    Value information;
    bool success = false;
};

class H5DownloadTest : public services_test::ServicesFixture {
protected:
    // User id and company code feed both the query and the signature; the file server address
    // points downloads at the loopback server.
    void SetUp() override {
        ServicesFixture::SetUp();
        store().setClientUserId("u7");
        store().setLoginCompanyCode("ACME");
        store().setFileServerAddr(server_->baseUrl() + "/file/download");
    }

    // A package made with zip from a manifest of that version (none when empty) and a start page.
    std::string package(const std::string& version, bool withManifest = true) {
        // The directory name includes the version and "-bare", so packages built in one test never
        // share a folder or a zip.
        const fs::path dir = root() / ("pkg-" + version + (withManifest ? "" : "-bare"));
        EXPECT_TRUE(foundation::files::createDirectories(dir));
        if (withManifest) {
            EXPECT_TRUE(foundation::files::writeFileAtomic(
                dir / "manifest.json", R"({"id":"com.dorlo.h5.attendance","versionCode":")" + version +
                                           R"(","versionName":")" + version + R"(","index":"index.html"})"));
        }
        EXPECT_TRUE(foundation::files::writeFileAtomic(dir / "index.html", "<title>考勤</title>"));
        auto [status, out] = test::runCommand("cd '" + dir.string() + "' && zip -q -r ../" + dir.filename().string() +
                                              ".zip . && echo ok");
        EXPECT_EQ(status, 0) << out;
        // Reads the zip beside the folder; a failed read gives an empty body.
        return foundation::files::readFile(root() / (dir.filename().string() + ".zip")).value_or("");
    }

    static test::ScriptedReply bytes(std::string body, int status = 200) {
        test::ScriptedReply reply;
        reply.body = std::move(body);
        reply.status = status;
        reply.contentType = "application/zip";
        return reply;
    }

    std::shared_ptr<QZModelAppCommonInfo> app() {
        auto record = std::make_shared<QZModelAppCommonInfo>();
        record->pkgName = "com.dorlo.h5.attendance";
        record->platform = "3";
        record->appFid = kFid;
        return record;
    }

    // Starts without waiting; the shared Outcome is captured by value, so the callback can still
    // write to it after start returns.
    std::shared_ptr<Outcome> start() {
        auto outcome = std::make_shared<Outcome>();
        QZDownloadH5FileHandle::sharedInstance()->downloadResourceFile(app(), [outcome](const Value& info, bool ok) {
            ++outcome->calls;
            outcome->information = info;
            outcome->success = ok;
        });
        return outcome;
    }

    std::shared_ptr<Outcome> download() {
        auto outcome = start();
        // Up to 30 seconds, to allow for the zip run and the install.
        EXPECT_TRUE(runUntil([&] { return outcome->calls > 0; }, std::chrono::seconds(30)));
        return outcome;
    }

    static std::string installedVersion() {
        // "(none)" stands for no installed version, so comparisons stay on strings.
        return QZH5Applications::installedVersion("com.dorlo.h5.attendance").value_or("(none)");
    }
};

TEST_F(H5DownloadTest, AGoodPackageIsSignedInstalledAndItsLengthRecordedBesideTheSkinEntry) {
    const std::string zip = package("1.0.0");
    server_->on("GET", "/file/download", bytes(zip));
    // The skin tool's entry stays beside ours.
    ASSERT_TRUE(foundation::files::writeFileAtomic(QZHandleSkinTool::totalLengthPath(),
                                                   *Value::dict({{"checkFile", Value(77)}}).toXmlPlist()));
    test::LogCapture log(root() / "log");

    auto outcome = download();
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(outcome->success);
    EXPECT_EQ(outcome->information["application"]["id"].stringValue(), "com.dorlo.h5.attendance");
    EXPECT_EQ(installedVersion(), "1.0.0");
    // The downloaded package file is removed once installed.
    EXPECT_FALSE(fs::exists(QZDownloadH5FileHandle::packagePath()));
    auto handle = QZDownloadH5FileHandle::sharedInstance();
    EXPECT_FALSE(handle->isDownLoad());
    // After finishing, the shared handle is idle and holds no app record.
    EXPECT_EQ(handle->appModel(), nullptr);

    const auto seen = server_->requests("/file/download");
    ASSERT_EQ(seen.size(), 1u);
    const auto& request = seen.front();
    EXPECT_EQ(request.queryValue("userId"), "u7");
    EXPECT_EQ(request.queryValue("companyCode"), "ACME");
    EXPECT_EQ(request.queryValue("fId"), kFid);
    // queryValue gives the decoded value; the raw target shows the encoding itself.
    EXPECT_NE(request.target.find("fId=h5/attendance%20v2%26x%3D1"), std::string::npos) << request.target;
    // The request asks for the whole body from byte 0, not a resume from a partial file.
    EXPECT_EQ(request.header("Range"), "bytes=0-");
    // The signature as an independent tool makes it.
    auto [status, expected] = test::runCommand(std::string("printf 'u7\\nACME\\n%s' '") + kFid +
                                               "' | openssl dgst -sha1 -hmac ACME -binary | base64");
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(request.header("Authorization"));
    EXPECT_EQ(*request.header("Authorization") + "\n", expected);
    EXPECT_EQ(log.text().find(*request.header("Authorization")), std::string::npos) << "the signature was logged";

    auto [plistStatus, plist] =
        test::runCommand("plistutil -i '" + QZHandleSkinTool::totalLengthPath().string() + "' -f xml");
    ASSERT_EQ(plistStatus, 0);
    // The recorded length equals the zip's size in bytes, written as an integer under its own key.
    EXPECT_NE(plist.find("<key>qrvH5AppZLA</key>\n\t<integer>" + std::to_string(zip.size()) + "</integer>"),
              std::string::npos)
        << plist;
    EXPECT_NE(plist.find("<key>checkFile</key>\n\t<integer>77</integer>"), std::string::npos) << plist;
}

TEST_F(H5DownloadTest, ACutTransferLeavesNothingAndTheNextGoodOneInstallsWhole) {
    // Leftovers of an earlier run are not appended to.
    ASSERT_TRUE(foundation::files::writeFileAtomic(QZDownloadH5FileHandle::packagePath(), "stale bytes"));
    test::ScriptedReply cut = bytes(package("1.0.0"));
    // The connection closes before the whole body is sent, so the transfer is cut short.
    cut.closeConnection = true;
    server_->on("GET", "/file/download", cut);
    auto first = download();
    EXPECT_FALSE(first->success);
    EXPECT_TRUE(first->information.isNil());
    EXPECT_FALSE(fs::exists(QZDownloadH5FileHandle::packagePath()));
    EXPECT_EQ(installedVersion(), "(none)");

    ASSERT_TRUE(foundation::files::writeFileAtomic(QZDownloadH5FileHandle::packagePath(), "stale bytes"));
    server_->on("GET", "/file/download", bytes(package("2.0.0")));
    auto second = download();
    EXPECT_TRUE(second->success);
    EXPECT_EQ(installedVersion(), "2.0.0");
    EXPECT_FALSE(fs::exists(QZDownloadH5FileHandle::packagePath()));
}

TEST_F(H5DownloadTest, AServerErrorOrAPackageWithoutManifestFailsAndRemovesThePartialFile) {
    struct Case {
        const char* name;
        test::ScriptedReply reply;
        // Only refused replies must leave no length file; for the others the body arrived, so the
        // length file is not checked.
        bool refused;  // a status outside 2xx: no package, no length recorded
    };
    const std::vector<Case> cases = {
        {"500 with a package as its body", bytes(package("1.0.0"), 500), true},
        {"403", bytes("forbidden", 403), true},
        {"a zip without manifest", bytes(package("1.0.0", false)), false},
        {"no zip at all", bytes(std::string(4096, 'x')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_->on("GET", "/file/download", c.reply);
        auto outcome = download();
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_FALSE(outcome->success);
        EXPECT_TRUE(outcome->information.isNil());
        EXPECT_FALSE(fs::exists(QZDownloadH5FileHandle::packagePath()));
        EXPECT_FALSE(QZDownloadH5FileHandle::sharedInstance()->isDownLoad());
        EXPECT_EQ(installedVersion(), "(none)");
        if (c.refused) {
            EXPECT_FALSE(fs::exists(QZHandleSkinTool::totalLengthPath()));
        }
    }
}

TEST_F(H5DownloadTest, ASecondCallWhileOneRunsIsAnsweredAtOnceAndTheFirstGoesOn) {
    test::ScriptedReply slow = bytes(package("1.0.0"));
    // The delay keeps the first download running while the second call is made.
    slow.delay = std::chrono::milliseconds(300);
    server_->on("GET", "/file/download", slow);
    auto first = start();
    EXPECT_TRUE(QZDownloadH5FileHandle::sharedInstance()->isDownLoad());
    ASSERT_NE(QZDownloadH5FileHandle::sharedInstance()->appModel(), nullptr);

    auto second = start();
    // The second call is answered before start returns, with failure and no information.
    EXPECT_EQ(second->calls, 1);  // answered before the call returned
    EXPECT_FALSE(second->success);
    EXPECT_TRUE(second->information.isNil());

    ASSERT_TRUE(runUntil([&] { return first->calls > 0; }, std::chrono::seconds(30)));
    EXPECT_TRUE(first->success);
    EXPECT_EQ(second->calls, 1);
    // The refused call never reached the server; only the first one did.
    EXPECT_EQ(server_->requests("/file/download").size(), 1u);
    EXPECT_EQ(installedVersion(), "1.0.0");
}

}  // namespace
