// The personal information: its rows from the settings store (missing,
// long and very long values), the mobile row that takes no touch and opens
// the phone binding, the inert photo row, the photo address of the file
// server, and the photo upload against a loopback server.

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/setting/mySettingVC/QZPersonInfoViewController.h"
#include "controllers/setting/mySettingVC/QZPersonalInfoCells.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"
#include "platform/ui/URLImageView.h"
#include "tests/session/SessionFixture.h"
#include "view/QZImageTool.h"

namespace {

using namespace session_test;
using requests_test::json;
namespace uit = test::uitest;

// The endpoint that receives the multipart photo upload.
constexpr const char* kUploadPath = "/tavrix/ryn/app/rest/uploadPortrait";

// Signs in and stores a name, mobile number, mail, department and job. The employee number is
// deliberately left unset.
class PersonInfoScreenTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
        auto& s = store();
        s.setUserRealName("Alice Smith");
        s.setUserPhoneNumber("13900001111");
        s.setEmail("alice@acme.example");
        s.setDepartment("Sales/North");
        s.setJob("Manager");
    }

    // Creates the screen by name inside a navigation controller set as the window's root, then
    // settles and lays out, so the cells exist with real frames.
    void open() {
        screen_ = std::dynamic_pointer_cast<QZPersonInfoViewController>(
            ui::ClassRegistry::shared().create("QZPersonInfoViewController"));
        ASSERT_TRUE(screen_);
        nav_ = std::make_shared<ui::NavigationController>(screen_);
        window_->setRootViewController(nav_);
        uit::settle();
        window_->layoutIfNeeded();
    }
    // Returns the row's cell laid out, or null when the cell is of another type.
    template <class Cell>
    std::shared_ptr<Cell> row(long index) {
        auto cell = std::dynamic_pointer_cast<Cell>(screen_->mainTableView()->cellForRowAtIndexPath({0, index}));
        if (cell) cell->layoutIfNeeded();
        return cell;
    }
    // When the row is not an info cell, the returned marker names the index, so a wrong cell type
    // fails with a readable mismatch.
    std::string value(long index) {
        auto cell = row<QZPersonalInfoCell>(index);
        return cell ? cell->secLabel()->text() : "<no info cell " + std::to_string(index) + ">";
    }

    std::shared_ptr<QZPersonInfoViewController> screen_;
    std::shared_ptr<ui::NavigationController> nav_;
};

TEST_F(PersonInfoScreenTest, RowsShowTheStoredProfile) {
    open();
    EXPECT_EQ(screen_->title(), "Personal information");
    auto table = screen_->mainTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 8);
    EXPECT_EQ(screen_->infoArray(), (std::vector<std::string>{"Photo", "Name", "User name", "Mobile", "E-mail",
                                                              "Department", "Job title", "Employee number"}));
    EXPECT_EQ(value(1), "Alice Smith");
    // The user name "alice" comes from signIn, since none of SetUp's setters store it.
    EXPECT_EQ(value(2), "alice");
    EXPECT_EQ(value(4), "alice@acme.example");
    EXPECT_EQ(value(5), "Sales/North");
    EXPECT_EQ(value(6), "Manager");
    // Row 7's value is empty because no employee number was ever stored.
    EXPECT_EQ(value(7), "") << "nothing stored: an empty value, the title still shown";
    EXPECT_EQ(row<QZPersonalInfoCell>(7)->mainLabel()->text(), "Employee number");
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}).height(), 44);

    auto avatar = row<QZPersonalInfoAvatarCell>(0);
    ASSERT_TRUE(avatar);
    EXPECT_TRUE(avatar->avatarImgView()->image());
    // The avatar is 32 by 32.
    EXPECT_EQ(avatar->avatarImgView()->frame().size, (ui::Size{32, 32}));

    auto phone = row<QZPersonalInfoTextFieldCell>(3);
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->infoTextField()->text(), "13900001111");
    EXPECT_FALSE(phone->infoTextField()->isUserInteractionEnabled()) << "the number cannot be edited";
    // The arrow on the mobile row is 8 by 15.
    EXPECT_EQ(phone->arrowImgView()->frame().size, (ui::Size{8, 15}));

    // Values are read when a row is drawn.
    store().setJob("Director");
    // After the store changes, a reload shows the new job, so values are not cached when the
    // screen opens.
    screen_->mainTableView()->reloadData();
    EXPECT_EQ(value(6), "Director");
}

TEST_F(PersonInfoScreenTest, LongValuesAreCutInTheMiddleAndTitlesKeepTheirWidth) {
    // A long mail address and a 10000-character job title.
    store().setEmail("a.very.long.address.of.somebody.with.a.long.name@subdivision.example.com");
    store().setJob(std::string(10000, 'j'));
    open();
    // Every text row; row 0 is the avatar and row 3 is the text-field row.
    for (long index : {1L, 2L, 4L, 5L, 6L, 7L}) {
        SCOPED_TRACE(index);
        auto cell = row<QZPersonalInfoCell>(index);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->secLabel()->lineBreakMode(), ui::LineBreakMode::TruncatingMiddle);
        // Allowing half a point, each title is at least as wide as its intrinsic width, and each
        // value ends within 15 points of the 375-point right edge.
        EXPECT_GE(cell->mainLabel()->frame().width() + 0.5, cell->mainLabel()->intrinsicContentSize().width);
        EXPECT_LE(cell->secLabel()->frame().maxX(), 375 - 15 + 0.5);
    }
    // The label still holds all 10000 characters; only the drawing is cut in the middle.
    EXPECT_EQ(value(6).size(), 10000u);
}

TEST_F(PersonInfoScreenTest, OnlyTheMobileRowActs) {
    open();
    auto table = screen_->mainTableView();
    // Every row except the mobile row, each followed by a clock step.
    for (long index : {0L, 1L, 2L, 4L, 5L, 6L, 7L}) {
        table->userSelectRowAtIndexPath({0, index});
        uit::advance(1);
    }
    // The stack still holds only the info screen.
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    EXPECT_FALSE(screen_->presentedViewController()) << "the photo row opens no picker";

    table->userSelectRowAtIndexPath({0, 3});
    uit::advance(1);
    auto binding = std::dynamic_pointer_cast<QZBindPhoneViewController>(nav_->topViewController());
    ASSERT_TRUE(binding);
    // The binding screen opens in its back-only mode, not marked as registered, with verify type
    // 2.
    EXPECT_TRUE(binding->onlyBack());
    EXPECT_FALSE(binding->isRegisted());
    EXPECT_EQ(binding->verifyType(), 2u);
}

TEST_F(PersonInfoScreenTest, PhotoAddressOfTheFileServer) {
    auto& s = store();
    s.setFileServerAddr("https://files.example/download");
    // With no portrait id stored, the address still ends in an empty fId.
    EXPECT_EQ(QZImageTool::profilePhotoURL(), "https://files.example/download?userId=u7&companyCode=ACME&fId=");
    s.setPortraitId("55 1");
    // The blank in "55 1" is dropped, which gives fId=551.
    EXPECT_EQ(QZImageTool::profilePhotoURL(), "https://files.example/download?userId=u7&companyCode=ACME&fId=551");
    auto cell = QZPersonalInfoAvatarCell::create();
    auto placeholder = QZImageTool::imageWithColor(ui::Color::black(), 4, 4);
    cell->loadProfilePhoto(placeholder);
    // The placeholder is shown at once, before the photo arrives.
    EXPECT_EQ(cell->avatarImgView()->image(), placeholder) << "the placeholder until the photo arrives";
}

// Code 10 stores the returned portrait id "777" and writes the photo file. Code 12 keeps the
// earlier id "1" and writes no file.
TEST_F(PersonInfoScreenTest, UploadSendsThePhotoAndKeepsTheAnswer) {
    open();
    const auto photo = QZImageTool::imageWithColor(ui::Color::rgb(200, 30, 30), 40, 40);
    const struct {
        const char* reply;
        bool stored;
        const char* hud;
    } cases[] = {
        {R"({"code":10,"portraitId":"777"})", true, "Photo uploaded"},
        {R"({"code":12,"msg":"too big"})", false, "Photo upload failed"},
    };
    int sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        // The portrait id, the photo file and the HUD list are reset each round, so what is
        // checked afterwards comes only from this reply.
        store().setPortraitId("1");
        std::filesystem::remove(QZImageTool::pathOfProfilePhoto());
        clearHuds();
        server_->on("POST", kUploadPath, json(c.reply));
        // Enters through the picker delegate with the edited image, just as a finished pick would.
        screen_->imagePickerControllerDidFinishPickingMediaWithInfo(
            *std::make_shared<sys::ImagePickerController>(), {{sys::kImagePickerControllerEditedImage, photo}});
        ++sent;
        // Waits until the latest HUD text is this case's message.
        ASSERT_TRUE(runUntil([&] { return !hudTexts().empty() && hudTexts().back() == c.hud; },
                             std::chrono::seconds(30)));
        EXPECT_EQ(store().portraitId(), std::optional<std::string>(c.stored ? "777" : "1"));
        EXPECT_EQ(std::filesystem::exists(QZImageTool::pathOfProfilePhoto()), c.stored);
    }
    const auto requests = server_->requests(kUploadPath);
    ASSERT_EQ(requests.size(), static_cast<std::size_t>(sent));
    const auto& first = requests.front();
    // The upload is a single multipart part named "file", and its filename is the real name
    // followed by "_profilePhoto.png".
    ASSERT_EQ(first.parts.size(), 1u);
    EXPECT_EQ(first.parts[0].name, "file");
    EXPECT_EQ(first.parts[0].filename, "Alice Smith_profilePhoto.png");
    EXPECT_EQ(first.parts[0].contentType, "application/png");
    EXPECT_EQ(first.parts[0].content.substr(0, 2), std::string("\xFF\xD8", 2)) << "JPEG bytes";
    EXPECT_FALSE(first.header("version")) << "a photo upload carries no version header";

    // A name that is no single file name part is hashed; no photo sends nothing.
    store().setUserRealName("../x");
    server_->on("POST", kUploadPath, json(R"({"code":10})"));
    screen_->uploadProfilePhoto(photo);
    // This is the third request in the test.
    ASSERT_TRUE(runUntil([&] { return server_->requests(kUploadPath).size() == 3; }, std::chrono::seconds(30)));
    const auto name = server_->requests(kUploadPath).back().parts.at(0).filename;
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name.find("_profilePhoto.png"), std::string::npos);
    // A null photo, and a pick whose info has no image, both send nothing: the count stays at 3
    // after two clock steps.
    screen_->uploadProfilePhoto(nullptr);
    screen_->imagePickerControllerDidFinishPickingMediaWithInfo(*std::make_shared<sys::ImagePickerController>(), {});
    uit::advance(2);
    EXPECT_EQ(server_->requests(kUploadPath).size(), 3u);
}

TEST_F(PersonInfoScreenTest, UploadFailureGoesBackToTheStoredPhoto) {
    open();
    // The server drops the connection without answering.
    test::ScriptedReply dropped;
    dropped.closeConnection = true;
    server_->on("POST", kUploadPath, dropped);
    screen_->imagePickerControllerDidFinishPickingMediaWithInfo(
        *std::make_shared<sys::ImagePickerController>(),
        {{sys::kImagePickerControllerOriginalImage, QZImageTool::imageWithColor(ui::Color::white(), 8, 8)}});
    ASSERT_TRUE(runUntil([&] { return !hudTexts().empty(); }, std::chrono::seconds(30)));
    // After the dropped connection, no photo file is written and the screen still holds a profile
    // photo.
    EXPECT_EQ(hudTexts().back(), "Cannot connect to the server");
    EXPECT_FALSE(std::filesystem::exists(QZImageTool::pathOfProfilePhoto()));
    EXPECT_TRUE(screen_->profilePhoto());
}

}  // namespace
