#include "utility/sendAppInfo/QZSendAppInfoToServerRequest.h"

#include "common/DataManager/QZDataManager.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/security/Base64.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/uuid/QZGlobalValue.h"

using foundation::Value;

namespace {

struct Holder {
    std::shared_ptr<QZSendAppInfoToServerRequest> instance = std::make_shared<QZSendAppInfoToServerRequest>();
};

bool callUpMarked() {
    return !foundation::UserDefaults::standardUserDefaults().objectForKey(QZSettingsKey::FrameworkCallupProtal).isNothing();
}

void answer(std::int64_t code, const Value& dictionary = {}) {
    if (callUpMarked()) QZLoginMethond::sharedInstance().backToTheUserAppWithCode(code, dictionary);
}

void setIfPresent(Value::Dictionary& out, const char* key, const std::optional<std::string>& text) {
    if (text && !text->empty()) out[key] = Value(*text);
}

// The keys of a dictionary, for the log: the values may hold the session.
std::string keysOf(const Value::Dictionary& dictionary) {
    std::string keys;
    for (const auto& [key, value] : dictionary) keys += (keys.empty() ? "" : ",") + key;
    return keys;
}

}  // namespace

std::shared_ptr<QZSendAppInfoToServerRequest> QZSendAppInfoToServerRequest::sharedInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

Value::Dictionary QZSendAppInfoToServerRequest::reportBody() {
    Value::Array entries;
    if (auto normal = QZDataManager::shareInstance().appStatusNormalArray()) {
        const auto records = *normal;  // a copy: the reply may replace the list meanwhile
        for (const auto& record : records) {
            if (!record) continue;
            Value::Dictionary entry;
            auto put = [&](const char* key, const std::optional<std::string>& text) {
                if (text) entry[key] = Value(*text);
            };
            put("versionCode", record->versionCode);
            put("versionName", record->versionName);
            put("appSort", record->appSort);
            put("appName", record->appName);
            put("pkgName", record->pkgName);
            entries.emplace_back(std::move(entry));
        }
    }
    return {{"appInfo", Value(std::move(entries))}};
}

void QZSendAppInfoToServerRequest::requestOfSendAppsMessageToServer() {
    auto request = QZRequest::requestWithName("updateDevice");
    if (!request) {
        QZLOG("logInfo:checkTokenException: no request \"updateDevice\"");
        return;
    }
    request->setHttpBody(reportBody());
    request->setDelegate(shared_from_this(), &QZSendAppInfoToServerRequest::requestSucceedMethond,
                         &QZSendAppInfoToServerRequest::requestFail);
    request->start();
}

Value::Dictionary QZSendAppInfoToServerRequest::answerDictionary() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    Value::Dictionary out;
    setIfPresent(out, "serverAPI", QZProjectInfo::sharedInstance().serverAppURL());
    setIfPresent(out, "token", store.sessionToken());
    setIfPresent(out, "clientUserId", store.clientUserId());
    setIfPresent(out, "loginCompanyCode", store.loginCompanyCode());
    setIfPresent(out, "sdkDeviceId", QZGlobalValue::uuid());
    const auto certificates = QZProjectInfo::sharedInstance().pinnedCertificates();
    if (!certificates.empty()) setIfPresent(out, "sdkCerString", security::base64::encode(certificates.front()));
    return out;
}

void QZSendAppInfoToServerRequest::requestSucceedMethond(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelUpdateDevice>(request.result(), &error);
    if (!model) {
        QZLOGF("logInfo:error----unreadable updateDevice reply: %s", error.c_str());
        answer(101);
        return;
    }
    if (!model->code || *model->code != "10") {
        QZLOGF("logInfo:updateDevice reply code %s", model->code ? model->code->c_str() : "(none)");
        answer(model->code && !model->code->empty() ? Value(*model->code).intValue() : 101);
        return;
    }
    if (!callUpMarked()) return;
    const auto session = answerDictionary();
    // The answer holds the session token and ids: only its keys are logged.
    QZLOGF("logInfo:answering the calling application with %s", keysOf(session).c_str());
    answer(10, Value(session));
}

void QZSendAppInfoToServerRequest::requestFail(QZRequest& request) {
    QZLOGF("logInfo:updateDevice failed: %s", request.error() ? request.error()->description().c_str() : "unknown error");
    answer(101);
}
