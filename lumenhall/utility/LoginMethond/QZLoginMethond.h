#pragma once

// Sign-in on behalf of a calling application: the part that answers the
// calling application. The answer goes back as one URL opened in the
// caller's scheme ("<scheme>://<Base64 of the AES-wrapped query>").
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class QZLoginMethond {
public:
    static QZLoginMethond& sharedInstance();

    // The calling application's URL scheme; every answer is opened in it.
    const std::optional<std::string>& urlSchemes() const { return m_urlSchemes; }
    void setUrlSchemes(std::optional<std::string> scheme) { m_urlSchemes = std::move(scheme); }

    // Hides the progress overlay, removes the user-defaults mark
    // "__FrameworkCallupProtal" and opens the answer URL for `code` and the
    // extra pairs of `dictionary` (nothing or a dictionary). Without a scheme
    // (no sign-in entry in this process) no application is opened.
    void backToTheUserAppWithCode(std::int64_t code, const foundation::Value& dictionary = {});

    // The query tail "&key=value" for every pair, in the dictionary's order;
    // empty for nothing or an empty dictionary. Nothing is escaped.
    static std::string getTheUrlStringWithDictionary(const foundation::Value& dictionary);

private:
    std::optional<std::string> m_urlSchemes;
};
