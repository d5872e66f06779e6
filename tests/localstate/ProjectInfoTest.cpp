// Server base addresses, the certificates to pin, and the server trust that
// requests use, checked against a real TLS server on loopback.

#include <gtest/gtest.h>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/HttpClient.h"
#include "platform/security/Base64.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

using Certificates = std::vector<foundation::Data>;

foundation::Data bytes(std::string_view text) { return foundation::Data(text.begin(), text.end()); }

class ProjectInfoTest : public test::LumenhallTest {
protected:
    QZProjectInfo& info() { return QZProjectInfo::sharedInstance(); }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // The application's bundle with "cacertNet.cer" added, and another one in
    // the embedded resource bundle.
    void useBundleWithCertificates() {
        fs::path bundle = root() / "bundle";
        fs::copy(foundation::bundle::mainBundlePath(), bundle, fs::copy_options::recursive);
        ASSERT_TRUE(foundation::files::writeFileAtomic(bundle / "cacertNet.cer", "BUNDLED"));
        ASSERT_TRUE(foundation::files::writeFileAtomic(
            bundle / "QZPortalRelevanceSDKResources.bundle" / "cacertNet.cer", "EMBEDDED"));
        foundation::bundle::setMainBundlePath(bundle);
    }
    void writeDownloadedCertificate(std::string_view content) {
        ASSERT_TRUE(foundation::files::writeFileAtomic(foundation::sandbox::documents() / "cert" / "cacertNet.cer", content));
    }
};

TEST_F(ProjectInfoTest, BaseAddresses) {
    const std::string defaultApp = info().serverAppURL();
    EXPECT_TRUE(defaultApp.starts_with("https://")) << defaultApp;
    EXPECT_TRUE(defaultApp.ends_with(":9070")) << defaultApp;
    EXPECT_TRUE(info().serverURL().starts_with("https://") && info().serverURL().ends_with(":9999"));
    EXPECT_TRUE(info().serverPushURL().starts_with("https://") && info().serverPushURL().ends_with(":60002"));
    EXPECT_EQ(info().getServerAddress(), info().serverURL());  // it has no path

    const std::string internalProfile = info().mobileConfigURL();
    EXPECT_TRUE(internalProfile.starts_with("https://")) << internalProfile;
    EXPECT_TRUE(internalProfile.ends_with(":3002/zid/api/ios/installMC?uuid=%@&companyCode=%@")) << internalProfile;

    // A stored server address is used as it is, also when empty.
    QZLocalPersistenceUtil::setObject(Value("https://emm.acme.test:8443"), QZSettingsKey::IPTextField);
    EXPECT_EQ(info().serverAppURL(), "https://emm.acme.test:8443");
    EXPECT_EQ(info().mobileConfigURL(), "https://emm.acme.test:3002/zid/api/ios/installMC?uuid=%@&companyCode=%@");
    QZLocalPersistenceUtil::setObject(Value("10.1.2.3"), QZSettingsKey::IPTextField);
    EXPECT_EQ(info().mobileConfigURL(), "https://10.1.2.3:3002/zid/api/ios/installMC?uuid=%@&companyCode=%@");
    QZLocalPersistenceUtil::setObject(Value(""), QZSettingsKey::IPTextField);
    EXPECT_EQ(info().serverAppURL(), "");
    QZLocalPersistenceUtil::setObject(Value(), QZSettingsKey::IPTextField);
    EXPECT_EQ(info().serverAppURL(), defaultApp);
}

TEST_F(ProjectInfoTest, CertificatesToPin) {
    EXPECT_TRUE(info().pinnedCertificates().empty());  // nothing bundled, nothing downloaded

    useBundleWithCertificates();
    writeDownloadedCertificate("DOWNLOADED");
    EXPECT_EQ(info().pinnedCertificates(), Certificates{bytes("BUNDLED")});  // the download is not verified

    // Verified download: used, except for the first read after a directory-service request is prepared.
    store().setIsCertCorrect(true);
    info().setIsURLCloud(true);
    EXPECT_EQ(info().pinnedCertificates(), Certificates{bytes("BUNDLED")});
    EXPECT_FALSE(info().isURLCloud());
    EXPECT_EQ(info().pinnedCertificates(), Certificates{bytes("DOWNLOADED")});

    // Embedded: the resource bundle's certificate and the kept certificate text.
    store().setIsCertCorrect(false);
    QZLocalPersistenceUtil::setBool(true, QZSettingsKey::PortalIsFramework);
    store().setSdkCerString(security::base64::encode(std::string_view("KEPT")));
    EXPECT_EQ(info().pinnedCertificates(), (Certificates{bytes("EMBEDDED"), bytes("KEPT")}));
    store().setSdkCerString("not base64 !");
    EXPECT_EQ(info().pinnedCertificates(), Certificates{bytes("EMBEDDED")});
}

TEST_F(ProjectInfoTest, TrustVerifiesByDefaultAndTheSwitchesChooseTheAnchors) {
    EXPECT_FALSE(info().sslCheckEnabled());
    EXPECT_FALSE(info().sslReleased());
    net::Trust byDefault = info().trust();
    EXPECT_TRUE(byDefault.verifyPeer);
    EXPECT_TRUE(byDefault.verifyHost);
    EXPECT_FALSE(byDefault.allowInsecureForTests);
    EXPECT_FALSE(byDefault.isPinned());

    test::HttpsTestServer server;
    test::ScriptedReply pong;
    pong.body = "pong";
    pong.contentType = "text/plain";
    server.on("GET", "/ping", pong);
    auto fetch = [&] {
        std::optional<net::Response> reply;
        auto request = net::Request::get(server.baseUrl() + "/ping");
        request.trust = info().trust();
        net::HttpClient::shared().send(request, [&](net::Response r) { reply = std::move(r); });
        EXPECT_TRUE(runUntil([&] { return reply.has_value(); }));
        return reply.value_or(net::Response{});
    };

    // The system store does not know the test's CA: refused.
    EXPECT_EQ(fetch().error, net::Error::Tls);

    // Pinning to the verified downloaded CA: accepted.
    writeDownloadedCertificate(server.caCertDer());
    store().setIsCertCorrect(true);
    info().setSslCheckEnabled(true);
    auto pinned = fetch();
    EXPECT_TRUE(pinned.ok()) << pinned.errorMessage;
    EXPECT_EQ(pinned.body, "pong");

    // Pinning with nothing to pin to refuses instead of trusting the system store.
    store().setIsCertCorrect(false);
    net::HttpClient::shared().setSystemCaFile(server.caCertPath());
    EXPECT_FALSE(fetch().ok());

    // sslReleased: the system store (here the test's CA) whatever pinning says.
    info().setSslReleased(true);
    EXPECT_TRUE(fetch().ok());
    EXPECT_EQ(server.requests("/ping").size(), 2u);
}

}  // namespace
