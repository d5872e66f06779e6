// The about pages: their texts, the build time read from the compiler's date
// and time, their layout, and the agreement page the plain one opens.

#include <gtest/gtest.h>

#include <fstream>

#include "controllers/login/QZAgreementViewController.h"
#include "controllers/setting/about/QZAboutViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextMeasure.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/uuid/QZGlobalValue.h"
#include "veycontrollers/setting/about/QZAboutVeyViewController.h"

namespace {

using namespace settingstest;
using Screen = QZAboutViewController;

// The tests here rely on SettingsTest's push() and navigation_.
class AboutScreenTest : public SettingsTest {};

// buildTimeFrom takes text in the form of the compiler's __DATE__ and __TIME__, where a day below
// ten is padded with a blank, and gives yyyyMMddHHmmss. For example, "Mar  6 2020" with "09:59:00"
// gives "20200306095900". It gives std::nullopt for a day the month lacks (Feb 29 is accepted only
// in a leap year), a month name that is not capitalised English, a two-digit year, a one-digit
// hour, hour 24, empty text or trailing text.
TEST(AboutBuildTime, ReadsTheCompilersDateAndTime) {
    const struct {
        const char* date;
        const char* time;
        std::optional<std::string> text;
    } cases[] = {
        {"Mar  6 2020", "09:59:00", "20200306095900"},
        {"Dec 31 1999", "23:59:59", "19991231235959"},
        {"Feb 29 2024", "00:00:00", "20240229000000"},
        {"Jan  1  2021", "12:00:01", "20210101120001"},  // repeated blanks count as one
        {"Feb 29 2023", "00:00:00", std::nullopt},
        {"Apr 31 2020", "10:00:00", std::nullopt},
        {"Mär  6 2020", "09:59:00", std::nullopt},
        {"mar  6 2020", "09:59:00", std::nullopt},
        {"03  6 2020", "09:59:00", std::nullopt},
        {"Mar  6 20", "09:59:00", std::nullopt},
        {"Mar  6 2020", "9:59:00", std::nullopt},
        {"Mar  6 2020", "24:00:00", std::nullopt},
        {"Mar  6 2020", "", std::nullopt},
        {"", "", std::nullopt},
        {"Mar  6 2020 extra", "09:59:00", std::nullopt},
    };
    // Each case's date and time are printed on failure.
    for (const auto& c : cases) EXPECT_EQ(Screen::buildTimeFrom(c.date, c.time), c.text) << c.date << " " << c.time;
}

TEST_F(AboutScreenTest, ShowsItsLinesExactlyAndOpensTheAgreement) {
    QZGlobalValue::sharedInstance().setAppVersion("3.4.1");
    QZGlobalValue::sharedInstance().setUuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    auto screen = push<Screen>("QZAboutViewController");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->title(), QZLocalizedString("QZMainSettingsViewController_about_us"));
    EXPECT_EQ(screen->companyInfoLabel()->text(), QZLocalizedString("QZAboutViewController_companyName"));
    // The version set above, with "_release" added.
    EXPECT_EQ(screen->rynInfoLabel()->text(), "RYN 3.4.1_release");
    // With no SDK version, the line ends in "-".
    EXPECT_EQ(screen->sandboxInfoLabel()->text(), "SandBox V" + veskit::QZSandboxSDK::sdkVersion().value_or("-"));
    EXPECT_EQ(screen->vrnLabel()->text(), "VRN 2.3.2");
    EXPECT_EQ(screen->vrnSDKLabel()->text(), "VRN SDK upn 1.0 gateway 2.0");
    EXPECT_EQ(screen->uuidLabel()->text(), "UUID 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    const std::string buildTime = screen->buildTimeLabel()->text();
    // "BuildTime " is ten characters and the time fourteen, 24 in all.
    ASSERT_EQ(buildTime.size(), std::string("BuildTime 20200306095900").size()) << buildTime;
    EXPECT_EQ(buildTime.rfind("BuildTime 20", 0), 0u) << buildTime;
    // substr(10) drops "BuildTime ", leaving exactly the screen's ipaBuildTime.
    EXPECT_EQ(buildTime.substr(10), screen->ipaBuildTime());

    // Layout: 376 points of content, 50 above the centre; the icon 65 square; the button 200 by 36.
    const auto content = screen->contentView()->frame();
    EXPECT_EQ(content.size.height, 376);
    EXPECT_EQ(content.midY(), screen->view()->bounds().midY() - 50);
    EXPECT_EQ(screen->appIconImgView()->frame().size, (ui::Size{65, 65}));
    EXPECT_TRUE(screen->appIconImgView()->image()) << "AppIcon60x60 is in the bundle";
    // The identifier line is inset 10 points on each side and runs from y 296 to 340.
    EXPECT_EQ(screen->uuidLabel()->frame(), (ui::Rect{10, 296, content.size.width - 20, 44}));
    EXPECT_EQ(screen->userLicenseButton()->frame().size, (ui::Size{200, 36}));
    // The button is 36 high and ends at 376, so it starts at 340, right under the identifier line.
    EXPECT_EQ(screen->userLicenseButton()->frame().maxY(), content.size.height);

    // Tapping the licence button pushes the agreement screen.
    ASSERT_TRUE(test::uitest::tap(screen->userLicenseButton()));
    test::uitest::settle();
    auto licence = std::dynamic_pointer_cast<QZAgreementViewController>(navigation_->topViewController());
    ASSERT_TRUE(licence);
    auto back = screen->navigationItem()->backBarButtonItem();
    ASSERT_TRUE(back);
    // Screens pushed from here show a back item with an empty title.
    EXPECT_EQ(back->title(), "");
    navigation_->popViewControllerAnimated(false);
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), screen);
    // Coming back leaves the labels as they were.
    EXPECT_EQ(screen->rynInfoLabel()->text(), "RYN 3.4.1_release");
}

TEST_F(AboutScreenTest, ALongDeviceIdentifierWrapsAtAnyCharacterIntoTwoLines) {
    // 120 characters, more than two lines can hold.
    QZGlobalValue::sharedInstance().setUuid(std::string(120, 'F'));
    auto screen = push<Screen>("QZAboutViewController");
    ASSERT_TRUE(screen);
    auto label = screen->uuidLabel();
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->lineBreakMode(), ui::LineBreakMode::CharWrapping);
    const double line = ui::TextMeasure::lineHeight(label->font());
    // A height of 1000 leaves only the two-line limit to stop the text.
    const auto fits = label->sizeThatFits({label->frame().size.width, 1000});
    EXPECT_NEAR(fits.height, 2 * line, 1) << "cut after the second line";
}

}  // namespace

// The alternative about page: the same build time, four lines under the icon named by the Info dictionary.
namespace {

using VeyScreen = QZAboutVeyViewController;

// Lets a test rewrite the bundle's Info dictionary to control which icon is chosen.
class AboutVeyScreenTest : public SettingsTest {
protected:
    // Rewrites the bundle's Info.plist with the given icon list ("" leaves the key out).
    void writeIconList(const std::string& files) {
        // The files text goes into the array unchanged, so callers pass whole <string> elements.
        std::ofstream(foundation::bundle::mainBundlePath() / "Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>CFBundleIdentifier</key><string>com.tavrix.lumenhall</string>"
            << (files.empty() ? std::string()
                              : "<key>CFBundleIcons</key><dict><key>CFBundlePrimaryIcon</key><dict>"
                                "<key>CFBundleIconFiles</key><array>" + files + "</array></dict></dict>")
            << "</dict></plist>\n";
        // Setting the same path again makes the bundle read the new file.
        foundation::bundle::setMainBundlePath(foundation::bundle::mainBundlePath());  // read it again
    }
};

TEST_F(AboutVeyScreenTest, ShowsFourLinesUnderTheIconAndHidesTheNoteAndTheButton) {
    QZGlobalValue::sharedInstance().setAppVersion("3.4.1");
    QZGlobalValue::sharedInstance().setUuid("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    auto screen = push<VeyScreen>("QZAboutVeyViewController");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->navigationItem()->title(), QZLocalizedString("QZMainSettingsViewController_about_us"));
    ASSERT_TRUE(screen->navigationItem()->backBarButtonItem());
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem()->title(),
              QZLocalizedString("QZGestureCodeViewController_back_button_title"));
    EXPECT_EQ(screen->rynInfoLabel()->text(), "RYN 3.4.1_release");
    EXPECT_EQ(screen->sandboxInfoLabel()->text(), "SandBox V" + veskit::QZSandboxSDK::sdkVersion().value_or("-"));
    const std::string buildTime = screen->buildTimeLabel()->text();
    ASSERT_EQ(buildTime.size(), std::string("BuildTime 20200306095900").size()) << buildTime;
    // After "BuildTime ", only digits follow.
    EXPECT_EQ(buildTime.find_first_not_of("0123456789", 10), std::string::npos) << buildTime;
    EXPECT_EQ(buildTime.substr(10), screen->ipaBuildTime());
    EXPECT_EQ(screen->udidLabel()->text(), "UUID 0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");
    EXPECT_EQ(screen->companyInfoLabel()->text(), QZLocalizedString("QZLoginViewController_note"));
    // The note and the licence button exist but are hidden.
    EXPECT_TRUE(screen->companyInfoLabel()->isHidden());
    EXPECT_TRUE(screen->userLicenseButton()->isHidden());
    // This screen creates no VRN labels.
    EXPECT_FALSE(screen->vrnLabel());
    EXPECT_FALSE(screen->vrnSDKLabel());

    // 234 points of content, 50 above the centre; the note exactly under the version line; the button 3 below.
    const auto content = screen->contentView()->frame();
    EXPECT_EQ(content.size.height, 234);
    EXPECT_EQ(content.size.width, screen->view()->bounds().size.width);
    EXPECT_EQ(content.midY(), screen->view()->bounds().midY() - 50);
    EXPECT_EQ(screen->appIconImgView()->frame().size, (ui::Size{60, 60}));
    EXPECT_TRUE(screen->appIconImgView()->image()) << "Info.plist names AppIcon60x60";
    EXPECT_EQ(screen->companyInfoLabel()->frame(), screen->rynInfoLabel()->frame());
    // Centred, 260 wide, starting at y 188; 188 plus 46 is 234, the content's bottom edge.
    EXPECT_EQ(screen->udidLabel()->frame(), (ui::Rect{(content.size.width - 260) / 2, 188, 260, 46}));
    // 237 is the content height 234 plus 3.
    EXPECT_EQ(screen->userLicenseButton()->frame().minY(), 237);
}

TEST_F(AboutVeyScreenTest, AMissingOrEmptyIconListLeavesTheIconEmptyInItsPlace) {
    // No key, an array holding only a comment, and an array with one empty string all give no
    // image, while the view keeps its 60 by 60 frame.
    for (const std::string& files : {std::string(), std::string("<!-- none -->"), std::string("<string></string>")}) {
        SCOPED_TRACE(files);
        writeIconList(files);
        auto screen = push<VeyScreen>("QZAboutVeyViewController");
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->appIconImgView()->image());
        EXPECT_EQ(screen->appIconImgView()->frame().size, (ui::Size{60, 60}));
    }
    // The last entry of the list is the one shown.
    writeIconList("<string>no-such-icon</string><string>AppIcon60x60</string>");
    // Only the second name is an icon in the bundle, so an image here means AppIcon60x60 was
    // picked over no-such-icon.
    EXPECT_TRUE(VeyScreen::primaryIcon(foundation::bundle::infoDictionary()));
}

TEST_F(AboutVeyScreenTest, ALongDeviceIdentifierWrapsAtAnyCharacterInsideItsLine) {
    // 10000 characters, far more than the frame holds.
    QZGlobalValue::sharedInstance().setUuid(std::string(10000, 'F'));
    auto screen = push<VeyScreen>("QZAboutVeyViewController");
    ASSERT_TRUE(screen);
    auto label = screen->udidLabel();
    // numberOfLines 0 puts no limit on lines, yet the frame stays 260 by 46, so the frame cuts the
    // text.
    EXPECT_EQ(label->numberOfLines(), 0);
    EXPECT_EQ(label->lineBreakMode(), ui::LineBreakMode::CharWrapping);
    EXPECT_EQ(label->frame().size, (ui::Size{260, 46}));
}

}  // namespace
