// The home screen's six server requests and their replies: used devices,
// recommended applications, the client update check, one application's
// policy, the token check and the re-login that follows a failed check.
// A styled reply goes to the handler of the style its own request was sent
// with, whatever was started since.
#include <algorithm>
#include <mutex>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZAppStatus.h"
#include "controllers/home/QZHomeTables.h"
#include "controllers/home/QZHomeViewController.h"
#include "utility/GetTargetAppDetailMessageMethond/QZGetTargetAppDetailMessage.h"
#include "library/Rowbase/Rowbase.h"
#include "model/app/QZAppListModels.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "utility/appPolicy/QZAppPolicyHandOver.h"
#include "utility/clientUpdate/QZClientUpdateNotice.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/localPersistence/QZUserInfoFields.h"
#include "utility/log/LogHelper.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veskit/QZSandboxSDK.h"
#include "view/dialog/UIUtils.h"
#include "view/hud/ProgressHUD.h"
#include "view/hud/ProgressOverlay+QZ.h"

using namespace qzhome;
using foundation::Value;

namespace {

std::optional<std::string> present(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}
std::optional<std::string> present(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return text;
}

std::string errorText(QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("no error");
}

void policyFailHud() { ProgressHUD::displayHudError(QZLocalizedString("QZAPPCenterViewController_get_policy_fail")); }

void showModelErrorDialog() {
    UIUtils::dialogWithTitle(QZLocalizedString("alertView_remind_top_title"),
                             QZLocalizedString("model_login_dataToModel_fail") + "，" +
                                 QZLocalizedString("QZErrorInvalidTokenHandler_login_again") + "！");
}

}  // namespace

void QZHomeViewController::startStyled(const std::shared_ptr<QZRequest>& request, std::uint64_t style) {
    requestStyle_ = style;
    std::weak_ptr<QZHomeViewController> weak = sharedAs<QZHomeViewController>();
    request->setDelegate(std::static_pointer_cast<void>(sharedAs<QZHomeViewController>()));
    request->setDidFinishSelector([weak, style](QZRequest& r) {
        if (auto self = weak.lock()) self->requestSucceedMethond(r, style);
    });
    request->setDidFailSelector([weak, style](QZRequest& r) {
        if (auto self = weak.lock()) self->requestFail(r, style);
    });
    request->start();
}

void QZHomeViewController::hideOverlays() { qzoverlay::hideOverlays(*this); }

// ---- starting

void QZHomeViewController::requestOfDeviceUsedHistory() {
    const auto userName = present(QZLocalPersistenceUtil::sharedInstance().clientUserName());
    auto request = QZRequest::requestWithName("requestDeviceHistory");
    if (!userName || !request) {
        QZLOGF("logInfo:checkTokenException: %s", userName ? "no request requestDeviceHistory" : "no user name");
        return;
    }
    request->setHttpBody({{"loginName", Value(*userName)}});
    request->setDelegate(sharedAs<QZHomeViewController>(), &QZHomeViewController::requestSucceedMethondDevice,
                         &QZHomeViewController::requestFailDevice);
    request->start();
}

void QZHomeViewController::requestOfRecommandApp() {
    auto request = QZRequest::requestWithName("requestRecommandApp");
    if (!request) return;
    startStyled(request, kStyleRecommend);
}

void QZHomeViewController::requestOfCheckUpdate() {
    auto request = QZRequest::requestWithName("checkUpadateRequest");
    if (!request) return;
    startStyled(request, kStyleCheckUpdate);
}

void QZHomeViewController::requestOfgetAppPolicy(const Record& app) {
    auto request = QZRequest::requestWithName("getTheAppDetailMessage");
    const auto pkg = app ? present(app->pkgName) : std::nullopt;
    const auto version = app ? present(app->versionName) : std::nullopt;
    if (!request || !pkg || !version) {
        QZLOGF("logInfo:%s", !request ? "no request getTheAppDetailMessage" : "the application has no package or version");
        policyFailHud();
        return;
    }
    request->setHttpBody({{"pkgName", Value(*pkg)},
                          {"versionName", Value(*version)},
                          {"versionCode", Value(*version)},
                          {"appID", Value(static_cast<std::int64_t>(app->appId.value_or(0)))}});
    request->setDelegate(sharedAs<QZHomeViewController>(), &QZHomeViewController::requestSucceedMethondGetPolicy,
                         &QZHomeViewController::requestFailGetPolicy);
    request->start();
}

void QZHomeViewController::requestOfcheckTheTokenValid() {
    isRightToken_ = false;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto token = present(store.sessionToken());
    const auto company = present(store.loginCompanyCode());
    auto request = QZRequest::requestWithName("checkTheTokenValid");
    if (!token || !company || !request) {
        QZLOGF("logInfo:checkTokenException: %s", !request ? "no request checkTheTokenValid" : "a body value is missing");
        return;
    }
    request->setHttpBody({{"token", Value(*token)},
                          {"clientVersion", Value(QZGlobalValue::appVersion())},
                          {"companyCode", Value(*company)}});
    startStyled(request, kStyleCheckToken);
}

void QZHomeViewController::requestOfReLogin() {
    (void)qzoverlay::showOverlay(*this);
    requestStyle_ = kStyleReLogin;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto pushToken = present(store.pushToken());
    const auto userName = present(store.clientUserName());
    const auto company = present(store.loginCompanyCode());
    const auto password = present(store.clientPassword());
    auto request = QZRequest::requestWithName("login");
    if (!pushToken || !userName || !company || !password || !request) {
        QZLOGF("logInfo:checkTokenException: %s", !request ? "no request login" : "a body value is missing");
        return;
    }
    const std::string model = SSHardwareInfo::systemDeviceTypeFormatted(true);
    const std::string uuid = QZGlobalValue::uuid();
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

// ---- styled replies

void QZHomeViewController::requestSucceedMethond(QZRequest& request, std::uint64_t style) {
    hideOverlays();
    switch (style) {
        case kStyleCheckToken: processDataResponseOfCheckToken(request); break;
        case kStyleReLogin: processDataResponseOfReLogIn(request); break;
        case kStyleCheckUpdate: processDataResponseOfCheckUpdateHomeVC(request); break;
        case kStyleRecommend:
            recommandAppDataProcess(request);
            requestOfCheckUpdate();
            break;
        default: break;
    }
}

void QZHomeViewController::requestFail(QZRequest& request, std::uint64_t style) {
    QZLOGF("logInfo:%s, %s", errorText(request).c_str(), QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str());
    hideOverlays();
    switch (style) {
        case kStyleCheckToken: isRightToken_ = false; break;
        case kStyleReLogin:
            isRightToken_ = false;
            foundation::NotificationCenter::defaultCenter().post("ReLoginFailed");
            break;
        case kStyleRecommend: requestOfCheckUpdate(); break;
        default: break;
    }
}

void QZHomeViewController::processDataResponseOfCheckToken(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZCheckTokenModel>(request.result()["status"], &error);
    if (!model) {
        showModelErrorDialog();
        return;
    }
    if (model->code && *model->code == "10") {
        writeTokenCheckResponseUserInfo(*model);
        return;
    }
    QZLOGF("logInfo:%s , %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str());
    requestOfReLogin();
}

void QZHomeViewController::writeTokenCheckResponseUserInfo(const QZCheckTokenModel& model) {
    isRightToken_ = true;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (model.userId) store.setClientUserId(*model.userId);
    if (model.userName) store.setClientUserName(*model.userName);
    if (model.deviceId) store.setDeviceId(*model.deviceId);
}

void QZHomeViewController::processDataResponseOfReLogIn(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZLogInModel>(request.result()["status"], &error);
    if (!model) {
        QZAppStatusStore::set(QZAppStatus::Login);
        showModelErrorDialog();
        return;
    }
    if (model->code && *model->code == "10") {
        writeReLogInResponseUserInfo(*model);
        return;
    }
    foundation::NotificationCenter::defaultCenter().post("ReLoginFailed");
    QZLOGF("logInfo:re-login refused: %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void QZHomeViewController::writeReLogInResponseUserInfo(const QZLogInModel& model) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (model.token) store.setSessionToken(*model.token);
    if (model.userID) store.setClientUserId(*model.userID);
    if (model.deviceId) store.setDeviceId(*model.deviceId);
    if (model.deviceName) store.setDeviceName(*model.deviceName);
    if (model.userName) store.setClientUserName(*model.userName);
}

void QZHomeViewController::responseDataTransformToModelError() { showModelErrorDialog(); }

void QZHomeViewController::processDataResponseOfCheckUpdateHomeVC(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelCheckUpdate>(request.result(), &error);
    if (!model) return;
    if (model->code && *model->code == 10) {
        processDataResponseFromCheckUpdateHomeVC(*model);
        return;
    }
    QZHandleSkinTool::sharedInstance().requestSkinResource();
    QZLOGF("logInfo:client update check: %s", QZLoginMethond::redactedForLog(request.result()).c_str());
}

void QZHomeViewController::processDataResponseFromCheckUpdateHomeVC(const QZModelCheckUpdate& model) {
    std::string error;
    auto info = QZModel::modelWithDictionary<QZModelCheckUpdateAppInfo>(model.app, &error);
    if (!info) return;
    const auto notice = QZClientUpdateNotice::descriptionFrom(*info, "");
    if (notice.at("bigger").stringValue() != "YES") {
        QZHandleSkinTool::sharedInstance().requestSkinResource();
        return;
    }
    popAlertViewController(notice);
}

// ---- device history

void QZHomeViewController::requestSucceedMethondDevice(QZRequest& request) {
    processDataResponseFromCheckDeviceHistory(request);
}

void QZHomeViewController::requestFailDevice(QZRequest& request) { QZLOGF("logInfo:%s", errorText(request).c_str()); }

void QZHomeViewController::processDataResponseFromCheckDeviceHistory(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelDeviceHistory>(request.result(), &error);
    if (!model || !model->code || *model->code != 10) return;
    QZLOGF("logInfo:loginHis %zu entries", model->loginHis.count());
    QZDatabaseOperation::sharedInstance().setDeviceHisArray(model->loginHis.isArray() ? *model->loginHis.asArray()
                                                                                      : Value::Array{});
    if (springBoardView_) springBoardView_->refreshSlideViewDataWith(installedArray_);
}

// ---- one application's policy

void QZHomeViewController::requestSucceedMethondGetPolicy(QZRequest& request) {
    QZLOGF("logInfo:%s %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           request.resultCode() ? std::to_string(*request.resultCode()).c_str() : "no code");
    processRequestPolicyResponseDataSucceed(request);
}

void QZHomeViewController::requestFailGetPolicy(QZRequest& request) {
    QZLOGF("logInfo:%s", errorText(request).c_str());
    policyFailHud();
}

void QZHomeViewController::processRequestPolicyResponseDataSucceed(QZRequest& request) {
    if (request.resultCode() != 10) {
        policyFailHud();
        return;
    }
    std::string error;
    auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(request.result()["app"], &error);
    const bool common = qzuserinfo::storeUserInfo(request.result()["userInfo"], qzuserinfo::UserTypeRule::ThreeOrNot);
    if (!record) {
        QZLOGF("logInfo:error request policy %s", error.c_str());
        return;
    }
    if (!record->appPolicyConfig) return;
    (void)qzpolicy::handPolicyToFramework(qzpolicy::policyTextOfRecord(*record, common).value_or(""));
    installRecommandApp(record);
    qzhome::replacePolicyRow(*record);
}

void QZHomeViewController::installRecommandApp(const Record& app) {
    if (!app || !app->pkgName) return;
    QZGetTargetAppDetailMessage::writeClickedAppDataModelToServer(*app);
    appListArray_ = dataManager().updateAppClickedArr();
    QZDatabaseOperation::sharedInstance().recordButtonClickedTime(*app->pkgName);
}

void QZHomeViewController::stroeAppChangedStatus(const Value::Array& changes) {
    static std::once_flag once;
    for (const auto& element : changes) {
        const Value& first = element.isArray() && element.count() > 0 ? element[0] : Value();
        std::string error;
        auto record = QZModel::modelWithDictionary<QZModelAppCommonInfo>(first, &error);
        if (!record) {
            QZLOGF("logInfo:homeAppList: no record in the element: %s", error.c_str());
            continue;
        }
        std::call_once(once, [&] {
            auto db = Rowbase::shareDatabase();
            if (!db) return;
            if (db->vt_isExistTable(kHomeAppListTable)) {
                db->vt_updateTable(kHomeAppListTable, *record, "where name = ?", {record->appId ? Value(*record->appId) : Value::null()});
                return;
            }
            db->vt_createTable(kHomeAppListTable, QZModelAppCommonInfo::reflection());
            const auto list = QZLocalPersistenceUtil::sharedInstance().userAppListName();
            std::string names;
            for (const auto& column : db->vt_columnNameArray(list.value_or("")))
                names += (names.empty() ? "" : ", ") + column;
            QZLOGF("columnNameArr = (%s)", names.c_str());
        });
    }
}
