// The language, about and share pages as a new user meets them on the program
// against the demo server (tools/demo-server/journeys/language.txt, as
// scripts/run runs it).
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "platform/system/QrCodeReader.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace fs = std::filesystem;

class LanguageJourneyTest : public test::LumenhallTest {};

std::vector<std::string> codesIn(const fs::path& png) {
    std::vector<std::string> texts;
    if (auto frame = sys::QrCodeReader::frameFromFile(png))
        for (const auto& symbol : sys::QrCodeReader::decode(*frame)) texts.push_back(symbol.text);
    return texts;
}

TEST_F(LanguageJourneyTest, ChineseOnTheLoginScreenAboutShareAndBackToEnglish) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/language.txt");
    ASSERT_EQ(status, 0) << output;
    // 简体中文 saved: half a second later the login screen speaks Chinese.
    auto at = test::outputAfter(output, "> tap 简体中文", 0);
    at = test::outputAfter(output, "image=ic_selected id=checkImgView", at);
    at = test::outputAfter(output, "> wait 1", at);
    at = test::outputAfter(output, "title=\"语言\" id=languageButton", at);
    at = test::outputAfter(output, "text=\"语言设置成功\"", at);
    // The about page and its licence.
    at = test::outputAfter(output, "> tap #versionLabel x5", at);
    at = test::outputAfter(output, "text=\"Lumenhall 企业移动管理\" id=companyInfoLabel", at);
    at = test::outputAfter(output, "text=\"VRN SDK upn 1.0 gateway 2.0\" id=vrnSDKLabel", at);
    at = test::outputAfter(output, "text=\"BuildTime 20", at);
    at = test::outputAfter(output, "> tap #userLicenseButton", at);
    at = test::outputAfter(output, "/#/license\" title=\"软件许可协议\"", at);
    // Signed in: the download QR code saved and offered.
    at = test::outputAfter(output, "> tap #qrCodeRow", at);
    at = test::outputAfter(output, "id=qrcodeImgView", at);
    at = test::outputAfter(output, "> tap #saveButton", at);
    at = test::outputAfter(output, "text=\"保存成功\"", at);
    at = test::outputAfter(output, "> tap #shareButton", at);
    at = test::outputAfter(output, "text=\"qrcode.png\"", at);
    at = test::outputAfter(output, "> tap Cancel", at);
    // English from the alternative screen: back on the home screen.
    at = test::outputAfter(output, "> screen QZSetLanguageSwitchVeyViewController", at);
    at = test::outputAfter(output, "text=\"跟随系统\"", at);
    at = test::outputAfter(output, "> tap #saveButton", at);
    at = test::outputAfter(output, "text=\"Workspace\"", at);
    at = test::outputAfter(output, "text=\"Language changed\"", at);
    at = test::outputAfter(output, "> status", at);
    test::outputAfter(output, "application status 4", at);

    // The code carries the portal's download page, in the caches folder and in the album.
    std::smatch licence;
    ASSERT_TRUE(std::regex_search(output, licence, std::regex("url=\"(https://[^\"]+)/#/license\""))) << output;
    const std::vector<std::string> expected{licence[1].str() + "/#/download"};
    EXPECT_EQ(codesIn(home / "Library" / "Caches" / "qrcode.png"), expected);
    EXPECT_EQ(codesIn(home / "PhotoAlbum" / "IMG_0001.png"), expected);
    EXPECT_TRUE(fs::exists(home / "pictures")) << output;
}

}  // namespace
