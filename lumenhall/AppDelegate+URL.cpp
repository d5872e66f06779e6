// The application delegate's URL entry (calls of other applications and the
// framework's callbacks) and the VoIP push registration and deliveries.
#include <algorithm>

#include "AppDelegate.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/system/Workspace.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "shell/QZShellServices.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/handleAPNSPush/QZHandleVoIPPush.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/string/NSStringChangeString.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace {

// Substring test anywhere in the URL, so a marker in the path or fragment counts the same as one
// in the query.
bool contains(const std::string& text, const char* marker) { return text.find(marker) != std::string::npos; }

// An absent key gives nullopt, which callers pass on as a missing argument.
std::optional<std::string> textOf(const foundation::Value::Dictionary& d, const char* key) {
    auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    return it->second.stringValue();
}

// A URL that carries credentials is not kept: a password or token pair, or a
// user-info part before the host.
bool carriesCredentials(const std::string& url, const foundation::Value::Dictionary& pairs) {
    // Checks the pairs already split by dealWithTheUrl first, then the database operation's own
    // parse of the same URL, so a key found by either parser counts.
    for (const char* key : {"password", "token", "loginPass"})
        if (pairs.count(key)) return true;
    auto query = QZDatabaseOperation::sharedInstance().dictionaryWithUrlString(url);
    if (query)
        for (const char* key : {"password", "token", "loginPass"})
            if (query->count(key)) return true;
    auto start = url.find("://");
    if (start != std::string::npos) {
        auto end = url.find_first_of("/?#", start + 3);
        if (url.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3).find('@') !=
            std::string::npos)
            return true;
    }
    return false;
}

// The framework's requests (VPN account, disabled launch, validity over) are
// acted on only for a managed application.
bool frameworkMayHandle(const std::string& url, const std::optional<std::string>& sourceApplication) {
    // Any one of the three markers makes the URL a framework request; other URLs pass without a
    // caller check.
    const bool forFramework =
        contains(url, "vpnoption=1") || contains(url, "appstartopt") || contains(url, "appvalidtime=1");
    // Only the source's bundle identifier is checked, with no answer scheme.
    if (!forFramework || AppDelegate::isTrustedCaller(sourceApplication, std::nullopt)) return true;
    QZLOGF("a framework request from %s is not from a managed application; ignored",
           sourceApplication.value_or("an unknown application").c_str());
    return false;
}

}  // namespace

// Always reports the URL as handled. The caller comes from the options' source-application entry
// and stays empty when that entry is not a string.
bool AppDelegate::openURL(const std::string& url, const foundation::Value& options) {
    const auto& source = options[ui::kOpenURLOptionsSourceApplicationKey];
    std::optional<std::string> sourceApplication;
    if (source.isString()) sourceApplication = source.stringValue();
    arrangeUrlStringWithOpenURL(url, sourceApplication);
    if (frameworkMayHandle(url, sourceApplication)) veskit::QZSandboxSDK::handleOpenURL(url, options);
    // This runs whatever the caller check decided: any URL that mentions the marker stores the
    // fixed value 86400 in the app group.
    if (contains(url, "voipTokenExpiredTime")) QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(86400);
    return true;
}

// The same three steps as openURL, passing the annotation to the framework instead of the options.
bool AppDelegate::openURLSourceApplication(const std::string& url, const std::optional<std::string>& sourceApplication,
                                           const foundation::Value& annotation) {
    arrangeUrlStringWithOpenURL(url, sourceApplication);
    if (frameworkMayHandle(url, sourceApplication)) veskit::QZSandboxSDK::handleOpenURL(url, sourceApplication, annotation);
    if (contains(url, "voipTokenExpiredTime")) QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(86400);
    return true;
}

// A caller is trusted when its bundle identifier belongs to an app in the framework's app list.
// When an answer scheme is given, that app must also own the scheme, compared exactly.
bool AppDelegate::isTrustedCaller(const std::optional<std::string>& sourceApplication,
                                  const std::optional<std::string>& answerScheme) {
    if (!sourceApplication || sourceApplication->empty()) return false;
    for (const auto& app : veskit::QZAppUtil::getAppList()) {
        // The first app with a matching identifier decides. Null entries are skipped, and later
        // apps with the same identifier are never consulted.
        if (!app || app->bundleIdentifier() != sourceApplication) continue;
        if (!answerScheme) return true;
        std::vector<std::string> schemes = app->shemeArray();
        // The schemes the system reports for the installed application are added to those the app
        // list declares, so either source can supply the match.
        if (auto proxy = sys::Workspace::defaultWorkspace().applicationProxyForIdentifier(*sourceApplication))
            schemes.insert(schemes.end(), proxy->urlSchemes.begin(), proxy->urlSchemes.end());
        return std::find(schemes.begin(), schemes.end(), *answerScheme) != schemes.end();
    }
    return false;
}

// Runs four independent checks in order: SDK interface calls, keeping the VPN URL, the validity
// flag and the lock option. One URL can trigger several of them.
void AppDelegate::arrangeUrlStringWithOpenURL(const std::string& url, const std::optional<std::string>& sourceApplication) {
    auto pairs = dealWithTheUrl(url);
    if (contains(url, "interfaceNum")) {
        // The answer scheme is the URL's own "URLSchemes" pair, so the caller must own the scheme
        // it asks to be answered on.
        if (isTrustedCaller(sourceApplication, textOf(pairs, "URLSchemes")))
            performActionsWithSDKURL(url, pairs);
        else
            QZLOGF("a request from %s is not from a managed application with that scheme; ignored",
                   sourceApplication.value_or("an unknown application").c_str());
    }
    if (!url.empty()) {
        // Kept for the VPN-account prompt, which reopens the caller; only such
        // URLs, and never one that carries credentials.
        if (contains(url, "vpnoption=1") && !carriesCredentials(url, pairs))
            QZLocalPersistenceUtil::setObject(foundation::Value(url), QZSettingsKey::vpnURL);
    }
    // Any URL from a managed application that mentions the marker rewrites the flag, so
    // "appvalidtime=0" clears it.
    if (contains(url, "appvalidtime") && isTrustedCaller(sourceApplication, std::nullopt)) {
        auto query = QZDatabaseOperation::sharedInstance().dictionaryWithUrlString(url);
        // True only when the parsed query has the key with exactly "1"; a failed parse or a
        // missing key gives false.
        const bool over = query && query->count("appvalidtime") && (*query)["appvalidtime"].stringValue() == "1";
        QZLocalPersistenceUtil::sharedInstance().setIsOverTime(over);
    }
    if (contains(url, "appLockOption")) {
        if (!isTrustedCaller(sourceApplication, std::nullopt)) {
            QZLOGF("a lock option from %s is not from a managed application; ignored",
                   sourceApplication.value_or("an unknown application").c_str());
        } else if (contains(url, "appLockOption=1")) {
            gestureLockWrong();
        } else if (contains(url, "appLockOption=2")) {
            touchIDWrongMethond();
        }
    }
}

foundation::Value::Dictionary AppDelegate::dealWithTheUrl(const std::string& url) {
    foundation::Value::Dictionary pairs;
    auto start = url.find("//");
    if (start == std::string::npos) return pairs;  // no query part
    start += 2;
    auto end = url.find("//", start);
    const std::string query = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t pos = 0;
    while (pos <= query.size()) {
        auto amp = query.find('&', pos);
        const std::string piece = query.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (std::count(piece.begin(), piece.end(), '=') == 1) {
            auto eq = piece.find('=');
            // A repeated key keeps its last value, and "a=" is kept with an empty value.
            pairs[piece.substr(0, eq)] = foundation::Value(piece.substr(eq + 1));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
    return pairs;
}

// Parses the URL again instead of using the passed pairs. Interface numbers other than 0 and 2 do
// nothing, and the result is always true.
bool AppDelegate::performActionsWithSDKURL(const std::string& url, const foundation::Value::Dictionary&) {
    auto d = dealWithTheUrl(url);
    if (contains(url, "interfaceNum=0")) {
        QZShellServices::requestOfLoginMethondWithCompanyCode(textOf(d, "comanyCode"), textOf(d, "userName"),
                                                              textOf(d, "password"), textOf(d, "URLSchemes"));
    } else if (contains(url, "interfaceNum=2")) {
        QZShellServices::requestOfInstallWithToken(textOf(d, "token"), textOf(d, "appId"), textOf(d, "companyCode"),
                                                   textOf(d, "app_pkg_name"), textOf(d, "app_version_name"),
                                                   textOf(d, "URLSchemes"));
    }
    return true;
}

// Each call replaces the registry. The delegate is this object, reached through its push-registry
// base.
void AppDelegate::voipRegistration() {
    voipRegistry_ = sys::PushRegistry::create();
    voipRegistry_->setDelegate(std::dynamic_pointer_cast<sys::PushRegistryDelegate>(sharedAs<AppDelegate>()));
    voipRegistry_->setDesiredPushTypes({sys::kPushTypeVoIP});
}

void AppDelegate::didUpdatePushCredentials(sys::PushRegistry&, const foundation::Data& token, const std::string&) {
    // A token with no hex form is stored as an empty string, and in that case no expiry value is
    // saved.
    const auto hex = NSStringChangeString::hexStringForData(token).value_or("");
    QZLocalPersistenceUtil::sharedInstance().setVoipToken(hex);
    if (!hex.empty()) QZAppGroupUtil::saveVoipTokenExpiredTimeInGroup(259200);
}

void AppDelegate::didInvalidatePushTokenForType(sys::PushRegistry&, const std::string&) {
    QZLOG("didInvalidatePushTokenForType");
}

void AppDelegate::didReceiveIncomingPushWithPayload(sys::PushRegistry&, const foundation::Value& payload,
                                                    const std::string&, std::function<void()> completion) {
    if (handleVoIPPush_) handleVoIPPush_->setWindow(window_);
    // The payload's text goes to the log only by its size: it may carry account data.
    QZLOGF("voipPushReceived----%zu keys", payload.count());
    // The notice check runs before the shell's general handling. Completion is called last, and
    // only when one was given.
    addlocalNotificationForNewVersionwithDictionary(payload);
    QZShellServices::handleNotificationUserInfo(payload);
    if (completion) completion();
}

// Reads aps.alert.msg and does nothing unless all three levels are dictionaries. "code" chooses
// the action, and "des" fills in the localised text.
void AppDelegate::addlocalNotificationForNewVersionwithDictionary(const foundation::Value& payload) {
    const auto& aps = payload["aps"];
    const auto& alert = aps["alert"];
    const auto& msg = alert["msg"];
    if (!aps.isDictionary() || !alert.isDictionary() || !msg.isDictionary()) return;
    const auto code = msg["code"].intValue();
    const auto des = msg["des"].stringValue();
    // Only the first "%@" is replaced: the format "%@ is ready" with des "Mail" gives "Mail is
    // ready". A format without "%@" is used unchanged.
    auto body = [&des](const char* key) {
        auto format = QZLanguageUtil::localizedString(key);
        auto at = format.find("%@");
        if (at != std::string::npos) format.replace(at, 2, des);
        return format;
    };
    if (code == 41 || code == 43) {
        QZShellServices::addLocalNotificationMessage(body("AppDelegateNotification_publish_app"));
    } else if (code == 44) {
        auto text = body("AppDelegateNotification_update_app");
        foundation::NotificationCenter::defaultCenter().post("QZAppNewVersionRequestNotification");
        QZShellServices::addLocalNotificationMessage(text);
    } else if (code == 13) {
        // Code 13 registers for VoIP again and, in a signed-in session, calls the screenshot
        // handling with true.
        voipRegistration();
        if (QZLocalPersistenceUtil::sharedInstance().clientPassword()) handleScreenshotIsPush(true);
    }
}

void AppDelegate::showThePushMessagewith(const foundation::Value& dictionary) {
    // A payload with no JSON form is only logged. Otherwise the alert shows the stored VoIP token,
    // a newline, and then the pretty JSON.
    auto json = dictionary.toJsonPretty();
    if (!json) {
        QZLOG("dic转换json失败：the dictionary has no JSON form");
        return;
    }
    auto token = QZLocalPersistenceUtil::sharedInstance().voipToken().value_or("");
    auto alert = std::make_shared<ui::AlertView>("提示", token + "\n" + *json, std::weak_ptr<ui::AlertViewDelegate>(),
                                              std::string("确定"));
    alert->show();
}

// Every button index opens the settings URL, and whether it opened is not checked.
void AppDelegate::alertViewClickedButtonAtIndex(long) { (void)ui::Application::shared().openURL("app-settings:"); }
