/*
 * Tests install links against a local HTTPS test server. A link names a manifest property list,
 * the manifest names a zip package, and InstallLinks fetches both, checks them and installs the
 * application into the Workspace. Each test gets its own server, whose CA file the HTTP client is
 * told to accept. Helpers build manifests, Info dictionaries and real packages made by running
 * zip, script the server's replies, and drive the run loop until a link's result arrives. The
 * cases cover a full install with its placeholder period, bad links that must leave the installed
 * version alone, very large inputs, developer trust at launch and reading manifest addresses out
 * of links.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/system/DeveloperTrust.h"
#include "platform/system/InstallLinks.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ZipFixtures.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using sys::InstallLinks;
using sys::Workspace;

// A manifest with one item holding two assets, a display image at the package address plus ".png"
// and the software package, and metadata whose bundle identifier is given separately, so it can
// differ from the package's own identifier as the Refused case needs.
std::string manifestFor(const std::string& packageURL, const std::string& bundleIdentifier) {
    Value asset = Value::dict({{"kind", "software-package"}, {"url", packageURL}});
    Value metadata = Value::dict(
        {{"bundle-identifier", bundleIdentifier}, {"bundle-version", "2.0"}, {"kind", "software"}, {"title", "Demo"}});
    Value image = Value::dict({{"kind", "display-image"}, {"url", packageURL + ".png"}});
    return *Value::dict({{"items", Value::array({Value::dict({{"assets", Value::array({image, asset})},
                                                              {"metadata", metadata}})})}})
                .toXmlPlist();
}

// The demo7 URL scheme lets a test see through canOpenURL whether the application is really
// installed yet.
Value appInfo(const std::string& id, const std::string& version) {
    return Value::dict({{"CFBundleIdentifier", id},
                        {"CFBundleShortVersionString", version},
                        {"CFBundleDisplayName", "Demo"},
                        {"CFBundleURLTypes", Value::array({Value::dict({{"CFBundleURLSchemes", Value::array({"demo7"})}})})}});
}

// Keeps the first identifier of each install notification; uninstall notifications are ignored.
class Recorder : public sys::WorkspaceObserver {
public:
    void applicationsDidInstall(const std::vector<std::string>& ids) override { installed.push_back(ids.at(0)); }
    void applicationsDidUninstall(const std::vector<std::string>&) override {}
    std::vector<std::string> installed;
};

class InstallLinksTest : public test::LumenhallTest {
protected:
    // A fresh server per test; setting its CA file as the system CA lets the client's HTTPS
    // requests to it pass certificate checks.
    void SetUp() override {
        LumenhallTest::SetUp();
        server_ = std::make_unique<test::HttpsTestServer>();
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
    }
    void TearDown() override {
        server_.reset();
        LumenhallTest::TearDown();
    }

    // A package made by `zip` from a Payload folder: the application, its
    // plug-in and its icon.
    std::string zipPackage(const std::string& id, const std::string& version, const std::string& extraFile = {},
                           std::size_t extraBytes = 0) {
        // packages_ gives each package its own folder, pkg-1, pkg-2 and so on, so two packages
        // built in one test never share files.
        const fs::path dir = root() / ("pkg-" + std::to_string(++packages_));
        const fs::path app = dir / "Payload" / "Demo.app";
        // The package holds the application's Info.plist, a plug-in whose identifier is the
        // application's plus ".share.qzex", and a 6 x 6 icon PNG.
        EXPECT_TRUE(foundation::files::writeFileAtomic(app / "Info.plist", *appInfo(id, version).toXmlPlist()));
        EXPECT_TRUE(foundation::files::writeFileAtomic(
            app / "PlugIns" / "Share.qzex.appex" / "Info.plist",
            *Value::dict({{"CFBundleIdentifier", id + ".share.qzex"}}).toXmlPlist()));
        auto icon = ui::pngData(*ui::Image::withColor(ui::Color::rgb(0, 0, 1), {6, 6}));
        EXPECT_TRUE(foundation::files::writeFileAtomic(
            app / "AppIcon60x60@2x.png", std::string_view(reinterpret_cast<const char*>(icon.data()), icon.size())));
        if (!extraFile.empty()) {
            // Filled from /dev/urandom so zip can hardly shrink it: for 50u << 20 the file is
            // 52,428,800 bytes and the package stays about as big.
            const auto [status, out] = test::runCommand("head -c " + std::to_string(extraBytes) + " /dev/urandom > '" +
                                                        (app / extraFile).string() + "'");
            EXPECT_EQ(status, 0) << out;
        }
        // zip runs inside dir so the archive's entries begin with Payload/; an unreadable archive
        // comes back as an empty string.
        const auto [status, out] = test::runCommand("cd '" + dir.string() + "' && zip -qr package.ipa Payload");
        EXPECT_EQ(status, 0) << out;
        return foundation::files::readFile(dir / "package.ipa").value_or("");
    }

    void serve(const std::string& path, std::string body, const std::string& type = "application/octet-stream",
               int status = 200) {
        test::ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.contentType = type;
        server_->on("GET", path, reply);
    }

    std::string link(const std::string& manifestPath) const {
        return "itms-services://?action=download-manifest&url=" + server_->baseUrl() + manifestPath;
    }

    // Runs the loop for at most 60 seconds until the callback has stored a result; on timeout the
    // test fails and a default-constructed Result is returned.
    InstallLinks::Result installAndWait(const std::string& url) {
        std::optional<InstallLinks::Result> outcome;
        InstallLinks::shared().install(url, [&](const InstallLinks::Result& r) { outcome = r; });
        EXPECT_TRUE(runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(60)));
        return outcome.value_or(InstallLinks::Result{});
    }

    Workspace& workspace() { return Workspace::defaultWorkspace(); }

    std::unique_ptr<test::HttpsTestServer> server_;
    int packages_ = 0;
};

TEST_F(InstallLinksTest, AnOpenedLinkInstallsOverTimeWithPlugInSchemeAndIcon) {
    // The package's version string is written as it stands, and the placeholder must show exactly
    // that string.
    serve("/m/demo.plist", manifestFor(server_->baseUrl() + "/p/demo.ipa", "com.demo"), "application/xml");
    serve("/p/demo.ipa", zipPackage("com.demo", "2.0#qze2.1"));
    auto recorder = std::make_shared<Recorder>();
    workspace().addObserver(recorder);

    auto& app = ui::Application::shared();
    EXPECT_TRUE(app.canOpenURL(link("/m/demo.plist")));
    // canOpenURL being true shows the link's scheme is claimed; openURL starts the install through
    // InstallLinks.
    EXPECT_TRUE(app.openURL(link("/m/demo.plist")));
    // The link's result is posted once the unpacking thread has cleaned its staging up.
    ASSERT_TRUE(runUntil([&] { return !InstallLinks::shared().results().empty(); }, std::chrono::seconds(30)));

    // The installing time: a placeholder with a container, nothing to open yet.
    EXPECT_EQ(workspace().placeholderApplications().at(0).shortVersionString, "2.0#qze2.1");
    EXPECT_TRUE(workspace().containerWithIdentifier("com.demo"));
    EXPECT_FALSE(workspace().applicationIsInstalled("com.demo"));
    EXPECT_FALSE(app.canOpenURL("demo7://"));
    EXPECT_TRUE(recorder->installed.empty());

    // Two seconds later the placeholder is gone and the real application is there with its
    // plug-in, URL scheme and icon, announced to the observer once.
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(workspace().placeholderApplications().empty());
    ASSERT_TRUE(workspace().applicationIsInstalled("com.demo"));
    ASSERT_EQ(workspace().installedPlugins().size(), 1u);
    EXPECT_EQ(workspace().installedPlugins().at(0).bundleIdentifier, "com.demo.share.qzex");
    EXPECT_TRUE(app.canOpenURL("demo7://"));
    EXPECT_TRUE(workspace().applicationIconImageForBundleIdentifier("com.demo", 10, 1.0));
    EXPECT_EQ(recorder->installed, (std::vector<std::string>{"com.demo"}));
    ASSERT_EQ(InstallLinks::shared().results().size(), 1u);
    // The link's single result stays Installing, the outcome recorded when the install was
    // started.
    EXPECT_EQ(InstallLinks::shared().results().at(0).outcome, InstallLinks::Outcome::Installing);
    // Nothing of the link is left in the installer's staging.
    EXPECT_TRUE(foundation::files::listDirectory(foundation::sandbox::device() / "private/var/installd/Library/Caches/Staging")
                    .empty());
}

TEST_F(InstallLinksTest, BadLinksInstallNothingAndKeepTheInstalledVersion) {
    // com.demo 1.0 is installed first; every case below must leave it at 1.0, add no placeholder
    // and never install com.other.
    ASSERT_TRUE(workspace().installApplication(appInfo("com.demo", "1.0")));
    serve("/p/other.ipa", zipPackage("com.other", "2.0"));
    serve("/p/good.ipa", zipPackage("com.demo", "2.0"));
    // One entry's ".." parts would climb out of the unpacking folder; the check after the loop
    // shows nothing landed at the sandbox root.
    serve("/p/escape.ipa", test::makeZip({{"Payload/Demo.app/Info.plist", *appInfo("com.demo", "2.0").toXmlPlist()},
                                          {"Payload/../../escaped.txt", "x"}}));
    serve("/p/empty.ipa", test::makeZip({{"readme.txt", "no payload"}}));
    serve("/p/missing.ipa", "gone", "text/plain", 404);
    serve("/m/other.plist", manifestFor(server_->baseUrl() + "/p/other.ipa", "com.demo"), "application/xml");
    serve("/m/escape.plist", manifestFor(server_->baseUrl() + "/p/escape.ipa", "com.demo"), "application/xml");
    serve("/m/empty.plist", manifestFor(server_->baseUrl() + "/p/empty.ipa", "com.demo"), "application/xml");
    serve("/m/missing-package.plist", manifestFor(server_->baseUrl() + "/p/missing.ipa", "com.demo"), "application/xml");
    serve("/m/text.plist", "this is not a property list", "text/plain");
    serve("/m/no-item.plist", *Value::dict({{"items", Value::array()}}).toXmlPlist(), "application/xml");
    serve("/m/plain-http.plist", manifestFor("http://127.0.0.1:9/p/good.ipa", "com.demo"), "application/xml");

    // Refused when the package's identifier differs from the manifest's or it has no Payload;
    // PackageFailed when the package is not served or holds an escaping path; ManifestFailed when
    // the manifest is missing, not a property list, has no item or names a plain-http package;
    // NotALink for a plain-http manifest address or an action other than download-manifest.
    const struct {
        std::string url;
        InstallLinks::Outcome outcome;
    } cases[] = {
        {link("/m/other.plist"), InstallLinks::Outcome::Refused},
        {link("/m/escape.plist"), InstallLinks::Outcome::PackageFailed},
        {link("/m/empty.plist"), InstallLinks::Outcome::Refused},
        {link("/m/missing-package.plist"), InstallLinks::Outcome::PackageFailed},
        {link("/m/absent.plist"), InstallLinks::Outcome::ManifestFailed},  // 404
        {link("/m/text.plist"), InstallLinks::Outcome::ManifestFailed},
        {link("/m/no-item.plist"), InstallLinks::Outcome::ManifestFailed},
        {link("/m/plain-http.plist"), InstallLinks::Outcome::ManifestFailed},
        {"itms-services://?action=download-manifest&url=http://127.0.0.1:9/m.plist", InstallLinks::Outcome::NotALink},
        {"itms-services://?action=purchase&url=" + server_->baseUrl() + "/m/other.plist",
         InstallLinks::Outcome::NotALink},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(installAndWait(c.url).outcome, c.outcome) << c.url;
        EXPECT_TRUE(workspace().placeholderApplications().empty()) << c.url;
        EXPECT_EQ(workspace().applicationProxyForIdentifier("com.demo")->shortVersionString, "1.0") << c.url;
        EXPECT_FALSE(workspace().applicationIsInstalled("com.other")) << c.url;
    }
    // The escaping entry was never written outside the unpacking folder, and no failed case left a
    // plug-in behind.
    EXPECT_FALSE(fs::exists(foundation::sandbox::root() / "escaped.txt"));
    EXPECT_TRUE(workspace().installedPlugins().empty());
}

TEST_F(InstallLinksTest, LargePackagesAndLinksEndWithoutACrash) {
    // A package carrying 50 MiB of random bytes must still end in Installing and, two seconds
    // later, an installed application.
    serve("/p/big.ipa", zipPackage("com.big", "1.0", "big.bin", 50u << 20));
    serve("/m/big.plist", manifestFor(server_->baseUrl() + "/p/big.ipa", "com.big"), "application/xml");
    EXPECT_EQ(installAndWait(link("/m/big.plist")).outcome, InstallLinks::Outcome::Installing);
    advance(std::chrono::seconds(2));
    EXPECT_TRUE(workspace().applicationIsInstalled("com.big"));

    // A manifest address with a 102,400-character file name must end as ManifestFailed instead of
    // crashing or never answering.
    const std::string longLink = link("/m/" + std::string(100 * 1024, 'a') + ".plist");
    EXPECT_EQ(installAndWait(longLink).outcome, InstallLinks::Outcome::ManifestFailed);
}

// Only the application carrying TeamIdentifier is held back while its team is untrusted;
// com.noteam opens throughout, and trusting the team lets com.team open.
TEST_F(InstallLinksTest, AnUntrustedDeveloperCannotLaunchItsApplications) {
    Value info = appInfo("com.team", "1.0");
    info.set("TeamIdentifier", "TEAM42");
    ASSERT_TRUE(workspace().installApplication(info));
    ASSERT_TRUE(workspace().installApplication(appInfo("com.noteam", "1.0")));

    auto& trust = sys::DeveloperTrust::shared();
    trust.setTrusted("TEAM42", false);
    EXPECT_FALSE(workspace().openApplicationWithBundleID("com.team"));
    EXPECT_TRUE(workspace().openApplicationWithBundleID("com.noteam"));
    trust.setTrusted("TEAM42", true);
    EXPECT_TRUE(workspace().openApplicationWithBundleID("com.team"));
    // Only successful launches are listed, in launch order; the refused first try for com.team is
    // not there.
    EXPECT_EQ(workspace().openedApplications(), (std::vector<std::string>{"com.noteam", "com.team"}));
}

// The scheme matches in any letter case, parameters may come in any order and the url value is
// percent-decoded, so %3A%2F%2F becomes "://" and %3F, %3D become "?", "=". A missing url, a file
// address, an ordinary https link or a link without "?" gives nullopt.
TEST_F(InstallLinksTest, ManifestAddressesOfLinks) {
    const struct {
        const char* link;
        std::optional<std::string> address;
    } cases[] = {
        {"itms-services://?action=download-manifest&url=https://h/a.plist", "https://h/a.plist"},
        {"ITMS-SERVICES://?url=https%3A%2F%2Fh%2Fa.plist%3Fx%3D1&action=download-manifest", "https://h/a.plist?x=1"},
        {"itms-services://?action=download-manifest", std::nullopt},
        {"itms-services://?action=download-manifest&url=file:///etc/passwd", std::nullopt},
        {"https://h/a.plist", std::nullopt},
        {"itms-services://action=download-manifest&url=https://h/a.plist", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(InstallLinks::manifestURL(c.link), c.address) << c.link;
}

}  // namespace
