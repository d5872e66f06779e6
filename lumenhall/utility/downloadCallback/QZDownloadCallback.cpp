/*
 * Reports a finished download to the server. callBackDownloadRequest builds the
 * requestCallBackDownload request with the app's id, name and one version field.
 * requestCallBackDownload starts that request with the given delegate and logs only failures.
 */
#include "utility/downloadCallback/QZDownloadCallback.h"

#include "model/app/QZModelAppCommonInfo.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/log/LogHelper.h"

namespace qzdownload {

using foundation::Value;

std::shared_ptr<QZRequest> callBackDownloadRequest(const QZModelAppCommonInfo& record, VersionField version) {
    // VersionField::Code sends versionCode and any other value sends versionName, always under the
    // key "versionCode".
    const auto& reported = version == VersionField::Code ? record.versionCode : record.versionName;
    // A record lacking any of the three values sends nothing and gives null. The log names the
    // package, or "(no package)".
    if (!record.appId || !record.appName || !reported) {
        QZLOGF("download callback not sent: %s lacks its id, name or version",
               record.pkgName.value_or("(no package)").c_str());
        return nullptr;
    }
    auto request = QZRequest::requestWithName("requestCallBackDownload");
    if (!request) {
        QZLOG("no request requestCallBackDownload");
        return nullptr;
    }
    request->setHttpBody({{"appID", Value(*record.appId)},
                          {"appName", Value(*record.appName)},
                          {"versionCode", Value(*reported)}});
    return request;
}

bool requestCallBackDownload(const QZModelAppCommonInfo& record, std::weak_ptr<void> delegate, VersionField version) {
    auto request = callBackDownloadRequest(record, version);
    if (!request) return false;
    request->setDelegate(std::move(delegate));
    // Success needs no handling. A failure logs the redacted body and the error text.
    request->setDidFinishSelector([](QZRequest&) {});
    request->setDidFailSelector([](QZRequest& r) {
        QZLOGF("%s,%s", QZLoginMethond::redactedForLog(Value(r.httpBody())).c_str(),
               r.error() ? r.error()->description().c_str() : "(null)");
    });
    request->start();
    return true;
}

}  // namespace qzdownload
