#pragma once

// The installed-application report ("updateDevice"): tells the server which
// of the user's applications the last changes reply found normal. While the
// portal was opened by another application to sign in through it (the mark
// "__FrameworkCallupProtal"), the report's reply answers that application:
// 10 with the session data its framework needs, else the reply's code or 101.
//
// One shared instance (sharedInstance()), no state of its own. Main thread.

#include <memory>

#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZSendAppInfoToServerRequest : public QZRequestDelegate,
                                     public std::enable_shared_from_this<QZSendAppInfoToServerRequest> {
public:
    static std::shared_ptr<QZSendAppInfoToServerRequest> sharedInstance();

    // Sends {"appInfo": [{"versionCode", "versionName", "appSort", "appName",
    // "pkgName"}...]}, one entry per normal record, keys present only with a value.
    void requestOfSendAppsMessageToServer();
    static foundation::Value::Dictionary reportBody();

    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // The session data answered with code 10: "serverAPI", "token",
    // "clientUserId", "loginCompanyCode", "sdkDeviceId", "sdkCerString", each
    // only when it has a value.
    static foundation::Value::Dictionary answerDictionary();
};
