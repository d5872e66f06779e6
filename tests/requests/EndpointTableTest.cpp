// The endpoint table: every request name of the request list resolves to its
// endpoint class, path, method and base address.

#include <fstream>
#include <sstream>
#include <typeindex>

#include "platform/foundation/Bundle.h"
#include "tests/requests/RequestFixture.h"
#include "utility/network/QZRequestClassRegistry.h"
#include "utility/network/QZRequestEndpoints.h"
#include "utility/network/QZRequestList.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/settings/QZKeySettings.h"

namespace {

using foundation::Value;
using requests_test::json;

class EndpointTableTest : public requests_test::RequestFixture {};

// The three bases map to QZProjectInfo's serverAppURL, serverURL and serverPushURL respectively.
enum class Base { App, Directory, Push };

// One expected endpoint: the request name, the dynamic type, the reported class name, the path
// suffix, the method number as requestMethod returns it, and the base.
struct Row {
    const char* name;
    std::type_index type;
    const char* className;
    const char* path;
    int method;
    Base base;
};

TEST_F(EndpointTableTest, EveryNameResolvesToItsEndpoint) {
    // Distinct addresses per base, so a wrong base shows.
    QZLocalPersistenceUtil::setObject(Value("https://app.invalid:9070"), QZSettingsKey::IPTextField);
    auto& info = QZProjectInfo::sharedInstance();
    const std::map<Base, std::string> bases = {
        {Base::App, info.serverAppURL()}, {Base::Directory, info.serverURL()}, {Base::Push, info.serverPushURL()}};
    ASSERT_EQ(bases.at(Base::App), "https://app.invalid:9070");
    ASSERT_NE(bases.at(Base::Directory), bases.at(Base::App));
    ASSERT_NE(bases.at(Base::Push), bases.at(Base::App));

    // Thirty-four rows. The names must be unique, because the size check after the loop relies on
    // each one matching a different entry of the list.
    const Row rows[] = {
        {"login", typeid(QZRequestLogin), "QZRequestLogin", "/tavrix/ryn/base/rest/login", 1, Base::App},
        {"loginByPhone", typeid(QZrequestLoginByPhone), "QZrequestLoginByPhone", "/tavrix/ryn/base/rest/loginPhone", 1, Base::App},
        {"checkTheServer", typeid(QZRequestCheckTheServer), "QZRequestCheckTheServer", "/api/queryByOrgCode", 1, Base::Directory},
        {"checkTheTokenValid", typeid(QZRequestCheckTheTokenValid), "QZRequestCheckTheTokenValid", "/user/checkValid", 1, Base::App},
        {"requestSignIn", typeid(QZAppSignInRequest), "QZAppSignInRequest", "/tavrix/ryn/base/rest/client/sign", 1, Base::App},
        {"requestGetConfig", typeid(QZRequestGetConfig), "QZRequestGetConfig", "/tavrix/ryn/base/rest/getAppConfig", 0, Base::App},
        {"logOutRequest", typeid(QZLogOutRequest), "QZLogOutRequest", "/tavrix/ryn/base/rest/logout", 1, Base::App},
        {"requestGetAdldapStatus", typeid(QZRequestGetAdldapStatus), "QZRequestGetAdldapStatus", "/tavrix/ryn/base/rest/getAdLdapStatus", 1, Base::App},
        {"requestGetVerifyCode", typeid(QZRequestGetVerifyCode), "QZRequestGetVerifyCode", "/tavrix/ryn/base/rest/sendSms", 1, Base::App},
        {"requestVerifySMGCode", typeid(QZRequestVerifySMGCode), "QZRequestVerifySMGCode", "/tavrix/ryn/base/rest/validateSms", 1, Base::App},
        {"requestResetPassword", typeid(QZRequestResetPassword), "QZRequestResetPassword", "/tavrix/ryn/base/rest/resetPassword", 1, Base::App},
        {"requestModifyPassword", typeid(QZRequestModifyPassword), "QZRequestModifyPassword", "/tavrix/ryn/base/rest/modifyPassword", 1, Base::App},
        {"getCertificateRequest", typeid(QZRequestGetCertificate), "QZRequestGetCertificate", "/tavrix/ryn/base/rest/getCertificate", 1, Base::App},
        {"updateDevice", typeid(QZRequestUpdatsDevice), "QZRequestUpdatsDevice", "/tavrix/ryn/base/rest/report", 1, Base::App},
        {"requestGetMessageQueue", typeid(QZRequestGetMessageQueue), "QZRequestGetMessageQueue", "/tavrix/ryn/base/rest/push/getMessageQueue", 0, Base::App},
        {"requestCallBackDownload", typeid(QZRequestCallBackDownload), "QZRequestCallBackDownload", "/tavrix/ryn/base/rest/download/callback", 1, Base::App},
        {"requestEraseOrDisableDeviceResponse", typeid(QZRequestEraseOrDisableDeviceResponse), "QZRequestEraseOrDisableDeviceResponse", "/tavrix/ryn/device/rest/appDeviceCallBack", 1, Base::App},
        {"AppCenterAppList", typeid(QZRequestAppCenterAppList), "QZRequestAppCenterAppList", "/tavrix/ryn/app/rest/list", 1, Base::App},
        {"pkgNameAndEditionGetChanges", typeid(QZReqestPkgNameAndEditionGetAppChange), "QZReqestPkgNameAndEditionGetAppChange", "/tavrix/ryn/app/rest/v1/changes", 1, Base::App},
        {"getTheAppDetailMessage", typeid(QZRequestGetAppDetailMes), "QZRequestGetAppDetailMes", "/tavrix/ryn/app/rest/v1/detail", 1, Base::App},
        {"requestAppNewVersion", typeid(QZRequestAppNewVersion), "QZRequestAppNewVersion", "/tavrix/ryn/app/rest/getNewVersion", 1, Base::App},
        {"requestRecommandApp", typeid(QZRequestRecommandApp), "QZRequestRecommandApp", "/tavrix/ryn/app/rest/propertyList", 1, Base::App},
        {"requestDeviceHistory", typeid(QZRequestDeviceUsedHistory), "QZRequestDeviceUsedHistory", "/tavrix/ryn/app/rest/deviceHistory", 1, Base::App},
        {"requestUploadProfilePhoto", typeid(QZRequestUploadProfilePhoto), "QZRequestUploadProfilePhoto", "/tavrix/ryn/app/rest/uploadPortrait", 2, Base::App},
        {"skinResource", typeid(QZRequestSkinResource), "QZRequestSkinResource", "/tavrix/ryn/device/rest/resource", 1, Base::App},
        {"checkUpadateRequest", typeid(QZRequestCheckUpdate), "QZRequestCheckUpdate", "/tavrix/ryn/device/rest/clientUpgrade", 1, Base::App},
        {"requestUploadScreenshot", typeid(QZRequestUploadScreenshot), "QZRequestUploadScreenshot", "/tavrix/ryn/device/rest/saveScreenShot", 2, Base::App},
        {"requestGetFeedback", typeid(QZRequestGetFeedback), "QZRequestGetFeedback", "/tavrix/ryn/device/rest/getFeedback", 1, Base::App},
        {"requestSaveFeedback", typeid(QZRequestSaveFeedback), "QZRequestSaveFeedback", "/tavrix/ryn/device/rest/saveFeedback", 2, Base::App},
        {"requestPushRegist", typeid(QZRequestPushRegist), "QZRequestPushRegist", "/portal/subscribe", 1, Base::Push},
        {"requestPushLogOff", typeid(QZRequestPushLogOff), "QZRequestPushLogOff", "/portal/unsubscribe", 1, Base::Push},
        {"dynamicResourcesRequest", typeid(QZDynamicResourcesRequest), "QZDynamicResourcesRequest", "/setting/resource", 1, Base::App},
        {"requestStatistic", typeid(QZRequestStatistic), "QZRequestStatistic", "/tavrix/platform/filemanager/rest/uploadToServer", 2, Base::App},
        {"requestStatisticClient", typeid(QZRequestStatisticClient), "QZRequestStatisticClient", "/tavrix/ryn/base/rest/home/clientUpload", 2, Base::App},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // requestWithName looks the name up in the request list and creates the class bound to it.
        auto request = QZRequest::requestWithName(row.name);
        ASSERT_TRUE(request);
        const auto& made = *request;
        // typeid of the dereferenced object gives its dynamic type. A name bound to the wrong
        // subclass therefore fails here even if className() returns the expected text.
        EXPECT_EQ(std::type_index(typeid(made)), row.type);
        EXPECT_EQ(request->className(), row.className);
        EXPECT_EQ(request->serviceURLSuffix(), row.path);
        EXPECT_EQ(request->requestMethod(), row.method);
        // kindOfTest is 0 for every named request.
        EXPECT_EQ(request->kindOfTest(), 0);
        EXPECT_EQ(request->baseURLString(), bases.at(row.base));
        // Every named request derives from QZEndpointRequest.
        EXPECT_NE(dynamic_cast<QZEndpointRequest*>(request.get()), nullptr);
    }
    // The list has these names and no others; the embedded bundle's copy is the same.
    EXPECT_EQ(QZRequestList::sharedInstance().entries().size(), std::size(rows));
    // The request list ships in two places, the main bundle and the SDK's resource bundle.
    // Comparing the parsed property lists keeps the two copies identical.
    auto main = foundation::bundle::plistResource("RequestList");
    auto embedded = foundation::bundle::plistResource("RequestList", "QZPortalRelevanceSDKResources.bundle");
    ASSERT_TRUE(main && embedded);
    EXPECT_EQ(*main, *embedded);

    // The class that no name leads to still exists, with its endpoint.
    auto changes = QZRequestClassRegistry::shared().create("QZRequestGetChangeOfApps");
    ASSERT_TRUE(changes);
    EXPECT_EQ(changes->serviceURLSuffix(), "/tavrix/ryn/app/rest/getChanges");
    EXPECT_EQ(changes->requestMethod(), 1);
    EXPECT_EQ(QZEndpointClasses().size(), std::size(rows) + 1);
}

// The request goes to base address + path, as it stands.
TEST_F(EndpointTableTest, RequestsReachBasePlusPath) {
    // The server answers only a POST on this exact path, so the request reaches it only if the
    // path is appended to the base address unchanged.
    server_->on("POST", "/tavrix/ryn/base/rest/getCertificate", json(R"({"code":0})"));
    auto request = QZRequest::requestWithName("getCertificateRequest");
    // A push request authorizes with Basic credentials and sends no RYN header, as the last two
    // checks show. With no parameters set, its body is the empty object "{}".
    request->setIsPush(true);
    EXPECT_EQ(run(request)->finished, 1);
    auto seen = only("/tavrix/ryn/base/rest/getCertificate");
    EXPECT_EQ(seen.body, "{}");
    EXPECT_TRUE(seen.header("Authorization")->starts_with("Basic "));
    EXPECT_FALSE(seen.header("RYN"));
}

// The built-in body values live in the key settings.
TEST_F(EndpointTableTest, BuiltInBodyValues) {
    // True for an empty string and for strings made only of the lowercase hex digits.
    auto isLowerHex = [](const std::string& s) {
        return s.find_first_not_of("0123456789abcdef") == std::string::npos;
    };
    // Only the shape of the built-in values is checked, never their content. Both directory values
    // are 24 lowercase hex characters, the push serial is 44 characters long, and the push
    // password has nine characters: one capital, five lowercase letters and three digits.
    const auto secret = QZKeySettings::text(QZEndpointKeys::directorySecret);
    const auto key = QZKeySettings::text(QZEndpointKeys::directoryKey);
    EXPECT_EQ(secret.size(), 24u);
    EXPECT_EQ(key.size(), 24u);
    EXPECT_TRUE(isLowerHex(secret) && isLowerHex(key));
    EXPECT_EQ(QZKeySettings::text(QZEndpointKeys::pushSerial).size(), 44u);
    const auto password = QZKeySettings::text("PushBasicPassword");
    ASSERT_EQ(password.size(), 9u);
    EXPECT_EQ(std::count_if(password.begin(), password.end(), ::isupper), 1);
    EXPECT_EQ(std::count_if(password.begin(), password.end(), ::islower), 5);
    EXPECT_EQ(std::count_if(password.begin(), password.end(), ::isdigit), 3);
}

}  // namespace
