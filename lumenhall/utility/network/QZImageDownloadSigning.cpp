/*
 * Computes the signature of an image download and installs it into the image downloader. The hook
 * runs for each request with that request's own address. It writes the signature into the
 * request's headers and into the downloader's shared value.
 */
#include "utility/network/QZImageDownloadSigning.h"

#include <strings.h>

#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/net/ImageDownloader.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

// With user id "u1", company code "C" and an address ending "?fId=9", the text "u1\nC\n9" is
// signed under "C"; a missing user id or fId becomes "(null)".
std::optional<std::string> QZImageDownloadSigning::signatureForURL(const std::string& url) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto companyCode = store.loginCompanyCode();
    if (!companyCode) return std::nullopt;
    auto userId = store.clientUserId();
    // The file identifier as the database-operation object splits a query (no percent-decoding).
    std::string fileId = "(null)";
    if (auto query = QZDatabaseOperation::sharedInstance().dictionaryWithUrlString(url)) {
        auto it = query->find("fId");
        if (it != query->end() && !it->second.isNil()) fileId = it->second.stringValue();
    }
    const std::string text = userId.value_or("(null)") + "\n" + *companyCode + "\n" + fileId;
    return QZDatabaseOperation::hmac_sha1(*companyCode, text);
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
