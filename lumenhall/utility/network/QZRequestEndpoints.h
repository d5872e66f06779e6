#pragma once

// The endpoint classes: each server endpoint is a subclass of QZRequest that
// answers its path, method and base address (and test mode 0). Every class is
// one row of QZ_ENDPOINT_TABLE; the rows generate the C++ classes and their
// registration by class name. The request list ("RequestList" in the bundle)
// names the class of each request name.
//
// Paths are appended to the base address as they stand. Bases come from
// QZProjectInfo: App is serverAppURL (the company's server), Directory is
// serverURL (the company-code lookup), Push is serverPushURL.

#include <span>
#include <string>
#include <string_view>

#include "utility/network/QZRequest.h"

class QZRequestClassRegistry;

enum class QZEndpointBase { App, Directory, Push };

struct QZEndpointInfo {
    std::string_view className;
    std::string_view path;
    int method;  // QZRequest::kMethodGet, kMethodPost or kMethodMultipart
    QZEndpointBase base;
};

// Built-in values that some request bodies carry, in the key settings
// (QZKeySettings::text(key)): the company-code lookup's "secret" and "key",
// and the push requests' "serial".
namespace QZEndpointKeys {
inline constexpr std::string_view directorySecret = "DirectoryServiceSecret";
inline constexpr std::string_view directoryKey = "DirectoryServiceKey";
inline constexpr std::string_view pushSerial = "PushSerial";
}  // namespace QZEndpointKeys

// The common base of the endpoint classes.
class QZEndpointRequest : public QZRequest {
public:
    explicit QZEndpointRequest(const QZEndpointInfo& info) : info_(info) {}

    int kindOfTest() const override { return kTestNone; }
    int requestMethod() const override { return info_.method; }
    std::string serviceURLSuffix() const override { return std::string(info_.path); }
    std::string baseURLString() const override;
    std::string_view className() const override { return info_.className; }

    const QZEndpointInfo& endpointInfo() const { return info_; }

private:
    const QZEndpointInfo& info_;
};

// X(class, path, method, base). "QZRequestGetChangeOfApps" is in no request
// list entry; "QZRequestStatistic" and "QZRequestStatisticClient" send their
// own uploads.
// clang-format off
#define QZ_ENDPOINT_TABLE(X)                                                                                          \
    X(QZRequestLogin,                        "/tavrix/ryn/base/rest/login",                      1, App)            \
    X(QZrequestLoginByPhone,                 "/tavrix/ryn/base/rest/loginPhone",                 1, App)            \
    X(QZRequestCheckTheServer,               "/api/queryByOrgCode",                              1, Directory)      \
    X(QZRequestCheckTheTokenValid,           "/user/checkValid",                                 1, App)            \
    X(QZAppSignInRequest,                    "/tavrix/ryn/base/rest/client/sign",                1, App)            \
    X(QZRequestGetConfig,                    "/tavrix/ryn/base/rest/getAppConfig",               0, App)            \
    X(QZLogOutRequest,                       "/tavrix/ryn/base/rest/logout",                     1, App)            \
    X(QZRequestGetAdldapStatus,              "/tavrix/ryn/base/rest/getAdLdapStatus",            1, App)            \
    X(QZRequestGetVerifyCode,                "/tavrix/ryn/base/rest/sendSms",                    1, App)            \
    X(QZRequestVerifySMGCode,                "/tavrix/ryn/base/rest/validateSms",                1, App)            \
    X(QZRequestResetPassword,                "/tavrix/ryn/base/rest/resetPassword",              1, App)            \
    X(QZRequestModifyPassword,               "/tavrix/ryn/base/rest/modifyPassword",             1, App)            \
    X(QZRequestGetCertificate,               "/tavrix/ryn/base/rest/getCertificate",             1, App)            \
    X(QZRequestUpdatsDevice,                 "/tavrix/ryn/base/rest/report",                     1, App)            \
    X(QZRequestGetMessageQueue,              "/tavrix/ryn/base/rest/push/getMessageQueue",       0, App)            \
    X(QZRequestCallBackDownload,             "/tavrix/ryn/base/rest/download/callback",          1, App)            \
    X(QZRequestEraseOrDisableDeviceResponse, "/tavrix/ryn/device/rest/appDeviceCallBack",        1, App)            \
    X(QZRequestAppCenterAppList,             "/tavrix/ryn/app/rest/list",                        1, App)            \
    X(QZReqestPkgNameAndEditionGetAppChange, "/tavrix/ryn/app/rest/v1/changes",                  1, App)            \
    X(QZRequestGetAppDetailMes,              "/tavrix/ryn/app/rest/v1/detail",                   1, App)            \
    X(QZRequestAppNewVersion,                "/tavrix/ryn/app/rest/getNewVersion",               1, App)            \
    X(QZRequestRecommandApp,                 "/tavrix/ryn/app/rest/propertyList",                1, App)            \
    X(QZRequestDeviceUsedHistory,            "/tavrix/ryn/app/rest/deviceHistory",               1, App)            \
    X(QZRequestUploadProfilePhoto,           "/tavrix/ryn/app/rest/uploadPortrait",              2, App)            \
    X(QZRequestSkinResource,                 "/tavrix/ryn/device/rest/resource",                 1, App)            \
    X(QZRequestCheckUpdate,                  "/tavrix/ryn/device/rest/clientUpgrade",            1, App)            \
    X(QZRequestUploadScreenshot,             "/tavrix/ryn/device/rest/saveScreenShot",           2, App)            \
    X(QZRequestGetFeedback,                  "/tavrix/ryn/device/rest/getFeedback",              1, App)            \
    X(QZRequestSaveFeedback,                 "/tavrix/ryn/device/rest/saveFeedback",             2, App)            \
    X(QZRequestPushRegist,                   "/portal/subscribe",                                1, Push)           \
    X(QZRequestPushLogOff,                   "/portal/unsubscribe",                              1, Push)           \
    X(QZDynamicResourcesRequest,             "/setting/resource",                                1, App)            \
    X(QZRequestStatistic,                    "/tavrix/platform/filemanager/rest/uploadToServer", 2, App)            \
    X(QZRequestStatisticClient,              "/tavrix/ryn/base/rest/home/clientUpload",          2, App)            \
    X(QZRequestGetChangeOfApps,              "/tavrix/ryn/app/rest/getChanges",                  1, App)

#define QZ_DECLARE_ENDPOINT(Class, path, method, base)                                                                \
    class Class : public QZEndpointRequest {                                                                          \
    public:                                                                                                           \
        static constexpr QZEndpointInfo kEndpoint{#Class, path, method, QZEndpointBase::base};                       \
        Class() : QZEndpointRequest(kEndpoint) {}                                                                     \
    };
QZ_ENDPOINT_TABLE(QZ_DECLARE_ENDPOINT)
#undef QZ_DECLARE_ENDPOINT
// clang-format on

// Every endpoint class, in table order.
std::span<const QZEndpointInfo> QZEndpointClasses();

// Registers every endpoint class under its class name.
void QZRegisterEndpointClasses(QZRequestClassRegistry& registry);
