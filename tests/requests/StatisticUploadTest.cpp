// The usage-statistics upload against the loopback HTTPS server: the zip is
// opened with unzip, its content decrypted with the private key by the
// openssl tool, the signature recomputed by openssl; pending rows stay until
// a report is answered with code 0; uploads never overlap; corrupted stores.

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/security/PasswordCipher.h"
#include "tests/requests/RequestFixture.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TempDir.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/network/QZStatisticRequest.h"
#include "utility/settings/QZKeySettings.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using requests_test::json;

constexpr const char* kGroup = "group.com.lumenhall.statistics";
constexpr const char* kUploadPath = "/tavrix/platform/filemanager/rest/uploadToServer";
constexpr const char* kReportPath = "/tavrix/ryn/base/rest/home/clientUpload";

int sh(const std::string& command) { return test::runCommand(command).first; }

class StatisticUploadTest : public requests_test::RequestFixture {
protected:
    void SetUp() override {
        RequestFixture::SetUp();
        dir_ = std::make_unique<test::TempDir>();
        store().setClientUserId("u42");
        store().setLoginCompanyCode("corp01");
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        statistic_ = std::make_shared<QZStatisticRequest>();
    }
    void TearDown() override {
        statistic_.reset();
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        RequestFixture::TearDown();
        dir_.reset();
    }

    fs::path monitorDb() const {
        return root() / "AppGroups" / kGroup / "group" / "dir" / "common" / "policy" / "foregroundmonitor.db";
    }
    // Monitor records of one application, as the sandbox engine writes them.
    void record(const std::string& table, const std::string& values) {
        fs::create_directories(monitorDb().parent_path());
        const std::string sql =
            "create table if not exists " + table +
            " (id integer primary key autoincrement, PACKAGE text, APP_NAME text, APP_TYPE text, START_TIME text,"
            " END_TIME text, VERSION_NAME text, VERSION_CODE text); insert into " + table + " values " + values + ";";
        ASSERT_EQ(sh("sqlite3 " + test::shellQuoted(monitorDb()) + " \"" + sql + "\""), 0) << sql;
    }
    int monitorRows(const std::string& table) {
        auto [status, out] = test::runCommand("sqlite3 " + test::shellQuoted(monitorDb()) + " 'select count(*) from " + table + "'");
        return status == 0 ? std::stoi(out) : -1;
    }

    fs::path pendingPath() const { return foundation::sandbox::documents() / "tavrixAppInfoTimeDicu42"; }
    Value pendingRows() const {
        auto bytes = foundation::files::readFile(pendingPath());
        auto value = bytes ? Value::fromPlist(*bytes) : std::nullopt;
        return value ? *value : Value();
    }

    void scriptReplies(const std::string& upload, const std::string& report) {
        server_->on("POST", kUploadPath, json(upload));
        server_->on("POST", kReportPath, json(report));
    }
    // Runs one upload to its end.
    void upload(std::vector<Value> identifiers) {
        statistic_->requestUploadStatisticFile(identifiers);
        ASSERT_TRUE(runUntil([&] { return !statistic_->isUploading(); })) << "the upload did not end";
        dispatch::mainloop::drain();
    }

    // The upload document: the zip opened by unzip, its one entry decrypted
    // block by block by openssl with the build's private key.
    Value openArchive(const std::string& zipBytes) {
        const std::string plain = decryptArchive(zipBytes);
        auto document = Value::fromJson(plain);
        EXPECT_TRUE(document) << plain;
        return document.value_or(Value());
    }
    // The document's text, as it went.
    std::string decryptArchive(const std::string& zipBytes) {
        const fs::path d = dir_->path();
        test::writeFileBytes(d / "upload.zip", zipBytes);
        auto [listStatus, names] = test::runCommand("unzip -Z1 " + test::shellQuoted(d / "upload.zip"));
        EXPECT_EQ(listStatus, 0);
        EXPECT_EQ(names, "tavrixAppInfo\n");
        EXPECT_EQ(sh("unzip -o -q " + test::shellQuoted(d / "upload.zip") + " -d " + test::shellQuoted(d / "unzipped")), 0);
        const std::string cipher = test::readFileBytes(d / "unzipped" / "tavrixAppInfo");
        EXPECT_FALSE(cipher.empty());
        EXPECT_EQ(cipher.size() % 128, 0u);

        auto body = security::passwordCipher::decrypt(QZKeySettings::text("RSAPrivateKey"),
                                                      QZKeySettings::text("RSAPrivateKeyPassword"));
        EXPECT_TRUE(body);
        std::string pem = "-----BEGIN RSA PRIVATE KEY-----\n";
        std::string flat;
        for (char c : body.value_or("")) if (c != '\n' && c != '\r') flat += c;
        for (std::size_t i = 0; i < flat.size(); i += 64) pem += flat.substr(i, 64) + "\n";
        pem += "-----END RSA PRIVATE KEY-----\n";
        test::writeFileBytes(d / "private.pem", pem);

        std::string plain;
        for (std::size_t at = 0; at < cipher.size(); at += 128) {
            test::writeFileBytes(d / "block", cipher.substr(at, 128));
            EXPECT_EQ(sh("openssl pkeyutl -decrypt -inkey " + test::shellQuoted(d / "private.pem") + " -in " + test::shellQuoted(d / "block") +
                         " -out " + test::shellQuoted(d / "plain")),
                      0);
            plain += test::readFileBytes(d / "plain");
        }
        return plain;
    }

    std::string opensslHmacBase64(const std::string& key, const std::string& text) {
        test::writeFileBytes(dir_->path() / "signed.txt", text);
        auto [status, out] = test::runCommand("openssl dgst -sha1 -hmac " + key + " -binary " +
                                              test::shellQuoted(dir_->path() / "signed.txt") + " | base64");
        EXPECT_EQ(status, 0);
        return out.substr(0, out.find('\n'));
    }

    // An upload of com.a's one row whose file upload is answered after 300 ms;
    // true once the server has the upload in hand.
    bool startSlowUploadOfA() {
        record("com_a", "(1, 'com.a', 'A', '1', 's1', 'e1', '1', '')");
        test::ScriptedReply slow = json(R"({"code":0,"fId":1,"fullPath":"/x"})");
        slow.delay = std::chrono::milliseconds(300);
        server_->on("POST", kUploadPath, slow);
        server_->on("POST", kReportPath, json(R"({"code":0})"));
        statistic_->requestUploadStatisticFile({Value("com.a")});
        return server_->waitForRequests(1);
    }

    std::unique_ptr<test::TempDir> dir_;
    std::shared_ptr<QZStatisticRequest> statistic_;
};

TEST_F(StatisticUploadTest, UploadsTheEncryptedZipSignedAndReportsIt) {
    record("com_a_b", "(1, 'com.a.b', 'A', '1', '2026-01-01 08:00:00', '2026-01-01 08:05:00', '2.1', '21')");
    record("com_a_b", "(2, 'com.a.b', 'A', '1', '2026-01-01 09:00:00', '2026-01-01 09:01:00', '', '')");
    scriptReplies(R"({"code":0,"fId":77,"fullPath":"/store/a.zip"})", R"({"code":0})");
    ASSERT_FALSE(veskit::QZSandboxSDK::isNeedForegroundMonitor());

    upload({Value("com.a.b"), Value(5), Value("com.none")});
    EXPECT_TRUE(veskit::QZSandboxSDK::isNeedForegroundMonitor()) << "monitoring switched on";

    // The file upload: form fields, the zip part, the headers.
    auto sent = only(kUploadPath);
    const auto* file = sent.part("file");
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::regex_match(file->filename, std::regex(R"(appStatistic_\d{14}\.zip)"))) << file->filename;
    EXPECT_EQ(file->contentType, "multipart/form-data");
    const std::string md5 = QZMd5Tool::getMD5WithData(file->content);
    auto field = [&](const char* name) { return sent.part(name) ? sent.part(name)->content : std::string("<none>"); };
    EXPECT_EQ(field("md5"), md5);
    EXPECT_EQ(field("offset"), "0");
    EXPECT_EQ(field("totalSize"), std::to_string(file->content.size()));
    EXPECT_EQ(field("userId"), "u42");
    EXPECT_EQ(field("companyCode"), "corp01");
    const std::string signedText = md5 + "\n0\n" + std::to_string(file->content.size()) + "\nu42\ncorp01";
    EXPECT_EQ(sent.header("Authorization"), opensslHmacBase64("corp01", signedText));
    EXPECT_EQ(sent.header("RYN"), XrEncrypt::doEncryptStr("1|0|0"));
    EXPECT_EQ(sent.header("version"), "v2.0.8");

    // The document: eight values a row, the version name twice; the record
    // without a version name is left out.
    EXPECT_EQ(openArchive(file->content), *Value::fromJson(R"({"content":{"column":[
        [1,"com.a.b","A","1","2026-01-01 08:00:00","2026-01-01 08:05:00","2.1","2.1"]]}})"));

    // The report of the stored file.
    auto report = only(kReportPath);
    ASSERT_TRUE(report.part("fileId") && report.part("filePath"));
    EXPECT_EQ(report.part("fileId")->content, "77");
    EXPECT_EQ(report.part("filePath")->content, "/store/a.zip");
    EXPECT_TRUE(report.header("Authorization"));
    EXPECT_EQ(report.header("RYN"), XrEncrypt::doEncryptStr("1|0|0"));

    // Confirmed: no pending rows; the work files stay; the framework forgot the records.
    EXPECT_FALSE(fs::exists(pendingPath()));
    EXPECT_TRUE(fs::exists(QZStatisticRequest::documentPath()));
    EXPECT_EQ(test::readFileBytes(QZStatisticRequest::archivePath()), file->content);
    EXPECT_EQ(monitorRows("com_a_b"), 0);
}

// Records without a version name alone: nothing is kept and nothing is sent.
TEST_F(StatisticUploadTest, RecordsWithoutAVersionNameNeverReachTheServer) {
    record("com_a", "(1, 'com.a', 'A', '1', 's1', 'e1', '', '3'), (2, 'com.a', 'A', '1', 's2', 'e2', NULL, NULL)");
    scriptReplies(R"({"code":0,"fId":1,"fullPath":"/x"})", R"({"code":0})");
    upload({Value("com.a")});
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_FALSE(fs::exists(pendingPath()));
    EXPECT_EQ(monitorRows("com_a"), 0) << "the framework forgot them once read";
}

// Rows leave the pending file only with a report answered by code 0; until
// then every upload sends them again.
TEST_F(StatisticUploadTest, PendingRowsStayUntilTheReportSaysCodeZero) {
    record("com_a_b", "(1, 'com.a.b', 'A', '1', 's1', 'e1', '1.0', '')");
    upload({Value("com.a.b")});  // nothing scripted: the upload gets 404
    const Value rows = pendingRows();
    ASSERT_EQ(rows, *Value::fromJson(R"([[1,"com.a.b","A","1","s1","e1","1.0","1.0"]])"));

    const struct {
        const char* name;
        std::string upload;
        std::string report;
        std::size_t reports;
    } cases[] = {
        {"refused upload", R"({"code":9})", R"({"code":0})", 0},
        {"upload reply without code", R"({"fId":1,"fullPath":"/x"})", R"({"code":0})", 0},
        {"upload without fId", R"({"code":0,"fullPath":"/x"})", R"({"code":0})", 0},
        {"refused report", R"({"code":0,"fId":1,"fullPath":"/x"})", R"({"code":4})", 1},
        {"report reply without code", R"({"code":0,"fId":1,"fullPath":"/x"})", R"({"msg":"ok"})", 1},
    };
    std::size_t reportsBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scriptReplies(c.upload, c.report);
        const std::size_t uploadsBefore = server_->requests(kUploadPath).size();
        upload({Value("com.a.b")});
        EXPECT_EQ(server_->requests(kUploadPath).size(), uploadsBefore + 1);
        EXPECT_EQ(server_->requests(kReportPath).size(), reportsBefore + c.reports);
        reportsBefore = server_->requests(kReportPath).size();
        EXPECT_EQ(pendingRows(), rows);
    }

    // No new records: the pending rows go again, and a code-0 report ends them.
    scriptReplies(R"({"code":0,"fId":"f9","fullPath":"/y"})", R"({"code":"0"})");
    upload({Value("com.a.b")});
    auto last = server_->requests(kUploadPath).back();
    EXPECT_EQ(openArchive(last.part("file")->content), Value::dict({{"content", Value::dict({{"column", rows}})}}));
    EXPECT_FALSE(fs::exists(pendingPath()));

    // Nothing pending and nothing new: nothing is sent.
    const std::size_t uploads = server_->requests(kUploadPath).size();
    upload({Value("com.a.b")});
    EXPECT_EQ(server_->requests(kUploadPath).size(), uploads);
}

// The document's text is byte for byte what Value::toJsonPretty() makes of
// {"content": {"column": rows}}: pending rows of every kind a property list
// carries back (nested lists and dictionaries, reals, booleans, escapes,
// Chinese) and the framework's records, over many encryption blocks.
TEST_F(StatisticUploadTest, TheDocumentIsThePrettyJsonOfTheRowsByteForByte) {
    const Value pending = *Value::fromJson(R"([
        [7, "com.p", "引号\"和\\反斜杠", "1", "tab\there", "line\nbreak", "3", "3"],
        [8, 1.5, true, false, "", {"k": [1, {"z": "y", "a": []}], "e": {}}, [], "末"]
    ])");
    ASSERT_TRUE(foundation::files::writeFileAtomic(pendingPath(), *pending.toXmlPlist()));
    std::string values;
    for (int i = 1; i <= 40; ++i)
        values += std::string(i > 1 ? ", " : "") + "(" + std::to_string(i) +
                  ", 'com.a.b', '邮件 / slash <&>', '1', '2026-01-01 08:00:00', '2026-01-01 08:05:00', '2." +
                  std::to_string(i) + "', '2" + std::to_string(i) + "')";
    record("com_a_b", values);
    scriptReplies(R"({"code":0,"fId":1,"fullPath":"/x"})", R"({"code":0})");

    upload({Value("com.a.b")});

    Value::Array rows = *Value::fromPlist(*pending.toXmlPlist())->asArray();
    for (int i = 1; i <= 40; ++i)
        rows.push_back(Value::array({Value(i), Value("com.a.b"), Value("邮件 / slash <&>"), Value("1"),
                                     Value("2026-01-01 08:00:00"), Value("2026-01-01 08:05:00"),
                                     Value("2." + std::to_string(i)), Value("2." + std::to_string(i))}));
    const auto expected = Value::dict({{"content", Value::dict({{"column", Value(rows)}})}}).toJsonPretty();
    ASSERT_TRUE(expected);
    const auto sent = only(kUploadPath);
    ASSERT_TRUE(sent.part("file"));
    EXPECT_EQ(decryptArchive(sent.part("file")->content), *expected);
    EXPECT_FALSE(fs::exists(pendingPath()));
}

// Rows added to the pending-rows file while an upload runs (another caller of
// appInfoToUpload) stay when the report removes what the upload carried.
TEST_F(StatisticUploadTest, RowsAddedDuringAnUploadStayAfterItsReport) {
    ASSERT_TRUE(startSlowUploadOfA());
    record("com_b", "(2, 'com.b', 'B', '1', 's2', 'e2', '2', '')");
    auto other = std::make_shared<QZStatisticRequest>();
    auto collected = other->appInfoToUpload({Value("com.b")});
    ASSERT_TRUE(collected);
    EXPECT_EQ(collected->size(), 2u);
    ASSERT_TRUE(runUntil([&] { return !statistic_->isUploading(); }));

    EXPECT_EQ(server_->requests(kReportPath).size(), 1u);
    EXPECT_EQ(pendingRows(), *Value::fromJson(R"([[2,"com.b","B","1","s2","e2","2","2"]])"));
}

// A second call while an upload runs waits for it; its rows are not lost when
// the first report deletes what the first upload carried.
TEST_F(StatisticUploadTest, UploadsNeverOverlap) {
    ASSERT_TRUE(startSlowUploadOfA());
    record("com_b", "(1, 'com.b', 'B', '1', 's2', 'e2', '2', '')");
    statistic_->requestUploadStatisticFile({Value("com.b")});
    statistic_->requestUploadStatisticFile({Value("com.b"), Value("com.a")});
    ASSERT_TRUE(runUntil([&] { return server_->requests().size() == 4 && !statistic_->isUploading(); }));

    std::vector<std::string> order;
    for (const auto& r : server_->requests()) order.push_back(r.path);
    EXPECT_EQ(order, (std::vector<std::string>{kUploadPath, kReportPath, kUploadPath, kReportPath}));
    auto uploads = server_->requests(kUploadPath);
    EXPECT_EQ(openArchive(uploads[0].part("file")->content)["content"]["column"],
              *Value::fromJson(R"([[1,"com.a","A","1","s1","e1","1","1"]])"));
    EXPECT_EQ(openArchive(uploads[1].part("file")->content)["content"]["column"],
              *Value::fromJson(R"([[1,"com.b","B","1","s2","e2","2","2"]])"));
    EXPECT_FALSE(fs::exists(pendingPath()));
}

// Corrupted stores: no crash, nothing lost, nothing uploaded from them.
TEST_F(StatisticUploadTest, CorruptedStoresLoseNothing) {
    scriptReplies(R"({"code":0,"fId":1,"fullPath":"/x"})", R"({"code":0})");

    // A pending-rows file that is no property list: kept aside, the framework's
    // records stay where they are, and the next upload carries them.
    record("com_a", "(1, 'com.a', 'A', '1', 's1', 'e1', '1', '')");
    const std::string garbage("bplist00\xff\x00garbage", 17);
    test::writeFileBytes(pendingPath(), garbage);
    upload({Value("com.a")});
    EXPECT_TRUE(server_->requests(kUploadPath).empty());
    EXPECT_EQ(test::readFileBytes(pendingPath().string() + ".corrupt"), garbage);
    EXPECT_EQ(monitorRows("com_a"), 1);
    upload({Value("com.a")});
    ASSERT_EQ(server_->requests(kUploadPath).size(), 1u);
    EXPECT_EQ(monitorRows("com_a"), 0);

    // A monitor store that is no database: left as it is; pending rows still go.
    const Value pending = *Value::fromJson(R"([[7,"com.p","P","1","s","e","3","3"]])");
    ASSERT_TRUE(foundation::files::writeFileAtomic(pendingPath(), *pending.toXmlPlist()));
    fs::remove(monitorDb());
    test::writeFileBytes(monitorDb(), "not a database at all");
    upload({Value("com.a")});
    ASSERT_EQ(server_->requests(kUploadPath).size(), 2u);
    EXPECT_EQ(openArchive(server_->requests(kUploadPath).back().part("file")->content)["content"]["column"], pending);
    EXPECT_EQ(test::readFileBytes(monitorDb()), "not a database at all");
}

}  // namespace
