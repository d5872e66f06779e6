// The share page of the download QR code: the code of the portal's download
// address in "qrcode.png" and in the album (read back by zbar), its size,
// the file written on every load and never left over from an earlier
// address, the save messages and the options menu of the file.

#include <gtest/gtest.h>

#include <fstream>

#include "controllers/setting/shareQrcode/QZShareQrCodeViewController.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Files.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrCodeReader.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/projectInfo/QZProjectInfo.h"

namespace {

using namespace settingstest;
using Screen = QZShareQrCodeViewController;

class ShareQrCodeScreenTest : public SettingsTest {
protected:
    // Sets the portal address and pushes a new screen. Each open loads the screen again, and each
    // load writes the file again.
    std::shared_ptr<Screen> open(const std::string& portal) {
        QZProjectInfo::sharedInstance().setDefaultAppServerURL(portal);
        screen_ = push<Screen>("QZShareQrCodeViewController");
        return screen_;
    }
    // This is the path the screen reports as cachePath.
    fs::path file() const { return foundation::sandbox::caches() / "qrcode.png"; }
    // What zbar reads in a PNG file: the texts of its codes.
    static std::vector<std::string> decode(const fs::path& png) {
        std::vector<std::string> texts;
        auto frame = sys::QrCodeReader::frameFromFile(png);
        if (!frame) return texts;
        for (const auto& symbol : sys::QrCodeReader::decode(*frame)) texts.push_back(symbol.text);
        return texts;
    }
    void tapAndSettle(const std::string& id) {
        ASSERT_TRUE(test::uitest::tap(test::uitest::findById(id))) << id;
        test::uitest::settle();
    }
    // The album's answer arrives from a background write.
    bool waitForMessage(const std::string& text) {
        return runUntil([&] {
            // Settling on each poll lets the posted message reach the view hierarchy before it is
            // searched for.
            test::uitest::settle();
            return test::uitest::findByText(text) != nullptr;
        });
    }

    std::shared_ptr<Screen> screen_;
};

// The address is the portal followed by "/#/download", appended as it stands. A trailing slash
// gives two slashes, and the non-ASCII host and the space are kept unescaped.
TEST_F(ShareQrCodeScreenTest, TheFileCarriesTheDownloadAddressExactly) {
    const struct {
        const char* portal;
        const char* address;
    } cases[] = {
        {"https://portal.example.com:9070", "https://portal.example.com:9070/#/download"},
        {"https://portal.example.com/", "https://portal.example.com//#/download"},
        {"https://门户.example.cn/a b", "https://门户.example.cn/a b/#/download"},
    };
    for (const auto& c : cases) {
        open(c.portal);
        ASSERT_TRUE(screen_->wroteFile()) << c.portal;
        EXPECT_EQ(screen_->cachePath(), file().string());
        EXPECT_EQ(decode(file()), std::vector<std::string>{c.address}) << c.portal;
        auto image = ui::Image::fromFile(file());
        ASSERT_TRUE(image);
        // The file, the image in memory and the view all measure 160 by 160, and the view's centre
        // sits 60 points above the middle of the screen.
        EXPECT_EQ(image->size(), (ui::Size{160, 160}));
        EXPECT_EQ(screen_->qrcodeImage()->size(), (ui::Size{160, 160}));
        EXPECT_EQ(screen_->qrcodeImgView()->image(), screen_->qrcodeImage());
        EXPECT_EQ(screen_->qrcodeImgView()->frame().size, (ui::Size{160, 160}));
        EXPECT_EQ(screen_->qrcodeImgView()->frame().midY(), screen_->view()->bounds().midY() - 60);
    }
}

// The first save adds one album file whose code reads as the address. A plain file is then put
// where the album's folder goes, so the second save shows the failure message and the album still
// holds one file.
TEST_F(ShareQrCodeScreenTest, SavePutsTheCodeIntoTheAlbumOrSaysItFailed) {
    open("https://portal.example.com:9070");
    tapAndSettle("saveButton");
    ASSERT_TRUE(waitForMessage("保存成功"));
    const auto& saved = sys::PhotoAlbum::shared().savedFiles();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(decode(saved.front()), std::vector<std::string>{"https://portal.example.com:9070/#/download"});

    // The album's folder cannot be made: the failure message, no new file.
    advance(std::chrono::seconds(2));
    fs::remove_all(sys::PhotoAlbum::folder());
    std::ofstream(sys::PhotoAlbum::folder()) << "not a folder";
    tapAndSettle("saveButton");
    ASSERT_TRUE(waitForMessage("保存失败"));
    EXPECT_EQ(sys::PhotoAlbum::shared().savedFiles().size(), 1u);
}

TEST_F(ShareQrCodeScreenTest, ShareOffersTheFileInACancellableMenu) {
    open("https://portal.example.com:9070");
    tapAndSettle("shareButton");
    // The share button hands the cache file to this controller.
    auto controller = screen_->docmentController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->URL(), "file://" + file().string());
    auto menu = controller->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->alertTitle(), "qrcode.png");
    EXPECT_EQ(controller->menusPresented(), 1);
    ASSERT_TRUE(test::uitest::tapText("Cancel"));
    test::uitest::settle();
    advance(std::chrono::seconds(1));
    // Cancel closes the menu, and a second tap presents it again on the same controller, so the
    // count reaches 2.
    EXPECT_FALSE(controller->menu());
    tapAndSettle("shareButton");
    EXPECT_EQ(controller->menusPresented(), 2);
}

TEST_F(ShareQrCodeScreenTest, EachLoadRewritesTheFileAndNeverOffersAnOlderOne) {
    open("https://a.example.com");
    EXPECT_EQ(decode(file()), std::vector<std::string>{"https://a.example.com/#/download"});
    open("https://b.example.com");
    EXPECT_EQ(decode(file()), std::vector<std::string>{"https://b.example.com/#/download"});

    // The write fails: the earlier code is gone and share says so.
    foundation::files::testing::failNext(foundation::files::FileOp::Rename,
                                         foundation::files::testing::fileNameEndsWith("qrcode.png"));
    open("https://c.example.com");
    EXPECT_FALSE(screen_->wroteFile());
    EXPECT_FALSE(fs::exists(file()));
    tapAndSettle("shareButton");
    EXPECT_FALSE(screen_->docmentController()->menu());
    EXPECT_TRUE(test::uitest::findByText("保存失败"));
}

TEST_F(ShareQrCodeScreenTest, AnAddressTooLongForACodeMakesNoCodeAndNoFile) {
    open("https://a.example.com");
    ASSERT_TRUE(fs::exists(file()));
    // A host of 5 × 1024 = 5120 characters is too long for a code. There is no image, the view is
    // emptied and the earlier file is removed, so both share and save report failure and the album
    // stays empty.
    open("https://" + std::string(5 * 1024, 'x') + ".example.com");
    EXPECT_FALSE(screen_->qrcodeImage());
    EXPECT_FALSE(screen_->qrcodeImgView()->image());
    EXPECT_FALSE(fs::exists(file()));
    tapAndSettle("shareButton");
    EXPECT_TRUE(test::uitest::findByText("保存失败"));
    advance(std::chrono::seconds(2));
    tapAndSettle("saveButton");
    EXPECT_TRUE(waitForMessage("保存失败"));
    EXPECT_TRUE(sys::PhotoAlbum::shared().savedFiles().empty());
}

}  // namespace
