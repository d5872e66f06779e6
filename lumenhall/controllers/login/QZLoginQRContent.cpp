/*
 * Turns a scanned login QR text into a server address and company code and stores them.
 * fromScannedText deciphers the text, parse splits it into parts, and isSecureServerAddress checks
 * the server value before a caller hands both values to storeServerAndCompany. pushScanner opens
 * the scanner whose completion delivers that text; no state is kept between calls.
 */
#include "controllers/login/QZLoginQRContent.h"

#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace {

std::string withoutEvery(std::string text, std::string_view key) {
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at)) text.erase(at, key.size());
    return text;
}

}  // namespace

QZLoginQRContent QZLoginQRContent::parse(std::string_view plainText) {
    QZLoginQRContent content;
    std::size_t start = 0;
    while (start <= plainText.size()) {
        const auto end = std::min(plainText.find('&', start), plainText.size());
        const std::string part(plainText.substr(start, end - start));
        if (part.find("serverAPI=") != std::string::npos) content.serverAPI = withoutEvery(part, "serverAPI=");
        else if (part.find("companyCode=") != std::string::npos) content.companyCode = withoutEvery(part, "companyCode=");
        else if (part.find("pushUrl=") != std::string::npos && part.find("serverAddress=") == std::string::npos)
            content.pushUrl = withoutEvery(part, "pushUrl=");
        start = end + 1;
    }
    return content;
}

bool QZLoginQRContent::isSecureServerAddress(std::string_view address) {
    constexpr std::string_view scheme = "https://";
    if (address.substr(0, scheme.size()) != scheme) return false;
    // A space, control byte or DEL anywhere refuses the address before the host is cut out.
    for (unsigned char c : address)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto rest = address.substr(scheme.size());
    auto host = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (host.empty()) return false;
    if (host.front() == '[') host = host.substr(0, host.find(']') + 1);
    else host = host.substr(0, host.find(':'));
    return !host.empty() && host != "[]";
}

std::optional<QZLoginQRContent> QZLoginQRContent::fromScannedText(const std::optional<std::string>& scanned) {
    if (!scanned) {
        QZLOG("login QR: nothing was scanned");
        return std::nullopt;
    }
    auto plain = NSStringEncrypto::AES128Decrypt(*scanned);
    if (!plain) {
        QZLOGF("login QR: a text of %zu characters does not decipher", scanned->size());
        return std::nullopt;
    }
    auto content = parse(*plain);
    if (content.serverAPI.empty() || content.companyCode.empty()) {
        QZLOGF("login QR: server value %zu characters, company value %zu characters; both are needed",
               content.serverAPI.size(), content.companyCode.size());
        return std::nullopt;
    }
    if (!isSecureServerAddress(content.serverAPI)) {
        QZLOG("login QR: the server value is no https address with a host; refused");
        return std::nullopt;
    }
    return content;
}

void QZLoginQRContent::storeServerAndCompany(const std::string& serverAPI, const std::string& companyCode) {
    auto defaults = foundation::UserDefaults::standardUserDefaults();
    // When setObject fails, synchronize is not tried; either failure only logs, and the company
    // code is stored regardless.
    if (!defaults.setObject(foundation::Value(serverAPI), "__IPTextField") || !defaults.synchronize())
        QZLOG("login QR: the server address could not be stored");
    QZLocalPersistenceUtil::sharedInstance().setLoginCompanyCode(companyCode);
}

void QZLoginQRContent::pushScanner(ui::ViewController& opener,
                                   std::function<void(const std::optional<std::string>& result)> completion) {
    auto scanner = ScanletViewController::create();
    scanner->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    scanner->setDelegate(opener.shared_from_this());
    scanner->setCompletionWithBlock(std::move(completion));
    // Without a navigation controller nothing is pushed.
    if (auto navigation = opener.navigationController()) navigation->pushViewController(scanner, true);
}
