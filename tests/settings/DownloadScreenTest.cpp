// The app-download pages: which loads the web view takes, and the page it
// starts with, full screen, against a page served on loopback.

#include <gtest/gtest.h>

#include "controllers/setting/getQACode/QZGetQACodeViewController.h"
#include "platform/ui/Screen.h"
#include "tests/settings/SettingsFixture.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HttpsTestServer.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"

namespace {

using namespace settingstest;

// Checks the app-download pages: a static allowsLoad rule that refuses two download-link
// spellings, and both screen classes loading the configured download page full screen from a
// loopback HTTPS server. The fixture's TearDown clears the configured download URL, so the page
// one test sets never reaches another.
class DownloadScreenTest : public SettingsTest {
protected:
    void TearDown() override {
        QZProjectInfo::sharedInstance().setDownloadURL(std::nullopt);
        SettingsTest::TearDown();
    }
};

// allowsLoad refuses a URL that contains "downLoadIOS" or "downLoadAndroid" in exactly that case,
// whether in the path, the query or the fragment. A null or empty URL, other hosts and other
// letter cases are allowed.
TEST(DownloadLoads, RefuseOnlyTheTwoDownloadLinks) {
    const struct {
        std::optional<std::string> url;
        bool allowed;
    } cases[] = {
        {std::nullopt, true},
        {"https://apps.example:8443/#/download", true},
        {"https://apps.example:8443/app/downLoadIOS", false},
        {"https://apps.example:8443/app/get?file=downLoadAndroid.apk", false},
        {"https://apps.example:8443/#/downLoadIOS", false},
        {"https://apps.example:8443/app/DOWNLOADIOS", true},
        {"https://apps.example:8443/app/downloadAndroid", true},
        {"https://other.example/page", true},
        {"", true},
    };
    // A null URL is reported as "none" in failure messages.
    for (const auto& c : cases) EXPECT_EQ(QZGetQACodeViewController::allowsLoad(c.url), c.allowed) << c.url.value_or("none");
}

TEST_F(DownloadScreenTest, BothPagesLoadTheDownloadPageFullScreenAndKeepItOnADownloadLink) {
    test::HttpsTestServer server;
    net::HttpClient::shared().setSystemCaFile(server.caCertPath());
    for (const char* title : {"download", "other"}) {
        test::ScriptedReply reply;
        reply.body = std::string("<html><title>") + title + "</title></html>";
        reply.contentType = "text/html";
        // "/other" answers with title "other" and "/" with title "download". The "#/download"
        // fragment never reaches the server, so the "/" handler serves the download page.
        server.on("GET", title == std::string("other") ? "/other" : "/", reply);
    }
    const std::string page = server.baseUrl() + "/#/download";
    QZProjectInfo::sharedInstance().setDownloadURL(page);
    for (const char* name : {"QZGetQACodeViewController", "QZGetQACodeVeyViewController"}) {
        SCOPED_TRACE(name);
        // Both classes are read through the plain screen type, so the same title, web view and
        // frame checks apply to each.
        auto screen = push<QZGetQACodeViewController>(name);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), QZLocalizedString("QZSettingMainViewController_getQACode_navgation_title"));
        auto web = screen->webView();
        ASSERT_TRUE(web);
        // The web view covers the whole main-screen bounds from the origin.
        EXPECT_EQ(web->frame(), (ui::Rect{{0, 0}, ui::Screen::main().bounds().size}));
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
        EXPECT_EQ(web->url(), page);
        EXPECT_EQ(web->title(), "download");

        // A clicked download link is refused at once: no load starts, and the URL and title stay
        // on the download page.
        web->loadRequest(server.baseUrl() + "/app/downLoadIOS", ui::WebViewNavigationType::LinkClicked);
        EXPECT_FALSE(web->isLoading());
        EXPECT_EQ(web->url(), page) << "refused";
        EXPECT_EQ(web->title(), "download");
        web->loadRequest(server.baseUrl() + "/other", ui::WebViewNavigationType::LinkClicked);
        ASSERT_TRUE(runUntil([&] { return !web->isLoading(); }));
        EXPECT_EQ(web->title(), "other");
    }
    // Across both screens the server never received the refused path.
    EXPECT_EQ(server.requests("/app/downLoadIOS").size(), 0u);
}

}  // namespace
