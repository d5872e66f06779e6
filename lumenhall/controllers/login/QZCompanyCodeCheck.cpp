/*
 * Builds the directory lookup of a company code and reads its reply, for the login screens. A
 * screen makes the request with checkServerRequest, which fills the body from body() and flags the
 * shared project info as asking the directory. When the request finishes, the screen passes it to
 * acceptedRecord. That parses the reply through directoryRecord and writes the server address and
 * company code to persistent storage only when the reply carries the success code.
 */
#include "controllers/login/QZCompanyCodeCheck.h"

#include <algorithm>
#include <cstdlib>

#include "common/QZResultCode.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/UserDefaults.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZSettingsTable.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"
#include "view/hud/ProgressHUD.h"

namespace qzcompanycheck {

using foundation::Value;

std::string withoutBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

Value::Dictionary body(const std::string& orgCode) {
    return {{"orgCode", Value(orgCode)},
            {"secret", Value(QZKeySettings::text(QZEndpointKeys::directorySecret))},
            {"key", Value(QZKeySettings::text(QZEndpointKeys::directoryKey))}};
}

std::shared_ptr<QZModelURLCloud> directoryRecord(const Value& reply, std::string* error) {
    auto model = QZModel::modelWithDictionary<QZModelURLCloud>(reply, error);
    if (!model) return nullptr;
    // The address and the code must be texts when they are there at all.
    for (const char* key : {"serverUrl", "orgCode"}) {
        // A missing key or a null value passes. Only a present value of another kind, such as a
        // number, rejects the whole record.
        const Value& v = reply[key];
        if (!v.isNothing() && !v.isNull() && !v.isString()) {
            if (error) *error = std::string(key) + " is not text";
            return nullptr;
        }
    }
    return model;
}

std::shared_ptr<QZRequest> checkServerRequest(const std::string& orgCode) {
    auto request = QZRequest::requestWithName("checkTheServer");
    if (!request) return nullptr;
    request->setHttpBody(body(orgCode));
    // The project-wide flag is set as soon as the request exists, whether or not it is sent.
    QZProjectInfo::sharedInstance().setIsURLCloud(true);
    return request;
}

void showUnknownCompany() {
    ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_companyCode_no_exit"));
}

std::shared_ptr<QZModelURLCloud> acceptedRecord(const QZRequest& request, const char* logPrefix,
                                                const std::optional<std::string>& checkedCode, bool& isRight,
                                                std::string& rightCode) {
    // Resetting both outputs first means that every early return leaves the screen with false and
    // an empty code.
    isRight = false;
    rightCode.clear();
    const Value& reply = request.result();
    std::string error;
    auto model = directoryRecord(reply, &error);
    if (!model) QZLOGF("%s: unreadable company-code reply: %s", logPrefix, error.c_str());
    // strtoll reads leading digits, so "10" gives 10 and text with no leading digits gives 0. A
    // missing code is refused outright.
    const bool accepted =
        model && model->code && std::strtoll(model->code->c_str(), nullptr, 10) == QZResultCode::Success;
    if (!accepted) {
        QZLOGF("company-code check refused: body %s reply %s",
               QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
               QZLoginMethond::redactedForLog(reply).c_str());
        return nullptr;
    }
    // A missing or empty address leaves the stored server address as it was.
    if (model->serverUrl && !model->serverUrl->empty()) {
        auto defaults = foundation::UserDefaults::standardUserDefaults();
        (void)defaults.setObject(Value(withoutBlanks(*model->serverUrl)), QZSettingsKey::IPTextField);
        (void)defaults.synchronize();  // a failed write is logged and stays pending for the next one
    }
    if (model->orgCode && !model->orgCode->empty())
        QZLocalPersistenceUtil::sharedInstance().setLoginCompanyCode(*model->orgCode);
    isRight = true;
    // With no checked code, the screen still gets true, but with an empty code.
    rightCode = checkedCode.value_or("");
    return model;
}

}  // namespace qzcompanycheck
