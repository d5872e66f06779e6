// The login QR code: a text enciphered by an independent tool, made into a
// QR image and shown to the camera while the scan screen is up, sets the
// server address and the company code; and the table of contents the code
// may hold, good and bad.
#include <gtest/gtest.h>

#include "controllers/login/QZLoginQRContent.h"
#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/AudioPlayer.h"
#include "platform/system/Camera.h"
#include "platform/system/QrImage.h"
#include "platform/ui/NavigationController.h"
#include "tests/login/LoginFixture.h"
#include "tests/support/RunCommand.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "view/hud/ProgressHUD.h"

namespace {

// Writes each byte as two lowercase hex digits, high nibble first, which is the form openssl's -K
// and -iv options take; for example the byte 0x4f gives "4f" and the byte 0x0a gives "0a".
std::string hex(const std::string& text) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) out += {digits[c >> 4], digits[c & 15]};
    return out;
}

// The plaintext enciphered by openssl with the built-in key and IV of the bundle's settings.
std::string opensslEncipher(const std::string& plain, const std::filesystem::path& folder) {
    // The key and IV come from the bundle's "Keys" property list, the same settings the app
    // deciphers with. EXPECT is used rather than ASSERT because this helper returns a string, and
    // ASSERT can only stop a function that returns void.
    auto keys = foundation::bundle::plistResource("Keys");
    EXPECT_TRUE(keys);
    const auto input = folder / "plain.txt";
    EXPECT_TRUE(foundation::files::writeFileAtomic(input, plain));
    // -base64 -A writes the ciphertext as a single Base64 line with no breaks, which is the form a
    // scanned text takes. The plaintext goes in through a file in the test's folder, so its
    // characters never pass through shell quoting.
    auto [status, out] = test::runCommand("openssl enc -aes-128-cbc -K " + hex((*keys)["AESKey"].stringValue()) +
                                          " -iv " + hex((*keys)["AESIV"].stringValue()) + " -base64 -A -in '" +
                                          input.string() + "'");
    EXPECT_EQ(status, 0) << out;
    return out;
}

class LoginQRTest : public logintest::LoginFixture {
protected:
    // The server address that a scan saves, read from the standard user defaults under the key
    // "__IPTextField".
    std::string stored() {
        return foundation::UserDefaults::standardUserDefaults().objectForKey("__IPTextField").stringValue();
    }
    // Opens the scan screen from the login screen and shows it the QR code of `text`.
    void scan(const std::string& text) {
        // Steps run in this order: the login screen pushes the scanner, and half a second on it
        // must be on top. Only then is a PNG of the text written at scale 4 and handed to the
        // camera. The helper then waits until the login screen is back on top of the stack.
        screen_->scanQRcodeView(*screen_->loginButton());
        test::uitest::advance(0.5);
        auto scanner = std::dynamic_pointer_cast<ScanletViewController>(navigation()->topViewController());
        ASSERT_TRUE(scanner);
        EXPECT_TRUE(screen_->isTurnToScanQR());
        ASSERT_TRUE(sys::QrImage::writePng(text, root() / "login-qr.png", 4));
        // Exactly one capture session must receive the image. A count of zero would mean the
        // scanner never started the camera.
        ASSERT_EQ(sys::Camera::shared().showImage(root() / "login-qr.png").sessions, 1u);
        ASSERT_TRUE(runUntil([&] { return navigation()->topViewController() == screen_; }));
        test::uitest::advance(0.5);
    }
    std::shared_ptr<ui::NavigationController> navigation() { return screen_->navigationController(); }
};

// The cipher comes from openssl and not from the app's own encrypt call, so the test shows the app
// reads what an independent tool wrote. The checks before the scan make sure decryption
// round-trips and that the address is not already stored.
TEST_F(LoginQRTest, ACodeEncipheredByOpensslSetsTheServerAndTheCompanyAndPopsTheScanner) {
    show();
    fill();
    const auto cipher = opensslEncipher("serverAPI=https://qr.example:8443/portal&companyCode=acme co", root());
    ASSERT_EQ(NSStringEncrypto::AES128Decrypt(cipher), "serverAPI=https://qr.example:8443/portal&companyCode=acme co");
    ASSERT_NE(stored(), "https://qr.example:8443/portal");
    scan(cipher);
    EXPECT_EQ(stored(), "https://qr.example:8443/portal");
    // Kept without spaces; the screen shows the kept code again when it reappears.
    EXPECT_EQ(screen_->companyCode(), "acmeco");
    EXPECT_EQ(screen_->companyCodeTextField()->text(), "acmeco");
    EXPECT_EQ(screen_->rightCompanyCode(), "acmeco");
    EXPECT_TRUE(screen_->isRightCompanyCode());
    EXPECT_EQ(store().loginCompanyCode(), "acmeco");
    EXPECT_FALSE(screen_->isTurnToScanQR());
    // This colour differs from the one seen in the unusable-code test, where the password stays
    // empty.
    EXPECT_EQ(screen_->loginButton()->backgroundColor(), ui::Color::rgb(77, 119, 237));
    // The good scan plays exactly one sound, "beep", and leaves no progress HUD behind.
    EXPECT_EQ(sys::AudioPlayer::playedSounds(), (std::vector<std::string>{"beep"}));
    EXPECT_TRUE(test::uitest::findAll<ProgressHUD>(window_).empty());
}

TEST_F(LoginQRTest, ACompanyWithInnerSpacesIsShownAsScannedAndKeptWithout) {
    show();
    // Here the completion is called directly, with no camera. The field shows the code just as it
    // was scanned, " a b ", while the kept code drops every space and becomes "ab".
    screen_->scanQRcodeCompletion(NSStringEncrypto::AES128Encrypt("serverAPI=https://a.example&companyCode= a b "));
    EXPECT_EQ(screen_->companyCodeTextField()->text(), " a b ");
    EXPECT_EQ(screen_->companyCode(), "ab");
    EXPECT_EQ(store().loginCompanyCode(), "ab");
}

// An http address is refused (see the table below). The stored address and the field's text are
// taken first, so the test can show that neither changed.
TEST_F(LoginQRTest, AnUnusableCodeShowsTheAlertAndChangesNothing) {
    show();
    enter(screen_->userNameTextField(), "demo");  // the password stays empty
    const auto before = stored();
    const auto company = screen_->companyCodeTextField()->text();
    scan(*NSStringEncrypto::AES128Encrypt("serverAPI=http://plain.example&companyCode=acme"));
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(screen_->companyCodeTextField()->text(), company);
    EXPECT_FALSE(screen_->isTurnToScanQR());
    EXPECT_EQ(screen_->loginButton()->backgroundColor(), ui::Color::rgb(216, 226, 255));
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_alert_QRcode")));
}

TEST_F(LoginQRTest, TheCancelsNothingGivesTheAlertAndPopsTheScanner) {
    show();
    // Cancelling passes no text to the screen. It ends on the same alert as an unusable code, and
    // the login screen is back on top.
    screen_->scanQRcodeView(*screen_->loginButton());
    test::uitest::advance(0.5);
    auto scanner = std::dynamic_pointer_cast<ScanletViewController>(navigation()->topViewController());
    ASSERT_TRUE(scanner);
    scanner->cancelAction(*scanner->cancelButton());
    test::uitest::advance(0.5);
    EXPECT_EQ(navigation()->topViewController(), screen_);
    EXPECT_TRUE(shows(QZLocalizedString("QZLoginViewController_alert_QRcode")));
}

TEST_F(LoginQRTest, TheContentTable) {
    const struct {
        const char* plain;
        bool ok;
        const char* server;
        const char* company;
    } cases[] = {
        {"serverAPI=https://a.example&companyCode=c1", true, "https://a.example", "c1"},
        {"companyCode=c1&serverAPI=https://a.example:9070/", true, "https://a.example:9070/", "c1"},
        {"serverAPI=https://a.example&companyCode=c1&pushUrl=https://p.example&other=1", true, "https://a.example", "c1"},
        {"pushUrl=https://p.example", false, "", ""},
        {"serverAPI=https://a.example&companyCode=", false, "", ""},
        {"serverAPI=https://a.example&serverAPI=https://b.example&companyCode=c", true, "https://b.example", "c"},
        {"serverAPI=https://a.example&companyCode=a b c", true, "https://a.example", "a b c"},
        {"serverAPI=http://a.example&companyCode=c", false, "", ""},
        {"serverAPI=javascript:alert(1)&companyCode=c", false, "", ""},
        {"serverAPI=https://&companyCode=c", false, "", ""},
        {"serverAPI=https://:443/x&companyCode=c", false, "", ""},
        {"serverAPI=https://a.example/x y&companyCode=c", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        auto content = QZLoginQRContent::fromScannedText(NSStringEncrypto::AES128Encrypt(c.plain));
        // ASSERT stops the loop before the optional is dereferenced when the outcome does not
        // match.
        ASSERT_EQ(content.has_value(), c.ok) << c.plain;
        if (!content) continue;
        EXPECT_EQ(content->serverAPI, c.server) << c.plain;
        EXPECT_EQ(content->companyCode, c.company) << c.plain;
    }
    // parse works on plain text. pushUrl takes the value up to the first '&', and "pushUrl=x"
    // inside serverAddress's value is not read as a second pushUrl pair.
    EXPECT_EQ(QZLoginQRContent::parse("pushUrl=https://p&serverAddress=pushUrl=x").pushUrl, "https://p");
}

TEST_F(LoginQRTest, TextsThatAreNoLoginCodeAreRefused) {
    const std::optional<std::string> cases[] = {
        std::nullopt,                                   // the cancel
        std::string("%%% not base64 %%%"),              // not Base64
        std::string(4000, 'A'),                         // Base64 that does not decipher
        std::string("\x00\xff\x80raw", 6),              // raw bytes
        NSStringEncrypto::encodeBase64("serverAPI=https://a.example&companyCode=c"),  // not enciphered
    };
    // The streamed size tells which case failed; the cancel case has no text and prints 0.
    for (const auto& c : cases) EXPECT_FALSE(QZLoginQRContent::fromScannedText(c)) << (c ? c->size() : 0);
}

}  // namespace
