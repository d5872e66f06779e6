#pragma once

// Fixture of the framework's tests: LumenhallTest's fresh sandbox root and
// manual clock, plus a bundle folder of the test's own (for the embedded
// provisioning profile), the framework's log lines captured, and lock waits
// counted instead of slept.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace veskit::test {

class VeskitTest : public ::test::LumenhallTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "embedded.mobileprovision" into the test bundle: a plist with these
    // groups and team between bytes that stand for the signature envelope.
    void writeProfile(const std::vector<std::string>& groups, const std::string& team = "TEAM123456");
    void writeProfileBytes(const std::string& bytes);
    std::filesystem::path bundle() const { return root() / "bundle"; }
    std::filesystem::path groupContainer(const std::string& group) const { return root() / "AppGroups" / group; }
    std::string logText() const { return log_->text(); }

    int lockWaits_ = 0;

private:
    std::unique_ptr<::test::LogCapture> log_;
};

// Independent peers of the container format: OpenSSL and plistutil.
namespace peer {

std::string readFile(const std::filesystem::path& path);
// Runs a shell command; its exit status and standard output.
std::pair<int, std::string> run(const std::string& command);
// The container key as an outside reader derives it from the framework's key
// resource: MD5 of the passphrase, first 16 hex characters, reversed.
std::string containerKeyBytes();
std::string containerIV();
// AES-128-CBC without padding through OpenSSL.
std::optional<std::string> opensslDecrypt(const std::string& cipher);
std::string opensslEncrypt(const std::string& plain);
std::string base64Decode(const std::string& text);
std::string base64Encode(const std::string& bytes);
// The container file converted to XML by plistutil: its "type" and deciphered "data".
struct Container {
    std::string type;
    std::string plain;  // padded plaintext
    std::string xml;
};
std::optional<Container> readWithPlistutil(const std::filesystem::path& path);

}  // namespace peer

}  // namespace veskit::test
