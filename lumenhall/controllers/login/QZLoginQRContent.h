#pragma once

// The content of a login QR code: Base64 of an AES-128-CBC text (the settings
// wrapper's key and IV) whose plaintext lists "&"-separated parts:
// "serverAPI=<portal address>", "companyCode=<code>" and "pushUrl=<address>"
// (read, unused). A part is recognised by containment, server first, then
// company, then push (a push part must not contain "serverAddress="); its
// value is the part with every occurrence of its key removed, and the last
// part of a kind wins. Stateless; safe from any thread.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ui {
class ViewController;
}

struct QZLoginQRContent {
    std::string serverAPI;
    std::string companyCode;
    std::string pushUrl;

    // The parts of a plaintext; values stay empty when their part is missing.
    static QZLoginQRContent parse(std::string_view plainText);
    // Deciphers and parses a scanned text. nullopt (with a log line, lengths
    // only) for nothing scanned, a text that does not decipher, a missing or
    // empty server or company value, or a server value that is not an
    // absolute "https://" address with a host: the password would go there.
    static std::optional<QZLoginQRContent> fromScannedText(const std::optional<std::string>& scanned);
    // An absolute "https://" address with a non-empty host (no spaces or controls).
    static bool isSecureServerAddress(std::string_view address);
    // Takes a scanned code: `serverAPI` becomes the application server's
    // address ("__IPTextField", synchronised) and `companyCode` the stored
    // login company code. Main thread (the settings store).
    static void storeServerAndCompany(const std::string& serverAPI, const std::string& companyCode);

    // Opens the scan screen as every login screen does: form-sheet style, the
    // opener as its delegate, `completion` with the text read, pushed
    // (animated) onto the opener's navigation controller. Main thread.
    static void pushScanner(ui::ViewController& opener,
                            std::function<void(const std::optional<std::string>& result)> completion);
};
