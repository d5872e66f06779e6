// Screenshot collection and upload: the order of the records, the parts and
// their file names, deletion after success, and the screenshot group left
// exactly once on every path.

#include <filesystem>
#include <fstream>

#include "common/DataManager/QZDataManager.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/services/ServicesFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/UiTestHelpers.h"
#include "platform/ui/Dump.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/appGroup/QZAppGroupUtil.h"
#include "utility/uploadScreenshotRequest/QZUploadScreenshot.h"
#include "utility/uuid/QZGlobalValue.h"

namespace {

namespace fs = std::filesystem;
using foundation::Value;
using services_test::json;

// Every upload posts here; each step checks the total request count on this path.
constexpr const char* kUpload = "/tavrix/ryn/device/rest/saveScreenShot";

// A solid 4x3 image encoded as PNG; colours only tell files apart.
std::string png(ui::Color color) {
    auto data = ui::pngData(*ui::Image::withColor(color, {4, 3}));
    return std::string(data.begin(), data.end());
}

// The same 4x3 image as JPEG at quality 0.9, so it is not a PNG and must be converted before
// sending.
std::string jpeg(ui::Color color) {
    auto data = ui::jpegData(*ui::Image::withColor(color, {4, 3}), 0.9);
    return std::string(data.begin(), data.end());
}

// A JPEG whose header names its size but whose image data is cut off before
// the scan: it passes a look at the header, yet does not decode.
std::string cutJpeg() {
    // Cut at the first start-of-scan marker; if no marker were found, substr would keep the whole
    // JPEG.
    const std::string whole = jpeg(ui::Color{0, 0, 1, 1});
    const auto scan = whole.find("\xFF\xDA");
    return whole.substr(0, scan);
}

// rfind from position 0 only matches at the very start, so this checks the PNG signature as a
// prefix.
bool isPng(const std::string& bytes) { return bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0; }

class UploadScreenshotTest : public services_test::ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        // UTC makes the dates in the uploaded file names fixed, e.g. 1600000000 gives 2020-09-13
        // 12:26:40.
        ASSERT_TRUE(foundation::setDeviceTimeZone("UTC"));
        auto& manager = QZDataManager::shareInstance();
        manager.groupQueueCommonInit();
        // The group is taken after the common init, so the test and the uploader use the same
        // group object.
        group_ = manager.screenGroup();
    }

    fs::path folder(const std::string& package) {
        // Screenshots for each package live under group/dir/<package>/screenfile in the app-group
        // container.
        return *QZAppGroupUtil().containerURL() / "group" / "dir" / package / "screenfile";
    }
    fs::path index(const std::string& package) { return folder(package) / "screenshot.info.plist"; }

    // Writes the image files and the engine's index for `package`.
    struct Shot {
        std::string file;
        Value isDelete;
        Value timestamp;
        Value displayName;
        std::string bytes;  // empty: no file
    };
    // Every shot gets an index entry, but a file only when it has bytes, so a missing-file entry
    // can be built; the display name key is left out for Value(), and the index is written
    // atomically.
    void leave(const std::string& package, const std::vector<Shot>& shots) {
        fs::create_directories(folder(package));
        Value content = Value::array();
        for (const auto& shot : shots) {
            if (!shot.bytes.empty()) std::ofstream(folder(package) / shot.file, std::ios::binary) << shot.bytes;
            Value entry = Value::dict({{"imagePath", (folder(package) / shot.file).string()},
                                       {"isDelete", shot.isDelete},
                                       {"timestamp", shot.timestamp}});
            if (!shot.displayName.isNothing()) entry.set("CFBundleDisplayName", shot.displayName);
            content.append(entry);
        }
        auto plist = Value::dict({{"content", content}}).toXmlPlist();
        ASSERT_TRUE(plist && foundation::files::writeFileAtomic(index(package), *plist));
    }

    // File names of the entries left in the index, in index order; empty when the index is gone or
    // does not parse.
    std::vector<std::string> indexPaths(const std::string& package) {
        std::vector<std::string> paths;
        auto bytes = foundation::files::readFile(index(package));
        if (!bytes) return paths;
        auto plist = Value::fromPlist(*bytes);
        if (const auto* content = plist ? (*plist)["content"].asArray() : nullptr)
            for (const auto& entry : *content) paths.push_back(fs::path(entry["imagePath"].stringValue()).filename());
        return paths;
    }

    // Runs one upload step inside the screenshot group and waits until the
    // group is empty; a second leave would be refused by the group and logged.
    void runStep(const std::vector<std::string>& packages, std::size_t expectedRequests) {
        // Each step logs to its own file, so lastLog_ holds only this step's messages.
        test::LogCapture log(root() / ("log" + std::to_string(++steps_)));
        bool ended = false;
        // The step enters the group before the upload starts; notify fires once the uploader has
        // left it, so a missing leave ends the wait with a failure.
        group_->enter();
        group_->notify(dispatch::Queue::main(), [&] { ended = true; });
        QZUploadScreenshot::sharedInstance().requestOfUploadScreenshotWith(packages);
        ASSERT_TRUE(runUntil([&] { return ended; }));
        // Background work and the main loop are drained so deletions and log lines are done before
        // the checks.
        EXPECT_TRUE(dispatch::waitForBackgroundWork());
        dispatch::mainloop::drain();
        EXPECT_EQ(server_->requests(kUpload).size(), expectedRequests);
        lastLog_ = log.text();
        EXPECT_EQ(lastLog_.find("without a matching enter"), std::string::npos) << "the group was left twice";
    }

    int steps_ = 0;
    std::string lastLog_;  // the log of the last step
    std::shared_ptr<dispatch::Group> group_;
};

TEST_F(UploadScreenshotTest, CollectsPerPackageFromTheLastEntryBack) {
    leave("com.a", {{"a_1.png", 0, "1600000000", "Mail", png(ui::Color{1, 0, 0, 1})},
                    {"a_2.png", 1, 1600000100, Value(), png(ui::Color{0, 1, 0, 1})},
                    {"missing.png", 0, "1", "Mail", ""},
                    {"odd.png", 5, "1", "Mail", png(ui::Color{0, 0, 1, 1})},
                    {"notimage.png", 0, "1", "Mail", "plain text"}});
    leave("com.b", {{"b.png", 0, "1600000200", "", png(ui::Color{1, 1, 1, 1})}});
    fs::create_directories(folder("com.noindex"));
    std::ofstream(folder("com.noindex") / "x.png") << png(ui::Color{1, 0, 0, 1});

    auto records = QZDatabaseOperation::sharedInstance().getTheSandBoxScreenshotPhotoesWith(
        {"com.missing", "com.a", "com.noindex", "com.b", "../escape"});
    ASSERT_EQ(records.size(), 3u);
    // Within a package records run from the last entry back; missing.png (no file), odd.png
    // (isDelete 5) and notimage.png (not an image) are skipped.
    EXPECT_EQ(records[0]["name"], Value("a_2.png"));
    // isDelete is flipped: entry 1 becomes "0" and 0 becomes "1"; a numeric timestamp becomes a
    // string.
    EXPECT_EQ(records[0]["isdelete"], Value("0"));
    EXPECT_EQ(records[0]["timestamp"], Value("1600000100"));
    // A missing display name gives an empty app name.
    EXPECT_EQ(records[0]["app_name"], Value(""));
    EXPECT_EQ(records[1]["name"], Value("a_1.png"));
    EXPECT_EQ(records[1]["isdelete"], Value("1"));
    EXPECT_EQ(records[1]["app_name"], Value("Mail"));
    EXPECT_EQ(records[1]["imageFile"], Value((folder("com.a") / "a_1.png").string()));
    EXPECT_EQ(records[1]["plistFile"], Value(index("com.a").string()));
    const auto* bytes = records[1]["image"].asData();
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), png(ui::Color{1, 0, 0, 1}));
    EXPECT_EQ(records[2]["name"], Value("b.png"));
}

TEST_F(UploadScreenshotTest, NothingCollectedSendsNothingAndEndsTheStep) {
    leave("com.a", {{"gone.png", 0, "1", "Mail", ""}});
    leave("com.c", {{"cut.jpg", 0, "1", "Mail", cutJpeg()}});
    // Nothing to send: no request, yet the step ends, so the group is left on this path too.
    runStep({"com.a", "com.none", "com.c"}, 0);
    // An image that was not sent is never deleted.
    EXPECT_TRUE(fs::exists(folder("com.c") / "cut.jpg"));
}

TEST_F(UploadScreenshotTest, SuccessSendsNamedPartsThenDeletesWhatWasSent) {
    server_->on("POST", kUpload, json(R"({"code":"10"})"));
    store().setClientUserName("alice");
    const std::string red = png(ui::Color{1, 0, 0, 1});
    // a_b_c.png has a 13-digit timestamp that gives the same second as 1600000000, and its
    // underscores are dropped from the part name; keep.png with isDelete 7 is not sent.
    leave("com.a", {{"a_b_c.png", 0, "1600000000123", "Mail", red},
                    {"keep.png", 7, "1600000000", "Mail", png(ui::Color{0, 1, 0, 1})},
                    {"two.png", 1, 1600000060, "Mail", png(ui::Color{0, 0, 1, 1})}});
    leave("com.b", {{"b.png", 0, "1600000000", "Notes", red}});

    runStep({"com.a", "com.b"}, 1);
    const auto sent = server_->requests(kUpload).front();
    ASSERT_EQ(sent.parts.size(), 3u);
    const auto* first = sent.part("image0");
    const auto* second = sent.part("image1");
    const auto* third = sent.part("image2");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->filename, "Mail&two.png_2020-09-13 12:27:40~0");
    EXPECT_EQ(second->filename, "Mail&abc.png_2020-09-13 12:26:40~1");
    EXPECT_EQ(third->filename, "Notes&b.png_2020-09-13 12:26:40~1");
    EXPECT_EQ(second->contentType, "application/png");
    EXPECT_EQ(second->content, red);  // a PNG goes as the engine left it
    EXPECT_FALSE(sent.header("version"));
    auto parameters = Value::fromJson(sent.queryValue("attrValArr").value_or(""));
    ASSERT_TRUE(parameters);
    EXPECT_EQ((*parameters)["Screen.OperateType"], Value("screenshot"));
    // The device name starts with the client user name followed by "_".
    EXPECT_EQ((*parameters)["Screen.DeviceName"].stringValue().rfind("alice_", 0), 0u);
    EXPECT_EQ((*parameters)["Screen.Securityid"], Value(QZGlobalValue::uuid()));
    EXPECT_EQ((*parameters)["ip"], Value("127.0.0.1"));

    // Sent images and their entries are gone; the entry that was not sent stays.
    EXPECT_FALSE(fs::exists(folder("com.a") / "a_b_c.png"));
    EXPECT_FALSE(fs::exists(folder("com.a") / "two.png"));
    EXPECT_TRUE(fs::exists(folder("com.a") / "keep.png"));
    EXPECT_EQ(indexPaths("com.a"), (std::vector<std::string>{"keep.png"}));
    // Once every entry of com.b was sent, its index file is removed too, not left empty.
    EXPECT_FALSE(fs::exists(index("com.b")));
    EXPECT_FALSE(fs::exists(folder("com.b") / "b.png"));
}

TEST_F(UploadScreenshotTest, JpegAndPngArriveAsPngAndOnlyWhatWasSentIsDeleted) {
    server_->on("POST", kUpload, json(R"({"code":"10"})"));
    const std::string green = jpeg(ui::Color{0, 1, 0, 1});
    ASSERT_FALSE(isPng(green));
    const std::string cut = cutJpeg();
    // The cut JPEG has no pixels to decode, so it cannot be sent.
    ASSERT_FALSE(ui::decodePng(foundation::Data(cut.begin(), cut.end())));  // no pixels to send
    leave("com.a", {{"shot.jpg", 0, "1600000000", "Mail", green},
                    {"shot.png", 0, "1600000000", "Mail", png(ui::Color{1, 0, 0, 1})},
                    {"cut.jpg", 0, "1600000000", "Mail", cut},
                    {"text.png", 0, "1600000000", "Mail", "plain text"}});

    runStep({"com.a"}, 1);
    const auto sent = server_->requests(kUpload).front();
    // Only the two readable images are sent; the cut JPEG and the text file are skipped.
    ASSERT_EQ(sent.parts.size(), 2u);
    // Records run from the last entry back: the PNG first, then the JPEG.
    const auto* fromPng = sent.part("image0");
    const auto* fromJpeg = sent.part("image1");
    ASSERT_TRUE(fromPng && fromJpeg);
    EXPECT_EQ(fromPng->filename, "Mail&shot.png_2020-09-13 12:26:40~1");
    EXPECT_EQ(fromJpeg->filename, "Mail&shot.jpg_2020-09-13 12:26:40~1");
    for (const auto* part : {fromPng, fromJpeg}) {
        EXPECT_TRUE(isPng(part->content)) << part->filename;
        EXPECT_EQ(part->contentType, "application/png");
    }
    // The JPEG's pixels, at its size.
    auto pixels = ui::decodePng(foundation::Data(fromJpeg->content.begin(), fromJpeg->content.end()));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width, 4);
    EXPECT_EQ(pixels->height, 3);
    // Pixels pack alpha, red and green from the high byte down: full alpha, red under 16 and green
    // over 240 show the green JPEG survived conversion within lossy tolerance.
    const auto centre = pixels->at(2, 1);
    EXPECT_EQ(centre >> 24, 0xFFu);
    EXPECT_LT((centre >> 16) & 0xFF, 16u);
    EXPECT_GT((centre >> 8) & 0xFF, 240u);

    // Both sent images and their entries are gone; what was not sent stays.
    EXPECT_FALSE(fs::exists(folder("com.a") / "shot.jpg"));
    EXPECT_FALSE(fs::exists(folder("com.a") / "shot.png"));
    EXPECT_TRUE(fs::exists(folder("com.a") / "cut.jpg"));
    EXPECT_TRUE(fs::exists(folder("com.a") / "text.png"));
    // The unsent entries stay in their original order.
    EXPECT_EQ(indexPaths("com.a"), (std::vector<std::string>{"cut.jpg", "text.png"}));
    // Each skipped file is named in the step's log.
    EXPECT_NE(lastLog_.find("cut.jpg skipped: the image does not read"), std::string::npos) << lastLog_;
    EXPECT_NE(lastLog_.find("text.png skipped: the image does not read"), std::string::npos) << lastLog_;
}

TEST_F(UploadScreenshotTest, FailureOrAnotherCodeKeepsTheScreenshots) {
    auto window = test::uitest::showInWindow(std::make_shared<ui::ViewController>());
    store().setClientUserName(std::nullopt);
    leave("com.a", {{"a.png", 0, "1600000000", "Mail", png(ui::Color{1, 0, 0, 1})}});
    // A 500, code 11 and a body without code each still send one request and keep the file and its
    // entry.
    for (auto reply : {json("broken", 500), json(R"({"code":"11"})"), json(R"({"nocode":1})")}) {
        server_->on("POST", kUpload, reply);
        const auto before = server_->requests(kUpload).size();
        runStep({"com.a"}, before + 1);
        EXPECT_TRUE(fs::exists(folder("com.a") / "a.png"));
        EXPECT_EQ(indexPaths("com.a"), (std::vector<std::string>{"a.png"}));
    }
    auto parameters = Value::fromJson(server_->requests(kUpload).back().queryValue("attrValArr").value_or(""));
    ASSERT_TRUE(parameters);
    // Without a user name the device name falls back to "iPhone_".
    EXPECT_EQ((*parameters)["Screen.DeviceName"], Value("iPhone_"));
    // The failed upload showed the connection error on the key window.
    const auto message = QZLocalizedString("QZRequest_server_connect_error");
    // The localized message must exist rather than echo its key, and must appear in the key
    // window's dump.
    EXPECT_NE(message, "QZRequest_server_connect_error");
    EXPECT_FALSE(message.empty());
    EXPECT_NE(ui::dump(window).find(message), std::string::npos);
}

}  // namespace
