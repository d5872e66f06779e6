#pragma once

// Signs every image download for the company's file server: before a
// download's request is built, its "Authorization" header (and the shared
// downloader's, which later requests copy) becomes the Base64 HMAC-SHA1, under
// the company code, of "<userId>\n<companyCode>\n<fId>" (fId: the address's
// query field; "(null)" for a missing value). Each download carries the
// signature of its own address, also when several start at once.
//
// Without a company code there is no signing key: such a download goes
// without "Authorization" (and the shared header is removed).

#include <optional>
#include <string>

class QZImageDownloadSigning {
public:
    // Installs the signing into the image downloader for the process; once is
    // enough, more calls change nothing. The program calls it at start.
    static void install();

    // The "Authorization" value for a download of `url` with the stored user
    // id and company code; nothing without a company code.
    static std::optional<std::string> signatureForURL(const std::string& url);
};
