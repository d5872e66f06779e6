// Font sizes, resources in embedded mode, the initials avatar, the profile
// photo and colour images.

#include <gtest/gtest.h>

#include "common/QZBundle.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "tests/support/LumenhallTest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZFont.h"
#include "view/QZImageTool.h"

namespace {

class ImageToolTest : public test::LumenhallTest {
protected:
    // Base setup runs first; the phone screen at scale 2 set here is why a 54 by 54 point avatar
    // is stored as a 108 by 108 pixel file in the tests below.
    void SetUp() override {
        test::LumenhallTest::SetUp();
        ui::Screen::main().usePhone();
        ui::Screen::main().setScale(2);
    }
    // The avatar and profile photo paths are built from this stored real name, so each test sets
    // it before asking for either.
    void setName(const std::string& name) { QZLocalPersistenceUtil::sharedInstance().setUserRealName(name); }
};

TEST_F(ImageToolTest, FontSizes) {
    EXPECT_EQ(QZFont::fontFour(), 14);
    EXPECT_EQ(QZFont::fontSix(), 16);
    EXPECT_EQ(QZFont::fontSizeCommon(), 16);
    EXPECT_EQ(QZFont::slideFontSize(), 14);
    // On the phone screen from SetUp the scaled size equals the plain size, 14.
    EXPECT_DOUBLE_EQ(QZFont::fontFourScale(), 14);
    // fontSixScale grows with screen width relative to 375: at 414 wide it gives 16 * 414 / 375,
    // about 17.66.
    ui::Screen::main().setSize({414, 896});
    EXPECT_DOUBLE_EQ(QZFont::fontSixScale(), 16 * 414 / 375.0);
}

TEST_F(ImageToolTest, EmbeddedModeLooksOnlyInTheResourceBundle) {
    ASSERT_TRUE(QZBundle::pathForPortalResource("Info", "plist"));
    ASSERT_TRUE(
        foundation::UserDefaults::standardUserDefaults().setObject(foundation::Value(true), QZBundle::kIsFrameworkKey));
    // Once the framework flag is stored in the user defaults, Info.plist is no longer found; only
    // files inside QZPortalRelevanceSDKResources.bundle are, and a name climbing out of it with
    // ../ is refused.
    EXPECT_FALSE(QZBundle::pathForPortalResource("Info", "plist"));
    auto inBundle = QZBundle::pathForPortalResource("RequestList", "plist");
    ASSERT_TRUE(inBundle);
    EXPECT_EQ(inBundle->parent_path().filename(), "QZPortalRelevanceSDKResources.bundle");
    EXPECT_FALSE(QZBundle::pathForPortalResource("../Info", "plist"));
}

TEST_F(ImageToolTest, InitialsAreTheCharactersOfTheLastTwoUnits) {
    // Each case pairs a name with its expected initials and the bold system font size initialsFont
    // should choose. The result is not always two characters: "李" stays one, and both "x👍" and
    // "Zoe👍" give the emoji alone.
    const struct {
        const char* name;
        const char* initials;
        double fontSize;
    } cases[] = {
        {"张三丰", "三丰", 20}, {"Alice", "ce", 25}, {"李", "李", 25}, {"王五", "王五", 20},
        {"ab", "ab", 25},       {"x👍", "👍", 20},   {"Zoe👍", "👍", 20},  {"陈1", "陈1", 20},
    };
    for (const auto& c : cases) {
        auto initials = QZInitialsAvatar::initialsOf(c.name);
        EXPECT_EQ(initials, c.initials) << c.name;
        EXPECT_EQ(QZImageTool::initialsFont(initials), ui::Font::boldSystemFont(c.fontSize)) << c.name;
    }
}

TEST_F(ImageToolTest, AvatarIsDrawnOnceAndKeptAsAFile) {
    setName("张三丰");
    auto path = QZImageTool::pathOfAvatar();
    EXPECT_EQ(path, foundation::sandbox::caches() / "张三丰avtar_208440.png");
    auto avatar = QZImageTool::avatar();
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->size(), (ui::Size{54, 54}));
    auto picture = ui::readPng(path);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 108);
    EXPECT_EQ(picture->height, 108);
    // Pixels are compared as 32-bit values with alpha in the top byte, as the ColourImages test
    // shows for rgb(10, 20, 30).
    const std::uint32_t blue = 0xFF018DEE;
    EXPECT_EQ(picture->at(2, 2), blue);
    EXPECT_EQ(picture->at(105, 105), blue);
    // White initials in the middle, nothing near the edges.
    int white = picture->countDifferent(0, 0, 108, 108, blue);
    EXPECT_GT(white, 200);
    // Rows 0 to 19 and 88 to 107 must be pure background, while the central square from 30 to 78
    // holds over 150 differing pixels.
    EXPECT_EQ(picture->countDifferent(0, 0, 108, 20, blue), 0);
    EXPECT_EQ(picture->countDifferent(0, 88, 108, 108, blue), 0);
    EXPECT_GT(picture->countDifferent(30, 30, 78, 78, blue), 150);

    // A later call reads the file, even when it has changed.
    auto marker = ui::drawImage({1, 1}, 1, [](ui::GraphicsContext& c) { c.fillRect({0, 0, 1, 1}, ui::Color::red()); });
    ASSERT_TRUE(foundation::files::writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(marker->data().data()), marker->data().size())));
    EXPECT_EQ(QZImageTool::avatar()->size(), (ui::Size{1, 1}));
}

// Width of the columns that hold anything but the background.
int inkWidth(const ui::Bitmap& b, std::uint32_t background) {
    // first starts past the last column and last before the first, so a bitmap with no ink gives
    // last < first and a width of 0; ink only in columns 10 and 12 gives 12 - 10 + 1 = 3.
    int first = b.width, last = -1;
    for (int x = 0; x < b.width; ++x)
        if (b.countDifferent(x, 0, x + 1, b.height, background) > 0) {
            first = std::min(first, x);
            last = x;
        }
    return last < first ? 0 : last - first + 1;
}

TEST_F(ImageToolTest, AvatarShowsTheInitialsAtTheirSize) {
    const std::uint32_t blue = 0xFF018DEE;
    const struct {
        const char* name;
        const char* initials;
        double size;
    } cases[] = {{"Alice", "ce", 25}, {"张三丰", "三丰", 20}};
    for (const auto& c : cases) {
        setName(c.name);
        // Called only so the file exists; the stored pixels are then compared with a
        // QZInitialsAvatar drawn by hand at scale 2 on the same background colour.
        QZImageTool::avatar();
        auto avatar = ui::readPng(QZImageTool::pathOfAvatar());
        ASSERT_TRUE(avatar);
        // The same picture as the initials drawn by hand at that size; another size differs in width.
        auto draw = [&](double size) {
            QZInitialsAvatar generator({0, 0, 54, 54}, c.initials);
            generator.setBackgroundColor(QZImageTool::avatarColor());
            generator.setInitialsFont(ui::Font::boldSystemFont(size));
            return *ui::decodePng(generator.image(2)->data());
        };
        EXPECT_EQ(avatar->pixels, draw(c.size).pixels) << c.name;
        // The other candidate size, 20 or 25; the ink width must differ from it and move in the
        // same direction as the font size.
        double other = c.size == 25 ? 20 : 25;
        EXPECT_NE(inkWidth(*avatar, blue), inkWidth(draw(other), blue)) << c.name;
        EXPECT_EQ(inkWidth(*avatar, blue) > inkWidth(draw(other), blue), c.size > other) << c.name;
    }
}

TEST_F(ImageToolTest, NamesThatAreNoFileNameAreHashed) {
    // Names holding separators or ".." must still give a file directly in the caches folder, and
    // the profile photo path must stay in the documents folder.
    for (const char* name : {"../../evil", "a/b", "..", "x\\y"}) {
        setName(name);
        auto path = QZImageTool::pathOfAvatar();
        EXPECT_EQ(path.parent_path(), foundation::sandbox::caches()) << name;
        EXPECT_EQ(path.filename().string().find('/'), std::string::npos);
        ASSERT_TRUE(QZImageTool::avatar()) << name;
        EXPECT_TRUE(foundation::files::exists(path));
        EXPECT_EQ(QZImageTool::pathOfProfilePhoto().parent_path(), foundation::sandbox::documents());
    }
}

TEST_F(ImageToolTest, ProfilePhotoReplacesTheAvatarOnceChosen) {
    setName("Alice");
    // With no photo chosen, profilePhoto() answers an image of the avatar's 54 by 54 size and
    // writes no photo file; setting nullptr writes none either.
    EXPECT_EQ(QZImageTool::profilePhoto()->size(), (ui::Size{54, 54}));
    EXPECT_FALSE(foundation::files::exists(QZImageTool::pathOfProfilePhoto()));
    QZImageTool::setProfilePhoto(nullptr);
    EXPECT_FALSE(foundation::files::exists(QZImageTool::pathOfProfilePhoto()));
    QZImageTool::setProfilePhoto(QZImageTool::imageWithColor(ui::Color::green(), 30, 20));
    // After a 30 by 20 green image is set, the photo file sits in the documents folder under a
    // name starting with the real name.
    EXPECT_EQ(QZImageTool::pathOfProfilePhoto(), foundation::sandbox::documents() / "Alice_2010.png");
    auto photo = QZImageTool::profilePhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), (ui::Size{30, 20}));
    ASSERT_GE(photo->data().size(), 2u);
    EXPECT_EQ(photo->data()[0], 0xFF);  // stored as JPEG
    EXPECT_EQ(photo->data()[1], 0xD8);
}

TEST_F(ImageToolTest, ColourImages) {
    // With no size given, imageWithColor makes a 1 by 1 image at scale 1; rgb(10, 20, 30) decodes
    // to 0xFF0A141E, opaque alpha then red, green and blue.
    auto one = QZImageTool::imageWithColor(ui::Color::rgb(10, 20, 30));
    EXPECT_EQ(one->size(), (ui::Size{1, 1}));
    EXPECT_EQ(one->scale(), 1);
    auto bitmap = ui::decodePng(one->data());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->at(0, 0), 0xFF0A141Eu);
    // Width comes before height, so 7, 3 decodes 7 pixels wide.
    auto wide = QZImageTool::imageWithColor(ui::Color::red(), 7, 3);
    EXPECT_EQ(ui::decodePng(wide->data())->width, 7);
}

}  // namespace
