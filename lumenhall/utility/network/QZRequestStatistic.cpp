// The two statistics endpoints send their own multipart uploads: the file
// upload to the file-manager service, signed with HMAC-SHA1 under the company
// code, and the report of the stored file to the application server.

#include <memory>
#include <string>
#include <vector>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Device.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/log/LogHelper.h"
#include "utility/network/CTimeOutRequest.h"
#include "utility/network/QZRequestEndpoints.h"

namespace {

constexpr const char* kClientVersion = "v2.0.8";
constexpr const char* kUploadDataType = "appStatic";

std::string rynHeader() {
    const bool tablet = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    return XrEncrypt::doEncryptStr(tablet ? "2|0|0" : "1|0|0");
}

// The parameters as form fields, each by its text form.
std::vector<net::MultipartPart> formFields(const foundation::Value::Dictionary& parameters) {
    std::vector<net::MultipartPart> parts;
    for (const auto& [name, value] : parameters) parts.push_back(net::MultipartPart::field(name, value.stringValue()));
    return parts;
}

// The upload items of the body that name a statistics file: "dataType"
// "appStatic", a text "data" (the file's path), a "fileName" and a "mimeType".
// Other items are not sent.
void appendStatisticFiles(const foundation::Value::Dictionary& body, std::vector<net::MultipartPart>& parts) {
    for (const auto& [field, item] : body) {
        const auto* dataType = item["dataType"].asString();
        const auto* path = item["data"].asString();
        const auto* fileName = item["fileName"].asString();
        const auto* mimeType = item["mimeType"].asString();
        if (!dataType || *dataType != kUploadDataType || !path || !fileName || !mimeType || field.empty()) continue;
        parts.push_back(net::MultipartPart::filePath(field, *path, *fileName, *mimeType));
    }
}

}  // namespace

void QZRequestStatistic::send(SharedCompletion done) {
    auto self = std::static_pointer_cast<QZRequestStatistic>(shared_from_this());
    const std::string url = baseURLString() + serviceURLSuffix();
    QZLOGF("%s----URLString:%s", "-[QZRequestStatistic start]", url.c_str());

    const auto& p = parameters();
    auto field = [&](const char* name) {
        auto it = p.find(name);
        return it == p.end() || it->second.isNil() ? std::string("(null)") : it->second.stringValue();
    };
    const std::string companyCode = field("companyCode");
    const std::string stringOri = field("md5") + "\n" + field("offset") + "\n" + field("totalSize") + "\n" +
                                  field("userId") + "\n" + companyCode;
    // The text names the signing key (the company code): only its size is logged.
    QZLOGF("stringOri = <%zu characters>", stringOri.size());

    CTimeOutRequest serializer;
    serializer.setTimeoutInterval(CTimeOutRequest::kTimeoutInterval);
    serializer.setValue(rynHeader(), "RYN");
    serializer.setValue(kClientVersion, "version");
    serializer.setValue(QZDatabaseOperation::hmac_sha1(companyCode, stringOri), "Authorization");

    auto parts = formFields(p);
    appendStatisticFiles(httpBody(), parts);
    net::Request transfer = serializer.multipartPOST(url, std::move(parts));
    transfer.trust = securityPolicy();
    net::HttpClient::shared().send(std::move(transfer),
                                   [self, done = std::move(done)](net::Response response) {
                                       self->complete(net::Task(), response, done);
                                   });
}

void QZRequestStatisticClient::send(SharedCompletion done) {
    auto self = std::static_pointer_cast<QZRequestStatisticClient>(shared_from_this());
    const std::string url = baseURLString() + serviceURLSuffix();
    QZLOGF("%s----URLString:%s", "-[QZRequestStatisticClient start]", url.c_str());

    CTimeOutRequest serializer;
    serializer.setTimeoutInterval(net::Request{}.timeout);  // the HTTP client's default
    serializer.setValue(authorizationEnc(), "Authorization");
    serializer.setValue(rynHeader(), "RYN");
    serializer.setValue(kClientVersion, "version");

    net::Request transfer = serializer.multipartPOST(url, formFields(parameters()));
    transfer.trust = securityPolicy();
    net::HttpClient::shared().send(std::move(transfer),
                                   [self, done = std::move(done)](net::Response response) {
                                       self->complete(net::Task(), response, done);
                                   });
}
