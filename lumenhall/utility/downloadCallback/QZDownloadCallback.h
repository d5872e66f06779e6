#pragma once

// Telling the server that the download of a managed application starts
// ("requestCallBackDownload", JSON POST to
// "/tavrix/ryn/base/rest/download/callback"), the one way for every caller:
// the home screen, install requests of other applications, the app-center
// list and the application detail.
//
// The body is {"appID": the record's id (a number), "appName": its name,
// "versionCode": its version name (or, when asked, its version code)}. The
// server counts the download by these three: a record that lacks one of them
// is not reported (logged, nothing sent).
//
// Main thread. Bodies are logged only through QZLoginMethond::redactedForLog.

#include <memory>

#include "utility/network/QZRequest.h"

class QZModelAppCommonInfo;

namespace qzdownload {

// What the body's "versionCode" carries: the record's version name, or its
// version code (the alternative screens report that).
enum class VersionField { Name, Code };

// The request with its body, not started and without callbacks; null (logged)
// when the record lacks its id, name or version name, or the request list
// does not know the request.
std::shared_ptr<QZRequest> callBackDownloadRequest(const QZModelAppCommonInfo& record,
                                                   VersionField version = VersionField::Name);

// Sends the report with `delegate` (held weakly) as the receiver of its
// answer: a success changes nothing, a failure is logged with the body and
// the error. False when nothing was sent.
bool requestCallBackDownload(const QZModelAppCommonInfo& record, std::weak_ptr<void> delegate,
                             VersionField version = VersionField::Name);

}  // namespace qzdownload
