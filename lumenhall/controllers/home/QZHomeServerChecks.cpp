/*
 * Runs the home screen's server checks and sends each reply to a handler chosen by the style fixed
 * when its request was started. `startStyled` binds that style into the finish and fail callbacks,
 * which pass through `requestSucceedMethond` or `requestFail` to a handler for that style or to
 * the screen's hooks. A refused token leads to `requestOfReLogin`, whose reply either rewrites the
 * stored user fields or posts "ReLoginFailed". The update check hands a newer client to
 * `offerUpdate` or asks for the skin. The settings store singleton, the last style started and the
 * token flag are the state the methods share; `stroeAppChangedStatus` stands apart and uses only
 * the database.
 */
#include "controllers/home/QZHomeServerChecks.h"

#include <mutex>
#include <optional>
#include <string>

#include "common/QZAppStatus.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZAppListModels.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/ViewController.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;

namespace {

std::string redactedBody(QZRequest& request) { return QZLoginMethond::redactedForLog(Value(request.httpBody())); }

}  // namespace

// An absent text and an empty one both give nullopt: "" gives nullopt, and "abc" gives "abc".
std::optional<std::string> QZHomeServerChecks::present(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

std::string QZHomeServerChecks::errorText(QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("no error");
}

QZHomeServerChecks::QZHomeServerChecks(std::weak_ptr<ui::ViewController> screen, Hooks hooks)
    : screen_(std::move(screen)), hooks_(std::move(hooks)) {}

void QZHomeServerChecks::startStyled(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    // Recorded before the screen is checked, so the last style is noted even when nothing is sent.
    requestStyle_ = style;
    auto screen = screen_.lock();
    if (!screen) return;
    std::weak_ptr<ui::ViewController> weak = screen;
    // The screen owns this object: alive screen, alive checks.
    request->setDelegate(std::static_pointer_cast<void>(screen));
    // The style is captured by value, so a request started later cannot change which handler this
    // reply reaches. Locking the screen decides whether `this` may be used at all.
    request->setDidFinishSelector([weak, this, style](QZRequest& r) {
        if (auto alive = weak.lock()) requestSucceedMethond(r, style);
    });
    request->setDidFailSelector([weak, this, style](QZRequest& r) {
        if (auto alive = weak.lock()) requestFail(r, style);
    });
    request->start();
}

void QZHomeServerChecks::hideOverlays() {
    // Does nothing once the screen is gone.
    if (auto screen = screen_.lock()) qzoverlay::hideOverlays(*screen);
}

// ---- starting

void QZHomeServerChecks::requestOfcheckTheTokenValid() {
    // Cleared first: only a reply with code "10" sets it again, so a body that cannot be built, a
    // failure or a refusal all leave it false.
    isRightToken_ = false;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Whatever token is stored goes, the empty one included: the server answers for it.
    const std::string token = store.sessionToken();
    const auto company = present(store.loginCompanyCode());
    auto request = QZRequest::requestWithName("checkTheTokenValid");
    // With no company code or no request nothing is sent, so no reply or failure handler ever
    // runs.
    if (!company || !request) {
        QZLOGF("logInfo:checkTokenException: %s", !request ? "no request checkTheTokenValid" : "no company code");
        return;
    }
    request->setHttpBody({{"token", Value(token)},
                          {"clientVersion", Value(QZGlobalValue::appVersion())},
                          {"companyCode", Value(*company)}});
    startStyled(request, kStyleCheckToken);
}

void QZHomeServerChecks::requestOfReLogin() {
    // The overlay goes up before the body is checked; the early return below takes it down again.
    if (auto screen = screen_.lock()) (void)qzoverlay::showOverlay(*screen);
    requestStyle_ = kStyleReLogin;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto pushToken = present(store.pushToken());
    const auto userName = present(store.clientUserName());
    const auto company = present(store.loginCompanyCode());
    const auto password = present(store.clientPassword());
    auto request = QZRequest::requestWithName("login");
    // All four stored values must be present and non-empty; any gap sends nothing.
    if (!pushToken || !userName || !company || !password || !request) {
        QZLOGF("logInfo:checkTokenException: %s", !request ? "no request login" : "a body value is missing");
        // No reply will come to hide it.
        hideOverlays();
        return;
    }
    const std::string model = SSHardwareInfo::systemDeviceTypeFormatted(true);
    // The same identifier fills both "MAC" and "securityId".
    const std::string uuid = QZGlobalValue::uuid();
    QZLOGF("UDID:%s", uuid.c_str());
    request->setHttpBody({
        {"pushToken", Value(*pushToken)},
        {"loginName", Value(*userName)},
        {"companyCode", Value(*company)},
        {"deviceType", Value(model)},
        {"MAC", Value(uuid)},
        {"securityId", Value(uuid)},
        {"clientVersion", Value(QZGlobalValue::appVersion())},
        {"sandboxVersion", Value(veskit::QZSandboxSDK::sdkVersion().value_or("2.1.2"))},
        {"devicePlatform", Value("iOS")},
        {"deviceName", Value(*userName + "_" + model)},
        {"deviceOSVersion", Value(ui::Device::current().systemVersion())},
        {"password", Value(*password)},
    });
    request->setIsLogIn(true);
    startStyled(request, kStyleReLogin);
}

void QZHomeServerChecks::requestOfCheckUpdate() {
    // The request has no body. Without a request nothing is sent, and nothing is logged.
    auto request = QZRequest::requestWithName("checkUpadateRequest");
    if (!request) return;
    startStyled(request, kStyleCheckUpdate);
}

// ---- replies

void QZHomeServerChecks::requestSucceedMethond(QZRequest& request, std::uint64_t style) {
    // Hidden on every reply, whatever its style. A refused token then starts the re-login, which
    // puts up a new overlay after this line.
    hideOverlays();
    switch (style) {
        case kStyleCheckToken: processDataResponseOfCheckToken(request); break;
        case kStyleReLogin: processDataResponseOfReLogIn(request); break;
        case kStyleCheckUpdate: processDataResponseOfCheckUpdateHomeVC(request); break;
        default:
            // A style with no matching case and no hook is dropped.
            if (hooks_.otherReply) hooks_.otherReply(request, style);
            break;
    }
}

void QZHomeServerChecks::requestFail(QZRequest& request, std::uint64_t style) {
    // The body is logged only through redaction.
    QZLOGF("logInfo:%s, %s", errorText(request).c_str(), redactedBody(request).c_str());
    hideOverlays();
    switch (style) {
        // A transport failure of the token check does not start the re-login; only a reply with a
        // code other than "10" does.
        case kStyleCheckToken: isRightToken_ = false; break;
        case kStyleReLogin:
            isRightToken_ = false;
            // The same notice is posted when the server refuses the re-login, so listeners cannot
            // tell the two apart.
            foundation::NotificationCenter::defaultCenter().post("ReLoginFailed");
            break;
        case kStyleCheckUpdate: break;
        default:
            if (hooks_.otherFailure) hooks_.otherFailure(request, style);
            break;
    }
}

void QZHomeServerChecks::processDataResponseOfCheckToken(QZRequest& request) {
    std::string error;
    // Reads the "status" dictionary of the reply; the update check instead reads the whole reply.
    auto model = QZModel::modelWithDictionary<QZCheckTokenModel>(request.result()["status"], &error);
    if (!model) {
        responseDataTransformToModelError();
        return;
    }
    // The code is compared as the string "10". A missing code, or "11", falls through to the
    // re-login below.
    if (model->code && *model->code == "10") {
        writeTokenCheckResponseUserInfo(*model);
        return;
    }
    QZLOGF("logInfo:%s , %s", redactedBody(request).c_str(), QZLoginMethond::redactedForLog(request.result()).c_str());
    // The token flag stays false from the start of the check.
    requestOfReLogin();
}

void QZHomeServerChecks::writeTokenCheckResponseUserInfo(const QZCheckTokenModel& model) {
    isRightToken_ = true;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // Only the fields present in the reply overwrite the stored ones; the absent ones keep their
    // stored values.
    if (model.userId) store.setClientUserId(*model.userId);
    if (model.userName) store.setClientUserName(*model.userName);
    if (model.deviceId) store.setDeviceId(*model.deviceId);
}

void QZHomeServerChecks::processDataResponseOfReLogIn(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result()["status"], &error);
    if (!model) {
        // Only an unreadable reply moves the application status to login; a refused one, below,
        // leaves it as it was.
        QZAppStatusStore::set(QZAppStatus::Login);
        responseDataTransformToModelError();
        return;
    }
    if (model->code && *model->code == "10") {
        writeReLogInResponseUserInfo(*model);
        return;
    }
    foundation::NotificationCenter::defaultCenter().post("ReLoginFailed");
    QZLOGF("logInfo:re-login refused: %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void QZHomeServerChecks::writeReLogInResponseUserInfo(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // The new session token is the one the next token check sends.
    if (model.token) store.setSessionToken(*model.token);
    if (model.userID) store.setClientUserId(*model.userID);
    if (model.deviceId) store.setDeviceId(*model.deviceId);
    if (model.deviceName) store.setDeviceName(*model.deviceName);
    if (model.userName) store.setClientUserName(*model.userName);
}

void QZHomeServerChecks::responseDataTransformToModelError() {
    // Joins the localized parts with a full-width comma and ends with a full-width exclamation
    // mark.
    UIUtils::dialogWithTitle(QZLocalizedString("alertView_remind_top_title"),
                             QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                 QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
}

void QZHomeServerChecks::processDataResponseOfCheckUpdateHomeVC(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelCheckUpdate>(request.result(), &error);
    // An unreadable reply ends here, without asking for the skin.
    if (!model) return;
    // Here the code is numeric, unlike the string "10" in the login replies.
    if (model->code && *model->code == 10) {
        processDataResponseFromCheckUpdateHomeVC(*model);
        return;
    }
    QZHandleSkinTool::sharedInstance().requestSkinResource();
    QZLOGF("logInfo:client update check: %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void QZHomeServerChecks::processDataResponseFromCheckUpdateHomeVC(const QZModelCheckUpdate& model) {
    std::string error;
    auto info = QZModel::modelWithDictionary<QZModelCheckUpdateAppInfo>(model.app, &error);
    // No notice, either because the app information cannot be read or because the description
    // gives none, returns without asking for the skin.
    const auto notice = info ? QZClientUpdateNotice::descriptionFrom(*info, "") : std::nullopt;
    if (!notice) return;
    // Only the exact value "YES" counts as a newer client; any other value asks for the skin.
    if (notice->at("bigger").stringValue() != "YES") {
        QZHandleSkinTool::sharedInstance().requestSkinResource();
        return;
    }
    // Without the hook, a newer client is found and nothing is shown.
    if (hooks_.offerUpdate) hooks_.offerUpdate(*notice);
}

// ---- "homeAppList"

void QZHomeServerChecks::stroeAppChangedStatus(const Value::Array& changes) {
    // A function-local static, so a single flag covers every instance and every call for the life
    // of the process.
    static std::once_flag once;
    for (const auto& element : changes) {
        // An element that is not an array, or an empty array, becomes a null value; reading it
        // fails and the element is skipped after a log line.
        const Value& first = element.isArray() && element.count() > 0 ? element[0] : Value();
        std::string error;
        auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(first, &error);
        if (!record) {
            QZLOGF("logInfo:homeAppList: no record in the element: %s", error.c_str());
            continue;
        }
        // Runs only for the first record that can be read. The once is used up when the lambda
        // returns, even in the branch that finds no database.
        std::call_once(once, [&] {
            auto db = Rowbase::shareDatabase();
            if (!db) return;
            if (db->vt_isExistTable(kHomeAppListTable)) {
                // Matches the "name" column against the record's appId: an appId "x" updates the
                // rows named "x", and no appId binds null.
                db->vt_updateTable(kHomeAppListTable, *record, "where name = ?",
                                   {record->appId ? Value(*record->appId) : Value::null()});
                return;
            }
            // This branch creates the table from the model's reflection, writes no row, and then
            // logs the column names of the user's application-list table (an empty name when none
            // is stored).
            db->vt_createTable(kHomeAppListTable, QZModelAppCommonInfo::reflection());
            const auto list = QZLocalPersistenceUtil::sharedInstance().userAppListName();
            std::string names;
            for (const auto& column : db->vt_columnNameArray(list.value_or("")))
                names += (names.empty() ? "" : ", ") + column;
            QZLOGF("columnNameArr = (%s)", names.c_str());
        });
    }
}
