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

// X(class, path, method, base, send). "QZRequestGetChangeOfApps" is in no
// request list entry. send is Std for the request object's own start, Own for
// a class that sends its own upload ("QZRequestStatistic" and
// "QZRequestStatisticClient", whose start is in QZRequestStatistic.cpp).
// clang-format off
#define QZ_ENDPOINT_TABLE(X)                                                                                          \
    X(QZRequestLogin,                        "/tavrix/ryn/base/rest/login",                      1, App, Std)         \
    X(QZrequestLoginByPhone,                 "/tavrix/ryn/base/rest/loginPhone",                 1, App, Std)         \
    X(QZRequestCheckTheServer,               "/api/queryByOrgCode",                              1, Directory, Std)   \
    X(QZRequestCheckTheTokenValid,           "/user/checkValid",                                 1, App, Std)         \
    X(QZAppSignInRequest,                    "/tavrix/ryn/base/rest/client/sign",                1, App, Std)         \
    X(QZRequestGetConfig,                    "/tavrix/ryn/base/rest/getAppConfig",               0, App, Std)         \
    X(QZLogOutRequest,                       "/tavrix/ryn/base/rest/logout",                     1, App, Std)         \
    X(QZRequestGetAdldapStatus,              "/tavrix/ryn/base/rest/getAdLdapStatus",            1, App, Std)         \
    X(QZRequestGetVerifyCode,                "/tavrix/ryn/base/rest/sendSms",                    1, App, Std)         \
    X(QZRequestVerifySMGCode,                "/tavrix/ryn/base/rest/validateSms",                1, App, Std)         \
    X(QZRequestResetPassword,                "/tavrix/ryn/base/rest/resetPassword",              1, App, Std)         \
    X(QZRequestModifyPassword,               "/tavrix/ryn/base/rest/modifyPassword",             1, App, Std)         \
    X(QZRequestGetCertificate,               "/tavrix/ryn/base/rest/getCertificate",             1, App, Std)         \
    X(QZRequestUpdatsDevice,                 "/tavrix/ryn/base/rest/report",                     1, App, Std)         \
    X(QZRequestGetMessageQueue,              "/tavrix/ryn/base/rest/push/getMessageQueue",       0, App, Std)         \
    X(QZRequestCallBackDownload,             "/tavrix/ryn/base/rest/download/callback",          1, App, Std)         \
    X(QZRequestEraseOrDisableDeviceResponse, "/tavrix/ryn/device/rest/appDeviceCallBack",        1, App, Std)         \
    X(QZRequestAppCenterAppList,             "/tavrix/ryn/app/rest/list",                        1, App, Std)         \
    X(QZReqestPkgNameAndEditionGetAppChange, "/tavrix/ryn/app/rest/v1/changes",                  1, App, Std)         \
    X(QZRequestGetAppDetailMes,              "/tavrix/ryn/app/rest/v1/detail",                   1, App, Std)         \
    X(QZRequestAppNewVersion,                "/tavrix/ryn/app/rest/getNewVersion",               1, App, Std)         \
    X(QZRequestRecommandApp,                 "/tavrix/ryn/app/rest/propertyList",                1, App, Std)         \
    X(QZRequestDeviceUsedHistory,            "/tavrix/ryn/app/rest/deviceHistory",               1, App, Std)         \
    X(QZRequestUploadProfilePhoto,           "/tavrix/ryn/app/rest/uploadPortrait",              2, App, Std)         \
    X(QZRequestSkinResource,                 "/tavrix/ryn/device/rest/resource",                 1, App, Std)         \
    X(QZRequestCheckUpdate,                  "/tavrix/ryn/device/rest/clientUpgrade",            1, App, Std)         \
    X(QZRequestUploadScreenshot,             "/tavrix/ryn/device/rest/saveScreenShot",           2, App, Std)         \
    X(QZRequestGetFeedback,                  "/tavrix/ryn/device/rest/getFeedback",              1, App, Std)         \
    X(QZRequestSaveFeedback,                 "/tavrix/ryn/device/rest/saveFeedback",             2, App, Std)         \
    X(QZRequestPushRegist,                   "/portal/subscribe",                                1, Push, Std)        \
    X(QZRequestPushLogOff,                   "/portal/unsubscribe",                              1, Push, Std)        \
    X(QZDynamicResourcesRequest,             "/setting/resource",                                1, App, Std)         \
    X(QZRequestStatistic,                    "/tavrix/platform/filemanager/rest/uploadToServer", 2, App, Own)         \
    X(QZRequestStatisticClient,              "/tavrix/ryn/base/rest/home/clientUpload",          2, App, Own)         \
    X(QZRequestGetChangeOfApps,              "/tavrix/ryn/app/rest/getChanges",                  1, App, Std)

#define QZ_ENDPOINT_START_Std
#define QZ_ENDPOINT_START_Own void send(SharedCompletion done) override;
#define QZ_DECLARE_ENDPOINT(Class, path, method, base, send)                                                          \
    class Class : public QZEndpointRequest {                                                                          \
    public:                                                                                                           \
        static constexpr QZEndpointInfo kEndpoint{#Class, path, method, QZEndpointBase::base};                       \
        Class() : QZEndpointRequest(kEndpoint) {}                                                                     \
        QZ_ENDPOINT_START_##send                                                                                      \
    };
QZ_ENDPOINT_TABLE(QZ_DECLARE_ENDPOINT)
#undef QZ_DECLARE_ENDPOINT
#undef QZ_ENDPOINT_START_Std
#undef QZ_ENDPOINT_START_Own
// clang-format on

// Every endpoint class, in table order.
std::span<const QZEndpointInfo> QZEndpointClasses();

// Registers every endpoint class under its class name.
void QZRegisterEndpointClasses(QZRequestClassRegistry& registry);
