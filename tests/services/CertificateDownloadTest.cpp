// The certificate package download against the loopback directory service:
// the check against the lookup's MD5, the failure paths, and fresh downloads.

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/security/Base64.h"
#include "platform/security/Crypto.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ZipFixtures.h"
#include "utility/certificateDownload/QZCertificateDownload.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/network/QZRequest.h"
#include "utility/settings/QZKeySettings.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

namespace fs = std::filesystem;
using services_test::json;

constexpr const char* kPackagePath = "/certs/acme.zip";
// The certificate text packed as cacertNet.cer; its MD5 from QZMd5Tool is what the lookup carries
// as the expectation, and the tests succeed only when the extracted entry hashes to it.
const std::string kCaBytes = "-----BEGIN CERTIFICATE-----\nMIIB-acme\n-----END CERTIFICATE-----\n";

// Reads the whole file as bytes; a file that cannot be opened yields an empty string rather than
// an error.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Writes the entries to a scratch archive, hands back its bytes and removes the scratch file, so
// the fixture never leaves an extra zip in the sandbox; a failed write is a test failure, not an
// exception.
std::string zipOf(const std::vector<foundation::zip::Entry>& entries, const fs::path& scratch) {
    EXPECT_TRUE(foundation::zip::writeArchive(scratch, entries));
    auto bytes = readAll(scratch);
    fs::remove(scratch);
    return bytes;
}

class CertificateDownloadTest : public services_test::ServicesFixture {
protected:
    // Each test gets a fresh download object whose server URL is the loopback server, so
    // kPackagePath resolves against the scripted replies.
    void SetUp() override {
        ServicesFixture::SetUp();
        download_ = std::make_shared<QZCertificateDownload>();
        download_->setServerURL(server_->baseUrl());
    }

    // Builds the directory answer the download consumes: certificatePath names what to GET and
    // cacertNetCer the expected MD5; nullopt gives no expectation.
    std::shared_ptr<QZModelURLCloud> lookup(std::optional<std::string> md5) {
        auto model = std::make_shared<QZModelURLCloud>();
        model->certificatePath = kPackagePath;
        model->cacertNetCer = std::move(md5);
        return model;
    }

    // Scripts the reply for kPackagePath; SecondDownloadStandsAlone relies on a later call taking
    // over from an earlier one.
    void servePackage(const std::string& bytes, int status = 200, const char* type = "application/zip") {
        test::ScriptedReply reply;
        reply.status = status;
        reply.body = bytes;
        reply.contentType = type;
        server_->on("GET", kPackagePath, reply);
    }

    // A package of cacertNet.cer plus one extra entry, whose name lets a test tell which package
    // the cert folder was unpacked from.
    std::string package(const std::string& caBytes, const std::string& extraName = "readme.txt") {
        return zipOf({{"cacertNet.cer", caBytes}, {extraName, "extra"}}, root() / "scratch.zip");
    }

    // Runs one download; expects exactly one answer and gives it.
    bool run(const std::shared_ptr<QZModelURLCloud>& model) {
        // Counting answers, not just storing one, lets a second call of the completion show up as
        // answers == 2.
        int answers = 0;
        bool answer = false;
        download_->downloadResourceFile(model, [&](bool ok) {
            ++answers;
            answer = ok;
        });
        EXPECT_TRUE(runUntil([&] { return answers > 0; }));
        // Drained after the first answer so any late second answer runs before the count is
        // checked.
        dispatch::mainloop::drain();
        EXPECT_EQ(answers, 1);
        return answer;
    }

    fs::path documents() { return foundation::sandbox::documents(); }
    // True while the download's temporary "checkFile" entries in caches or the ".cert.incoming"
    // staging folder remain; every test expects none once its download has answered, whether it
    // succeeded or failed.
    bool leftovers() {
        for (const auto& name : foundation::files::listDirectory(foundation::sandbox::caches()))
            if (name.starts_with("checkFile")) return true;
        return fs::exists(documents() / ".cert.incoming");
    }

    std::shared_ptr<QZCertificateDownload> download_;
};

TEST_F(CertificateDownloadTest, Md5OfFiles) {
    const auto cert = documents() / "cert" / "cacertNet.cer";
    fs::create_directories(cert.parent_path());
    std::ofstream(cert, std::ios::binary) << kCaBytes;
    // The caller's test before it downloads: a stored package that matches needs none.
    EXPECT_EQ(QZCertificateDownload::md5WithFilePath(cert), QZMd5Tool::getMD5WithData(kCaBytes));
    // An empty file is hashed, giving the MD5 of zero bytes, rather than being treated like a
    // missing one.
    std::ofstream(documents() / "empty", std::ios::binary);
    EXPECT_EQ(QZCertificateDownload::md5WithFilePath(documents() / "empty"), "d41d8cd98f00b204e9800998ecf8427e");
    // Only a file that does not exist gives nullopt.
    EXPECT_EQ(QZCertificateDownload::md5WithFilePath(documents() / "missing"), std::nullopt);
}

TEST_F(CertificateDownloadTest, MismatchedStoredPackageIsReplacedByAVerifiedDownload) {
    fs::create_directories(documents() / "cert");
    std::ofstream(documents() / "cert" / "cacertNet.cer") << "stale";
    std::ofstream(documents() / "cert" / "old.txt") << "old";
    const auto expected = QZMd5Tool::getMD5WithData(kCaBytes);
    // Guarantees the stored certificate differs from the expectation, so the run below must
    // replace it rather than keep it.
    ASSERT_NE(QZCertificateDownload::md5WithFilePath(documents() / "cert" / "cacertNet.cer"), expected);
    // The empty user id is what the Authorization record turns into -1.
    store().setClientUserId("");
    store().setLoginCompanyCode("ACME");
    servePackage(package(kCaBytes));

    EXPECT_TRUE(run(lookup(expected)));
    EXPECT_TRUE(store().isCertCorrect());
    EXPECT_EQ(readAll(documents() / "cert" / "cacertNet.cer"), kCaBytes);
    EXPECT_TRUE(fs::exists(documents() / "cert" / "readme.txt"));
    // old.txt gone shows the cert folder is replaced as a whole, not merged with the new package.
    EXPECT_FALSE(fs::exists(documents() / "cert" / "old.txt"));
    EXPECT_FALSE(leftovers());

    // Signed as the server requests are; the empty user id is sent as -1.
    auto seen = server_->requests(kPackagePath);
    ASSERT_EQ(seen.size(), 1u);
    // The record carries the time in whole seconds since the epoch, read here from the same
    // dispatch::Clock the download uses.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             dispatch::Clock::current().wallNow().time_since_epoch()).count();
    EXPECT_EQ(seen[0].header("Authorization"),
              XrEncrypt::doEncryptStr("-1|iOS|" + QZGlobalValue::uuid() + "||" + std::to_string(seconds) + "|" +
                                      QZGlobalValue::appVersion() + "|ACME"));
    // The RYN header is the encrypted fixed text "1|0|0", independent of user and session.
    EXPECT_EQ(seen[0].header("RYN"), XrEncrypt::doEncryptStr("1|0|0"));
}

// The session token field of the download's Authorization record is the one
// a server request sends: empty without a session, the token with one.
TEST_F(CertificateDownloadTest, SessionTokenFieldIsTheServerRequestsOne) {
    constexpr const char* kListPath = "/tavrix/ryn/app/rest/list";
    // The list endpoint answers code 0 so the server request started below completes and is
    // recorded.
    server_->on("POST", kListPath, json(R"({"code":0})"));
    const auto expected = QZMd5Tool::getMD5WithData(kCaBytes);
    servePackage(package(kCaBytes));
    // The fourth field of the decrypted record: "user|iOS|device|token|time|version|company".
    auto tokenField = [](const test::RecordedRequest& request) -> std::optional<std::string> {
        auto cipher = security::base64Decode(request.header("Authorization").value_or(""));
        if (!cipher) return std::nullopt;
        auto plain = security::tripleDes(security::Direction::Decrypt, security::Mode::CBC, security::Padding::PKCS7,
                                         security::asBytes(QZKeySettings::text("TripleDESKey")),
                                         security::asBytes(QZKeySettings::text("TripleDESIV")), *cipher);
        if (!plain) return std::nullopt;
        const std::string record(plain->begin(), plain->end());
        std::vector<std::string> fields;
        std::size_t start = 0;
        // Empty fields are kept: "-1|iOS|d||9|v|C" yields seven fields, the fourth one empty,
        // because the text between two adjacent bars is pushed as "".
        for (auto bar = record.find('|'); bar != std::string::npos; start = bar + 1, bar = record.find('|', start))
            fields.push_back(record.substr(start, bar - start));
        fields.push_back(record.substr(start));
        if (fields.size() != 7) return std::nullopt;
        return fields[3];
    };
    for (const char* token : {"", "session-tok-7"}) {
        SCOPED_TRACE(testing::Message() << "token \"" << token << "\"");
        // The empty token stands for no session at all, so the first pass checks the field with a
        // nullopt session token.
        store().setSessionToken(*token ? std::optional<std::string>(token) : std::nullopt);
        EXPECT_TRUE(run(lookup(expected)));
        auto request = QZRequest::requestWithName("AppCenterAppList");
        ASSERT_TRUE(request);
        const auto before = server_->requests(kListPath).size();  // counted before the request can arrive
        request->start();
        ASSERT_TRUE(waitFor(kListPath, before + 1));
        // Both records must carry the same fourth field: the download's and the ordinary server
        // request's.
        EXPECT_EQ(tokenField(server_->requests(kPackagePath).back()), std::optional<std::string>(token));
        EXPECT_EQ(tokenField(server_->requests(kListPath).back()), std::optional<std::string>(token));
        // Drained so the list request's completion finishes before the next pass changes the
        // session.
        dispatch::mainloop::drain();
    }
}

TEST_F(CertificateDownloadTest, UpperCaseExpectationFailsAndDeletesTheCertificate) {
    std::string upper = QZMd5Tool::getMD5WithData(kCaBytes);
    // Same digest, upper-case hex: the comparison is case-sensitive, so matching bytes still fail.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::create_directories(documents() / "cert");
    std::ofstream(documents() / "cert" / "cacertNet.cer") << "earlier";
    std::ofstream(documents() / "server.crt") << "server";
    // A certificate, a server.crt and a set flag beforehand show that this failure clears all
    // three.
    store().setIsCertCorrect(true);
    servePackage(package(kCaBytes));

    EXPECT_FALSE(run(lookup(upper)));
    EXPECT_FALSE(store().isCertCorrect());
    EXPECT_FALSE(fs::exists(documents() / "cert" / "cacertNet.cer"));
    EXPECT_FALSE(fs::exists(documents() / "server.crt"));  // no certificate information to match it
    EXPECT_FALSE(leftovers());
}

TEST_F(CertificateDownloadTest, FailuresAnswerNoAndLeaveNoCertFolder) {
    // Each case fails in a different place: a non-200 status, a body that is no zip, an entry that
    // climbs out of the folder, an absolute entry path, and an empty certificatePath with nothing
    // to fetch.
    const struct {
        const char* name;
        std::string body;
        int status;
        const char* path;
    } cases[] = {
        {"404", "<html>not found</html>", 404, kPackagePath},
        {"error page", "<html>oops</html>", 200, kPackagePath},
        {"escaping entry", test::makeZip({{"cacertNet.cer", kCaBytes}, {"../../escaped.cer", "x"}}), 200, kPackagePath},
        {"absolute entry", test::makeZip({{"/etc/evil", "x"}}), 200, kPackagePath},
        {"no path", "", 200, ""},
    };
    for (const auto& c : cases) {
        // Every case is served as text/html, the zips included.
        servePackage(c.body, c.status, "text/html");
        auto model = lookup(QZMd5Tool::getMD5WithData(kCaBytes));
        model->certificatePath = c.path;
        EXPECT_FALSE(run(model)) << c.name;
        EXPECT_FALSE(fs::exists(documents() / "cert")) << c.name;
        // Either place an escaping "../../" entry could land must stay empty.
        EXPECT_FALSE(fs::exists(root() / "escaped.cer")) << c.name;
        EXPECT_FALSE(fs::exists(documents().parent_path() / "escaped.cer")) << c.name;
        EXPECT_FALSE(store().isCertCorrect()) << c.name;
        EXPECT_FALSE(leftovers()) << c.name;
    }
}

TEST_F(CertificateDownloadTest, SecondDownloadStandsAlone) {
    // A second certificate with a different MD5, so the second lookup cannot be satisfied by the
    // first package.
    const std::string otherCa = kCaBytes + "second";
    servePackage(package(kCaBytes, "first.txt"));
    EXPECT_TRUE(run(lookup(QZMd5Tool::getMD5WithData(kCaBytes))));
    servePackage(package(otherCa, "second.txt"));
    EXPECT_TRUE(run(lookup(QZMd5Tool::getMD5WithData(otherCa))));
    EXPECT_EQ(readAll(documents() / "cert" / "cacertNet.cer"), otherCa);
    EXPECT_TRUE(fs::exists(documents() / "cert" / "second.txt"));
    // first.txt gone shows the second download replaced the folder instead of adding to it.
    EXPECT_FALSE(fs::exists(documents() / "cert" / "first.txt"));
    EXPECT_FALSE(leftovers());
}

// A download replaced by another answers NO at once, exactly once; the reply
// of its transfer is dropped with one log line.
TEST_F(CertificateDownloadTest, ReplacedDownloadAnswersNoOnceAndItsReplyIsDropped) {
    test::LogCapture log(root() / "log");
    const std::string bytes = package(kCaBytes);
    // Atomic because the handler runs on the server's thread while the test reads it on its own.
    std::atomic<int> served = 0;  // counted on the server's thread
    server_->on("GET", kPackagePath, [&](const test::RecordedRequest&) {
        test::ScriptedReply reply;
        reply.body = bytes;
        reply.contentType = "application/zip";
        // Only the first request is held back 800 ms, so the second download starts and finishes
        // while the first transfer is still in flight.
        if (++served == 1) reply.delay = std::chrono::milliseconds(800);
        return reply;
    });
    std::vector<bool> first;
    download_->downloadResourceFile(lookup(QZMd5Tool::getMD5WithData(kCaBytes)),
                                    [&](bool ok) { first.push_back(ok); });
    // Waits until the first transfer has reached the server before replacing it.
    ASSERT_TRUE(runUntil([&] { return served == 1; }));
    // Starting the second download answers the first at once, so its single false is already
    // there.
    EXPECT_TRUE(run(lookup(QZMd5Tool::getMD5WithData(kCaBytes))));
    EXPECT_EQ(first, std::vector<bool>{false});
    // The first, delayed reply still arrives; this waits for the line that reports it dropped.
    ASSERT_TRUE(runUntil([&] {
        return log.text().find("the reply of a replaced download is dropped") != std::string::npos;
    }));
    dispatch::mainloop::drain();
    EXPECT_EQ(first, std::vector<bool>{false}) << "answered once";
    const auto text = log.text();
    // find and rfind agreeing means the line, asserted present above, was logged exactly once.
    EXPECT_EQ(text.find("the reply of a replaced download is dropped"),
              text.rfind("the reply of a replaced download is dropped"));
    // The flag comes from the second, successful download; the dropped reply does not clear it.
    EXPECT_TRUE(store().isCertCorrect());
    EXPECT_FALSE(leftovers());
}

// A download whose service goes away answers NO, once, with a "lost completion" line.
TEST_F(CertificateDownloadTest, DownloadOfAVanishedServiceAnswersNo) {
    test::LogCapture log(root() / "log");
    test::ScriptedReply slow;
    slow.body = package(kCaBytes);
    slow.contentType = "application/zip";
    // The delay keeps the transfer running after the service is released below.
    slow.delay = std::chrono::milliseconds(300);
    server_->on("GET", kPackagePath, slow);
    std::vector<bool> answers;
    download_->downloadResourceFile(lookup(QZMd5Tool::getMD5WithData(kCaBytes)),
                                    [&](bool ok) { answers.push_back(ok); });
    // Releasing the service while its transfer is pending; the completion must still answer.
    download_.reset();
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    ASSERT_TRUE(runUntil([&] { return !server_->requests(kPackagePath).empty(); }));
    // The transfer ends after the service went away: its completion finds no one.
    EXPECT_TRUE(runUntil([&] {
        return log.text().find("lost completion: certificate package download") != std::string::npos;
    }));
    dispatch::mainloop::drain();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(documents() / "cert"));
    // Polled because the transfer's temporary file is removed only after its completion ran.
    EXPECT_TRUE(runUntil([&] { return !leftovers(); }));  // the transfer's file goes after its completion
}

}  // namespace
