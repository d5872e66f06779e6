// The skin tool against a loopback server: lookups over the skin and the
// bundle's defaults, the skin request, the signed download with its progress
// window, refused packages that leave the skin in use and its timestamp,
// transfers that break and start over, and an applied skin restyling the
// navigation bars of a launched application.

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "AppDelegate.h"
#include "ShellProgramSupport.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ProgressView.h"
#include "shell/QZShellServices.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/ZipFixtures.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/QZRequest.h"
#include "utility/skin/QZHandleSkinTool.h"
#include "view/dialog/QZProgressWindow.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;

// These are the paths the loopback server answers: the skin request is a POST to kResourcePath and
// the package download a GET to kFilePath, which SetUp also stores as the file server address.
constexpr const char* kResourcePath = "/tavrix/ryn/device/rest/resource";
constexpr const char* kFilePath = "/file/download";

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the parent folders first, so fixtures can write deep paths such as skin/config.xml into
// an empty folder; an existing file is overwritten.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string plist(const Value& value) { return value.toXmlPlist().value(); }

// A skin configuration: version, the image sources, a colour, a font and a title group.
Value skinConfig(const std::string& titleColor, const std::string& imagePath = "skin/image/title.png") {
    // Colours are text without a leading # and the font size is text too; the tests expect the
    // tool to hand back colours as given and the font as the number 21.5.
    return Value::dict({
        {"version", Value("2.1")},
        {"imgSource", Value::dict({{"logInTitle", Value(imagePath)}})},
        {"colors", Value::dict({{"navBarTitleColor", Value(titleColor)},
                                {"navBarBackGroundColor", Value("0x102030")},
                                {"navBarBackGroundColor2010", Value("0x203040")}})},
        {"fonts", Value::dict({{"navBarTitleFont", Value("21.5")}})},
        {"titles", Value::dict({{"welcomeTitle", Value("Hello")}})},
    });
}

class SkinToolTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        logs_ = std::make_unique<test::LogCapture>(root() / "logs");
        server_ = std::make_unique<test::HttpsTestServer>();
        // The client must trust the test server's certificate authority, or the HTTPS requests
        // would fail.
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        // The address setting points the request layer at the loopback server.
        QZLocalPersistenceUtil::setObject(Value(server_->baseUrl()), QZSettingsKey::IPTextField);
        auto& store = QZLocalPersistenceUtil::sharedInstance();
        // The user id holds a space, so a test can see it reach the download query unchanged and
        // take part in the signed text.
        store.setClientUserId("u 7");
        store.setLoginCompanyCode("acme");
        store.setFileServerAddr(server_->baseUrl() + kFilePath);
        // Counts the tool's write-finish notifications; finished_ is how the tests tell an applied
        // skin from a refused one.
        foundation::NotificationCenter::defaultCenter().addObserver(
            observer_, QZHandleSkinTool::kSkinWriteFinishNotification,
            [this](const foundation::Notification&) { ++finished_; });
    }
    void TearDown() override {
        // Waits for background work before the singletons and the server go away, so no transfer
        // outlives them.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        // Drops the shared instances, the skin tool among them, so the next test loads its state
        // from disk again.
        foundation::SharedInstances::resetAll();
        server_.reset();
        logs_.reset();
        LumenhallTest::TearDown();
    }

    QZHandleSkinTool& tool() { return QZHandleSkinTool::sharedInstance(); }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    // The package of a configuration and its title image, built with the zip tool.
    std::string zipPackage(const Value& config, bool withImage = true, const std::string& extraName = {},
                           const std::string& extraBytes = {}) {
        // Each package is built in a fresh folder, so files of an earlier package cannot end up in
        // this one.
        const fs::path folder = root() / "package";
        fs::remove_all(folder);
        writeFile(folder / "skin/config.xml", plist(config));
        fs::create_directories(folder / "skin/image");
        // Without the image, imgSource names a file that the package lacks, which the tool
        // refuses.
        if (withImage) fs::copy_file(bundleImage(), folder / "skin/image/title.png");
        if (!extraName.empty()) writeFile(folder / extraName, extraBytes);
        // Packages are built with the external zip tool; a nonzero status fails the test and shows
        // the tool's output.
        const auto [status, output] =
            test::runCommand("cd '" + folder.string() + "' && zip -qr ../package.zip . 2>&1");
        EXPECT_EQ(status, 0) << output;
        auto bytes = readAll(root() / "package.zip");
        // The archive is removed because zip adds to an existing archive, which would mix
        // packages.
        fs::remove(root() / "package.zip");
        return bytes;
    }
    static fs::path bundleImage() { return fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall/resources/loginTitle@2x.png"; }

    // Scripts the skin reply as JSON; per the tests below, code 10 with a new timestamp and a file
    // id leads to a download, other codes do not.
    void offer(const std::string& timestamp, const std::string& fid = "f-1", int code = 10) {
        server_->on("POST", kResourcePath,
                    reply(200, "{\"code\":" + std::to_string(code) + ",\"resTimestamp\":\"" + timestamp +
                                   "\",\"skinFid\":\"" + fid + "\"}"));
    }
    static test::ScriptedReply reply(int status, std::string body) {
        test::ScriptedReply scripted;
        scripted.status = status;
        scripted.body = std::move(body);
        return scripted;
    }
    void serve(const std::string& bytes) {
        test::ScriptedReply reply;
        reply.body = bytes;
        reply.contentType = "application/zip";
        // A later call for the same path replaces the scripted reply, which the broken-transfer
        // test relies on.
        server_->on("GET", kFilePath, reply);
    }

    // One skin request that leads to a download, run until the transfer is over.
    void runSkinRequest() {
        // Counting GETs first lets the wait tell this download from earlier ones; waiting only for
        // !isDownloading could pass before the transfer has even started.
        const auto gets = server_->requests(kFilePath).size();
        tool().requestSkinResource();
        ASSERT_TRUE(runUntil([&] { return server_->requests(kFilePath).size() > gets && !tool().isDownloading(); }));
        // Runs the main-queue work posted at the end of the transfer, such as applying the skin
        // and posting the notification, before the test checks.
        dispatch::mainloop::drain();
    }
    // Hands the tool a skin reply as the request layer would.
    void handReply(const std::string& json) { handResult(Value::fromJson(json).value()); }
    // Skips the HTTP round trip: the tool sees the same result that a finished QZRequest would
    // carry.
    void handResult(const Value& result) {
        auto request = std::make_shared<QZRequest>();
        request->setResult(result);
        tool().finishDidRequest(*request);
    }
    // Applies a first, good skin with timestamp "100".
    void applyFirstSkin() {
        offer("100");
        serve(zipPackage(skinConfig("AA0000")));
        runSkinRequest();
        ASSERT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "AA0000");
        ASSERT_EQ(store().SkinResourceTimestamp(), "100");
        // Reset so that later checks count only the notifications of the test's own packages.
        finished_ = 0;
    }

    std::unique_ptr<test::LogCapture> logs_;
    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<int> observer_ = std::make_shared<int>(0);
    int finished_ = 0;
};

TEST_F(SkinToolTest, LookupsPreferTheSkinAndFallBackToTheDefaults) {
    // No skin folder: the bundle's defaults answer.
    EXPECT_FALSE(tool().isSkin());
    // With no skin folder the bundle's defaults answer: a white title colour, size 18 and the
    // bundled loginTitle image.
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "FFFFFF");
    EXPECT_EQ(tool().fontFromConfigFileWithKey("navBarTitleFont"), 18);
    ASSERT_TRUE(tool().imageFromConfigFileWithKey("logInTitle"));
    EXPECT_EQ(tool().imageFromConfigFileWithKey("logInTitle")->name(), "loginTitle");
    for (const char* key : {"navBarBackGroundColor", "navBarBackGroundColor2010", "navBarLeftButtonColor",
                            "navBarTitleColor", "navBarLeftButtonFont", "navBarTitleFont", "logInTitle",
                            "setBannerImage", "setIcon"})
        EXPECT_TRUE(tool().defaultConfig().has(key)) << key;

    // A skin unpacked in an earlier run; one image present, one missing, one outside the documents folder.
    const fs::path documents = foundation::sandbox::documents();
    Value config = skinConfig("123456");
    config.set("imgSource", Value::dict({{"logInTitle", Value("skin/image/title.png")},
                                         {"setIcon", Value("skin/image/missing.png")},
                                         {"setBannerImage", Value("../outside.png")}}));
    writeFile(documents / "skin/config.xml", plist(config));
    fs::create_directories(documents / "skin/image");
    fs::copy_file(bundleImage(), documents / "skin/image/title.png");
    fs::copy_file(bundleImage(), documents.parent_path() / "outside.png");
    // The tool reads the skin folder when it is created, so the singleton is dropped to make it
    // load what was just written.
    foundation::SharedInstances::resetAll();

    EXPECT_TRUE(tool().isSkin());
    EXPECT_EQ(tool().skinVersion(), "2.1");
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "123456");
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarLeftButtonColor"), "FFFFFF");  // not in the skin
    EXPECT_EQ(tool().titleFromConfigFileWithKey("welcomeTitle"), "Hello");
    EXPECT_DOUBLE_EQ(tool().fontFromConfigFileWithKey("navBarTitleFont"), 21.5);
    // Keys found in neither the skin nor the defaults give nullopt for colours and titles, 0 for
    // fonts and null for images.
    EXPECT_EQ(tool().colorFromConfigFileWithKey("noSuchKey"), std::nullopt);
    EXPECT_EQ(tool().titleFromConfigFileWithKey("noSuchKey"), std::nullopt);
    EXPECT_EQ(tool().fontFromConfigFileWithKey("noSuchKey"), 0);
    EXPECT_EQ(tool().imageFromConfigFileWithKey("noSuchKey"), nullptr);

    auto title = tool().imageFromConfigFileWithKey("logInTitle");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->path(), documents / "skin/image/title.png");
    auto icon = tool().imageFromConfigFileWithKey("setIcon");  // the skin's file is missing
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->name(), "setIcon");
    auto banner = tool().imageFromConfigFileWithKey("setBannerImage");  // never read outside the documents
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->name(), "setBanner");
    // A skin picture whose header claims more pixels than an image may have is as good as missing.
    const auto huge = hostile::pngHeader(65535, 65535);
    writeFile(documents / "skin/image/title.png", std::string(huge.begin(), huge.end()));
    title = tool().imageFromConfigFileWithKey("logInTitle");
    ASSERT_TRUE(title);
    // The fallback is the bundled image named loginTitle, not the skin's path.
    EXPECT_EQ(title->name(), "loginTitle");

    // The skin's navBarBackGroundColor "0x102030" reads as red 0x10, green 0x20, blue 0x30.
    const auto navigation = qzcolor::navigationBarBackgroundColor();
    EXPECT_EQ(navigation, ui::Color::rgb(0x10, 0x20, 0x30));
}

TEST_F(SkinToolTest, SkinFolderWithoutUsableConfigLoadsAnEmptySkin) {
    // Three cases: a folder with no config.xml (the empty string writes nothing), text that is no
    // property list, and a property list whose root is an array.
    for (const char* config : {"", "this is not a property list", "<plist><array/></plist>"}) {
        const fs::path skin = foundation::sandbox::documents() / "skin";
        fs::remove_all(skin);
        fs::create_directories(skin);
        if (*config) writeFile(skin / "config.xml", config);
        foundation::SharedInstances::resetAll();
        // The folder alone makes isSkin true, but the configuration is an empty dictionary, so
        // lookups fall back to the defaults.
        EXPECT_TRUE(tool().isSkin()) << config;
        EXPECT_EQ(tool().configDictionary(), Value::dict()) << config;
        EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "FFFFFF") << config;
    }
}

TEST_F(SkinToolTest, AFontSizeThatIsNoFiniteNumberIsNoSize) {
    const fs::path documents = foundation::sandbox::documents();
    // "1e999" overflows a double to infinity, so it joins nan and the infinities; each must read
    // as no size, 0 from the tool and nullopt from the shell services.
    for (const char* size : {"nan", "inf", "-inf", "1e999"}) {
        Value config = skinConfig("123456");
        config.set("fonts", Value::dict({{"navBarTitleFont", Value(size)}}));
        writeFile(documents / "skin/config.xml", plist(config));
        foundation::SharedInstances::resetAll();
        ASSERT_TRUE(tool().isSkin()) << size;
        EXPECT_EQ(tool().fontFromConfigFileWithKey("navBarTitleFont"), 0) << size;
        EXPECT_EQ(QZShellServices::skinFontSize("navBarTitleFont"), std::nullopt) << size;
    }
}

TEST_F(SkinToolTest, DownloadsAppliesAndAnnouncesAPackage) {
    // A package large enough to arrive in several pieces, built with the zip tool.
    std::string noise(3 << 20, '\0');
    std::mt19937 random(7);
    for (auto& c : noise) c = static_cast<char>(random());
    const std::string package = zipPackage(skinConfig("00FF00"), true, "skin/image/noise.bin", noise);
    // The Range check below expects bytes=0-, so the download must not resume from these bytes.
    writeFile(QZHandleSkinTool::checkFilePath(), "stale partial bytes");  // a leftover of an earlier run
    offer("1700000000", "fid/9");
    serve(package);

    // The window is a shared instance, so the test watches the same one the tool updates.
    auto window = QZProgressWindow::sharedInstance();
    std::vector<float> shown;  // progress values while the window was up
    const auto asked = server_->requests(kResourcePath).size();
    tool().requestSkinResource();
    // Progress is sampled on each turn of the loop while the window is up; these are the values
    // checked for order and sign below.
    ASSERT_TRUE(runUntil([&] {
        if (!window->isHidden()) shown.push_back(window->progressView()->progress());
        return server_->requests(kFilePath).size() == 1 && !tool().isDownloading();
    }));
    dispatch::mainloop::drain();
    ASSERT_EQ(server_->requests(kResourcePath).size(), asked + 1);

    // The request carried no stored timestamp; the download was signed and started at byte 0.
    EXPECT_EQ(Value::fromJson(server_->requests(kResourcePath).back().body), Value::dict({{"timestamp", Value(0)}}));
    const auto get = server_->requests(kFilePath).front();
    EXPECT_EQ(get.queryValue("userId"), "u 7");
    EXPECT_EQ(get.queryValue("companyCode"), "acme");
    EXPECT_EQ(get.queryValue("fId"), "fid/9");
    EXPECT_EQ(get.header("Range"), "bytes=0-");
    // The signature is HMAC-SHA1 keyed with the company code over user id, company code and file
    // id joined by newlines, here "u 7\nacme\nfid/9".
    EXPECT_EQ(get.header("Authorization"), QZDatabaseOperation::hmac_sha1("acme", "u 7\nacme\nfid/9"));

    // Progress reached the window, ending at 1 with the tip centred; the end of the transfer hid it.
    ASSERT_FALSE(shown.empty());
    // Sorted means the progress shown never went back.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_GT(shown.front(), 0);
    EXPECT_FLOAT_EQ(window->progressView()->progress(), 1);
    EXPECT_EQ(window->labelTip()->textAlignment(), ui::TextAlignment::Center);
    EXPECT_TRUE(window->isHidden());
    advance(std::chrono::seconds(2));  // the scheduled removal finds it hidden already
    EXPECT_TRUE(window->isHidden());

    // Applied: the skin answers, the timestamp and the file name are stored, the work files are gone.
    EXPECT_EQ(finished_, 1);
    EXPECT_TRUE(tool().isSkin());
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "00FF00");
    EXPECT_EQ(tool().imageFromConfigFileWithKey("logInTitle")->path(),
              foundation::sandbox::documents() / "skin/image/title.png");
    EXPECT_EQ(store().SkinResourceTimestamp(), "1700000000");
    EXPECT_TRUE(store().skinZipFileName().has_value());
    // Both the download file and its temporary copy are removed once the skin is applied.
    EXPECT_FALSE(fs::exists(QZHandleSkinTool::checkFilePath()));
    EXPECT_FALSE(fs::exists(QZHandleSkinTool::checkFileTempPath()));
    EXPECT_EQ(readAll(foundation::sandbox::documents() / "skin/image/noise.bin"), noise);
    // The length record is a property list that keeps the full package size under "checkFile".
    const auto lengths = Value::fromPlist(readAll(QZHandleSkinTool::totalLengthPath()));
    ASSERT_TRUE(lengths);
    EXPECT_EQ((*lengths)["checkFile"].intValue(), static_cast<std::int64_t>(package.size()));

    // A later run loads the skin from the documents folder.
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "00FF00");
}

TEST_F(SkinToolTest, RefusedPackagesLeaveTheSkinInUseAndItsTimestamp) {
    applyFirstSkin();
    const std::string good = plist(skinConfig("0000FF"));
    const std::string png = readAll(bundleImage());
    const struct {
        const char* name;
        std::string package;
    } cases[] = {
        {"image named in imgSource missing", zipPackage(skinConfig("0000FF"), false)},
        {"imgSource path leaving the package", zipPackage(skinConfig("0000FF", "skin/image/../../../escaped.png"))},
        {"no image folder", test::makeZip({{"skin/config.xml", good}})},
        {"config is no property list",
         test::makeZip({{"skin/config.xml", "not a plist"}, {"skin/image/title.png", png}})},
        {"entry escaping with ..", test::makeZip({{"skin/config.xml", good},
                                                  {"skin/image/title.png", png},
                                                  {"skin/../../escaped.txt", "x"}})},
        {"absolute entry", test::makeZip({{"skin/config.xml", good},
                                          {"skin/image/title.png", png},
                                          {"/tmp/escaped.txt", "x"}})},
        {"link entry", test::makeZip({{"skin/config.xml", good},
                                      {"skin/image/title.png", png},
                                      {"skin/image/link", "/etc/passwd", true}})},
        {"not a zip", "plain bytes"},
    };
    // Each case gets a new, higher timestamp starting at 201, so none is skipped as the skin in
    // use. The check below expects one more GET per case: at 201, 201 - 199 = 2 GETs, the first
    // skin and this one.
    int timestamp = 200;
    for (const auto& c : cases) {
        offer(std::to_string(++timestamp));
        serve(c.package);
        runSkinRequest();
        EXPECT_EQ(server_->requests(kFilePath).size(), static_cast<std::size_t>(timestamp - 199)) << c.name;
        // A refused package keeps the old colour, timestamp "100", no notification, the old image
        // on disk and no temporary file.
        EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "AA0000") << c.name;
        EXPECT_EQ(store().SkinResourceTimestamp(), "100") << c.name;
        EXPECT_EQ(finished_, 0) << c.name;
        EXPECT_TRUE(fs::exists(foundation::sandbox::documents() / "skin/image/title.png")) << c.name;
        EXPECT_FALSE(fs::exists(QZHandleSkinTool::checkFileTempPath())) << c.name;
    }
    // No entry of the refused packages was written above the skin folder or the documents folder.
    EXPECT_FALSE(fs::exists(root() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(foundation::sandbox::documents().parent_path() / "escaped.txt"));
    EXPECT_FALSE(fs::exists(foundation::sandbox::documents().parent_path() / "escaped.png"));
    // The log must hold this message after the refused packages.
    EXPECT_NE(logs_->text().find("本地存在相同文件"), std::string::npos);

    // A fresh run still has the old skin.
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "AA0000");
}

TEST_F(SkinToolTest, BrokenTransferIsOfferedAgainAndStartsOverFromTheFirstByte) {
    applyFirstSkin();
    const std::string package = zipPackage(skinConfig("0000FF"));

    // The connection drops after the headers: nothing applied, nothing stored.
    offer("300");
    test::ScriptedReply broken;
    // The body is the real package, so only the dropped connection can make this transfer fail.
    broken.body = package;
    broken.contentType = "application/zip";
    broken.closeConnection = true;
    server_->on("GET", kFilePath, broken);
    runSkinRequest();
    // The failure is logged with this message, and the progress window is hidden again.
    EXPECT_NE(logs_->text().find("换肤失败"), std::string::npos);
    EXPECT_TRUE(QZProgressWindow::sharedInstance()->isHidden());
    EXPECT_EQ(store().SkinResourceTimestamp(), "100");
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "AA0000");

    // An error status is a failed transfer too: its body is never taken for the package.
    server_->on("GET", kFilePath, reply(404, "missing"));
    runSkinRequest();
    EXPECT_EQ(store().SkinResourceTimestamp(), "100");

    // The server offers the same timestamp again: a whole new download from byte 0.
    serve(package);
    runSkinRequest();
    const auto gets = server_->requests(kFilePath);
    ASSERT_EQ(gets.size(), 4u);  // the first skin, the broken, the refused and the new transfer
    // No transfer resumes: each of the four starts at byte 0, even the one after the broken
    // transfer.
    for (const auto& get : gets) EXPECT_EQ(get.header("Range"), "bytes=0-");
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "0000FF");
    EXPECT_EQ(store().SkinResourceTimestamp(), "300");
    // applyFirstSkin reset the count, so 1 means only the last transfer applied a skin.
    EXPECT_EQ(finished_, 1);
}

TEST_F(SkinToolTest, ANewerOfferReplacesARunningTransfer) {
    serve(zipPackage(skinConfig("ABCDEF")));
    // A reply with code 10 starts the download at once, with no request round trip.
    handReply(R"({"code":10,"resTimestamp":"500","skinFid":"a"})");
    ASSERT_TRUE(tool().isDownloading());
    // This reply arrives while the first transfer still runs.
    handReply(R"({"code":10,"resTimestamp":"600","skinFid":"b"})");
    ASSERT_TRUE(runUntil([&] { return !tool().isDownloading(); }));
    dispatch::mainloop::drain();

    // Only the newer transfer acted, with the timestamp of its own reply.
    EXPECT_EQ(finished_, 1);
    EXPECT_EQ(store().SkinResourceTimestamp(), "600");
    // The last GET asked for file "b", the newer reply's file id.
    EXPECT_EQ(server_->requests(kFilePath).back().queryValue("fId"), "b");
    EXPECT_EQ(tool().colorFromConfigFileWithKey("navBarTitleColor"), "ABCDEF");
}

TEST_F(SkinToolTest, RepliesThatOfferNothingNewDownloadNothing) {
    applyFirstSkin();
    const auto gets = server_->requests(kFilePath).size();
    // Cases: the timestamp in use as text or as a number, code 11, no code, a timestamp that is a
    // dictionary, and a root that is an array; none of them may start a download.
    const char* cases[] = {
        R"({"code":10,"resTimestamp":"100","skinFid":"f"})",  // the skin in use
        R"({"code":10,"resTimestamp":100,"skinFid":"f"})",
        R"({"code":11,"resTimestamp":"400","skinFid":"f"})",
        R"({"msg":"no code"})",
        R"({"code":10,"resTimestamp":{"x":1}})",
        R"([1,2])",
    };
    for (const char* body : cases) {
        handReply(body);
        // Checked right after each reply, before the main loop runs any queued work.
        EXPECT_FALSE(tool().isDownloading()) << body;
    }
    dispatch::mainloop::drain();
    EXPECT_EQ(server_->requests(kFilePath).size(), gets);
    EXPECT_EQ(store().SkinResourceTimestamp(), "100");
    EXPECT_EQ(finished_, 0);

    // The request carries the stored timestamp as a number.
    server_->on("POST", kResourcePath, reply(200, R"({"code":11})"));
    tool().requestSkinResource();
    ASSERT_TRUE(runUntil([&] { return server_->requests(kResourcePath).size() == 2; }));
    // The stored "100" is sent as the number 100, not as text.
    EXPECT_EQ(Value::fromJson(server_->requests(kResourcePath).back().body), Value::dict({{"timestamp", Value(100)}}));
}

TEST_F(SkinToolTest, ACodeOrTimestampOutOfRangeMakesTheReplyUnusable) {
    applyFirstSkin();
    serve(zipPackage(skinConfig("00AA00")));
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // ±1e19 and 9.3e18 lie beyond the 64-bit range of about ±9.22e18, NaN and infinity are no
    // integer, and the 20-digit timestamp overflows too. The code 10, 10.0 and "10" are all
    // accepted, each with a new timestamp.
    const struct {
        Value code;
        const char* timestamp;
        bool downloads;
    } cases[] = {
        {Value(1e19), "200", false},
        {Value(-1e19), "200", false},
        {Value(9.3e18), "200", false},
        {Value(nan), "200", false},
        {Value(inf), "200", false},
        {Value(10), "99999999999999999999", false},
        {Value(10), "201", true},
        {Value(10.0), "202", true},
        {Value("10"), "203", true},
    };
    for (const auto& c : cases) {
        // Names the code and the timestamp of the case in any failure message.
        SCOPED_TRACE(foundation::describe(c.code) + " " + c.timestamp);
        const auto gets = server_->requests(kFilePath).size();
        handResult(Value::dict({{"code", c.code}, {"resTimestamp", Value(c.timestamp)}, {"skinFid", Value("f")}}));
        if (c.downloads) {
            ASSERT_TRUE(runUntil([&] { return server_->requests(kFilePath).size() > gets && !tool().isDownloading(); }));
            dispatch::mainloop::drain();
            EXPECT_EQ(store().SkinResourceTimestamp(), c.timestamp);
        } else {
            EXPECT_FALSE(tool().isDownloading());
            EXPECT_EQ(store().SkinResourceTimestamp(), "100");
        }
    }
    // Six cases are unusable, and each logs this line once.
    EXPECT_EQ(test::occurrences(logs_->text(), "skin reply unusable (a code or timestamp that is no 64-bit integer)"), 6u);
}

TEST_F(SkinToolTest, AnAppliedSkinRestylesEveryNavigationBar) {
    // The bar's line of a dump.
    const auto barLine = [](ui::NavigationController& navigation) {
        // Only the first line of the dump, the one for the bar, is compared.
        auto text = ui::dump(*navigation.navigationBar());
        return text.substr(0, text.find('\n'));
    };
    const auto titled = [](const std::string& title) {
        auto screen = std::make_shared<ui::ViewController>();
        screen->setTitle(title);
        auto navigation = std::make_shared<ui::NavigationController>(screen);
        // Loading the view makes the bar exist and carry the screen's title.
        navigation->view();
        return navigation;
    };
    auto before = titled("Apps");
    // Before the launch the bar has no tint, font or title colour.
    EXPECT_EQ(barLine(*before), "NavigationBar {{0, 0}, {375, 44}} title=\"Apps\"");

    // The launch gives every bar the bundle's default skin.
    shelltest::registerTopScreens();
    auto delegate = std::make_shared<AppDelegate>();
    ASSERT_TRUE(delegate->didFinishLaunchingWithOptions(Value::Dictionary{}));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    // These are the bundle's defaults: tint #4EA1FF, the System font at 18 and a white title.
    EXPECT_EQ(barLine(*before), "NavigationBar {{0, 0}, {375, 44}} title=\"Apps\" barTint=#4EA1FF "
                                "titleFont=\"System 18\" titleColor=#FFFFFF");

    // A refused package changes nothing; an applied one restyles the bars there are and the new ones.
    offer("100");
    // With no title image this package is refused, so the bar keeps the default tint.
    serve(zipPackage(skinConfig("00FF00"), false));
    runSkinRequest();
    EXPECT_EQ(finished_, 0);
    EXPECT_NE(barLine(*before).find("barTint=#4EA1FF"), std::string::npos);
    offer("101");
    serve(zipPackage(skinConfig("00FF00")));
    runSkinRequest();
    ASSERT_EQ(finished_, 1);
    // The tint #203040 comes from navBarBackGroundColor2010 in skinConfig; the font 21.5 and the
    // colour 00FF00 come from the package.
    const std::string skinned = " barTint=#203040 titleFont=\"System 21.5\" titleColor=#00FF00";
    EXPECT_EQ(barLine(*before), "NavigationBar {{0, 0}, {375, 44}} title=\"Apps\"" + skinned);
    // A bar created after the skin was applied gets the same style.
    auto after = titled("Settings");
    EXPECT_EQ(barLine(*after), "NavigationBar {{0, 0}, {375, 44}} title=\"Settings\"" + skinned);
}

}  // namespace
