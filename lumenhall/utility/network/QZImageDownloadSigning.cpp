#include "utility/network/QZImageDownloadSigning.h"

#include <strings.h>

#include <vector>

#include "platform/net/ImageDownloader.h"
#include "platform/security/Base64.h"
#include "platform/security/Crypto.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// The value of one query field, read as the database-operation object splits
// a query: one "?" exactly, pieces at "&", a piece counts with exactly one
// "=". No percent-decoding; a later piece replaces an earlier one.
std::optional<std::string> queryValue(const std::string& url, const std::string& name) {
    auto mark = url.find('?');
    if (mark == std::string::npos || url.find('?', mark + 1) != std::string::npos) return std::nullopt;
    const std::string query = url.substr(mark + 1);
    std::optional<std::string> found;
    std::size_t at = 0;
    while (at <= query.size()) {
        auto end = query.find('&', at);
        const std::string piece = query.substr(at, end == std::string::npos ? std::string::npos : end - at);
        auto eq = piece.find('=');
        if (!piece.empty() && eq != std::string::npos && piece.find('=', eq + 1) == std::string::npos &&
            piece.substr(0, eq) == name)
            found = piece.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return found;
}

}  // namespace

std::optional<std::string> QZImageDownloadSigning::signatureForURL(const std::string& url) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto companyCode = store.loginCompanyCode();
    if (!companyCode) return std::nullopt;
    auto userId = store.clientUserId();
    const std::string text = userId.value_or("(null)") + "\n" + *companyCode + "\n" +
                             queryValue(url, "fId").value_or("(null)");
    return security::base64::encode(security::hmacSha1(security::asBytes(*companyCode), security::asBytes(text)));
}

void QZImageDownloadSigning::install() {
    net::ImageDownloader::setRequestHook(
        [](net::ImageDownloader& downloader, const std::string& url, unsigned, net::Headers& headers) {
            auto signature = signatureForURL(url);
            if (!signature) QZLOG("image download without a company code: not signed");
            downloader.setValue(signature, "Authorization");
            std::erase_if(headers, [](const auto& header) {
                return header.first.size() == 13 && strcasecmp(header.first.c_str(), "Authorization") == 0;
            });
            if (signature) headers.emplace_back("Authorization", *signature);
        });
}
