// The my-settings screens, plain and alternative: the list's rows and
// geometry, which screens each set opens, the phone and e-mail checks, the
// entry fields' restrictions and the alert, the text screens' bar, and the
// head-image request against a loopback server.

#include <gtest/gtest.h>

#include "controllers/setting/mySettingVC/QZMySettingTableViewCell.h"
#include "controllers/setting/mySettingVC/QZMySettingViewController.h"
#include "controllers/setting/mySettingVC/QZPhoneSettingViewController.h"
#include "controllers/setting/mySettingVC/QZUSerReflectViewController.h"
#include "controllers/setting/mySettingVC/getHeadImageFromAlbum/QZGetHeadImageViewController.h"
#include "platform/foundation/Files.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrImage.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "tests/session/SessionFixture.h"
#include "tests/settings/SettingsFixture.h"
#include "tests/support/LogCapture.h"
#include "veycontrollers/setting/mySettingVC/QZMySettingVeyClasses.h"

namespace {

using foundation::Value;

// Fixture on the settings test base. One helper writes a picture that the album picker can take.
// The other names the registered class of the top controller, so a test can tell which screen a
// row pushed by its registered name rather than by a C++ type.
class MySettingScreensTest : public settingstest::SettingsTest {
protected:
    // A picture file the album's picker can take.
    std::filesystem::path picture() {
        // The picture is written under the fixture's root directory.
        const auto file = root() / "avatar.png";
        // A 40 by 30 frame of uniform grey 128, one byte per pixel, so 40 * 30 = 1200 bytes. The
        // head-image screen later reports this same 40 by 30 size.
        sys::GrayFrame grey{40, 30, std::vector<std::uint8_t>(40 * 30, 128)};
        auto png = sys::QrImage::png(grey);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(png);
        // The PNG bytes are copied into a string for the atomic write.
        EXPECT_TRUE(foundation::files::writeFileAtomic(file, std::string(png->begin(), png->end())));
        return file;
    }
    // Returns an empty string when nothing is on the stack. Comparing names such as
    // "QZPhoneSettingViewController" separates plain screens from their Vey counterparts even
    // where one type derives from the other.
    std::string topClass() const {
        auto top = navigation_->topViewController();
        if (!top) return {};
        // typeid on the dereferenced object gives its dynamic type, which is the key the registry
        // looks up.
        const ui::ViewController& shown = *top;
        return ui::ClassRegistry::shared().nameOf(typeid(shown));
    }
};

// Walks the plain list: five rows with fixed heights, the cells' frames and texts, the demo values
// passing the entry screens' own checks, an out-of-range row and the inert spacer.
TEST_F(MySettingScreensTest, ListRowsHeightsInsetsAndValues) {
    auto list = push<QZMySettingViewController>("QZMySettingViewController");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->title(), "我的设置");
    auto table = list->tableViewMS();
    EXPECT_FALSE(table->isScrollEnabled());
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    // Avatar 100, signature 44, spacer 10, phone 44, mail 44.
    const double heights[] = {100, 44, 10, 44, 44};
    for (long row = 0; row < 5; ++row) EXPECT_EQ(table->rectForRowAtIndexPath({0, row}).height(), heights[row]) << row;
    // The five rows add up to 100 + 44 * 3 + 10 = 242; the half-point footer brings the section to
    // 242.5.
    EXPECT_EQ(table->rectForSection(0).height(), 100 + 44 * 3 + 10 + 0.5) << "the footer is half a point";

    auto cellAt = [&](long row) {
        return std::dynamic_pointer_cast<QZMySettingTableViewCell>(table->cellForRowAtIndexPath({0, row}));
    };
    auto avatar = cellAt(0);
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->viewHead()->labelHead()->text(), "头像设置");
    // The avatar image is 60 by 60 and sits 100 points in from the right of the 375-point width,
    // so x is 275.
    EXPECT_EQ(avatar->viewHead()->imageViewBack()->frame(), ui::Rect(375 - 100, 20, 60, 60));
    // A radius of half the 60-point side makes the image round.
    EXPECT_EQ(avatar->viewHead()->imageViewBack()->layer()->cornerRadius(), 30);
    EXPECT_EQ(avatar->viewHead()->labelName()->text(), qzmysetting::kDemoUserName);
    EXPECT_EQ(avatar->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    auto phone = cellAt(3);
    EXPECT_EQ(phone->viewPhoneAndMail()->labelTip()->text(), "手机");
    // The content label starts at x 110 and leaves 150 points free on the row, so its width is 375
    // - 150 = 225.
    EXPECT_EQ(phone->viewPhoneAndMail()->labelContent()->frame(), ui::Rect(110, 10, 375 - 150, 24));
    EXPECT_TRUE(phone->viewPhoneAndMail()->imageView()->image()) << "the phone mark is in the bundle";
    // The phone row's separator is inset 45 points; the mail row, the last one, has no inset.
    EXPECT_EQ(phone->separatorInset().left, 45);
    EXPECT_EQ(cellAt(4)->separatorInset().left, 0);
    EXPECT_EQ(cellAt(4)->viewPhoneAndMail()->labelContent()->text(), qzmysetting::kDemoMailAddress);
    // The demo phone number and mail shown in the list pass the same static checks that the entry
    // screens use on save.
    EXPECT_TRUE(QZPhoneSettingViewController::valiMobile(qzmysetting::kDemoPhoneNumber));
    EXPECT_TRUE(QZMailSettingVCViewController::validateEmail(qzmysetting::kDemoMailAddress));
    EXPECT_EQ(cellAt(2)->accessoryType(), ui::TableViewCellAccessoryType::None);

    // A row outside the list answers 44 and fills nothing.
    auto fresh = QZMySettingTableViewCell::create("identifier");
    // cellConfig returns the row height. Row 7 lies past the five rows, so it gets the default 44
    // and the cell's subviews stay unfilled, with empty text and frames.
    EXPECT_EQ(fresh->cellConfig({}, {0, 7}), 44);
    EXPECT_EQ(fresh->viewHead()->labelHead()->text(), "");
    EXPECT_EQ(fresh->viewPhoneAndMail()->labelTip()->frame(), ui::Rect());

    // The spacer does nothing.
    table->userSelectRowAtIndexPath({0, 2});
    // settle lets any pending transition finish before the top of the stack is read.
    test::uitest::settle();
    EXPECT_EQ(navigation_->topViewController(), list);
}

// Runs the same selections on the plain list and on the Vey list. Each list must push only the
// screens of its own set, and its cells must be of its own cell type.
TEST_F(MySettingScreensTest, EachListOpensOnlyTheScreensOfItsOwnSet) {
    struct Case {
        const char* list;
        const char* signature;
        const char* phone;
        const char* mail;
        const char* headImage;
    };
    const Case cases[] = {
        {"QZMySettingViewController", "QZPersonalSignatureViewController", "QZPhoneSettingViewController",
         "QZMailSettingVCViewController", "QZGetHeadImageViewController"},
        {"QZMySettingVeyViewController", "QZPersonalSignatureVeyViewController", "QZPhoneSettingVeyViewController",
         "QZMailSettingVCVeyViewController", "QZGetHeadImageVeyViewController"},
    };
    // One picture serves both cases.
    const auto file = picture();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        auto list = push<QZMySettingViewController>(c.list);
        ASSERT_TRUE(list);
        // The Vey list is recognised by its name. Only its cells may be the Vey cell type.
        const bool vey = std::string(c.list).find("Vey") != std::string::npos;
        auto cell = list->tableViewMS()->cellForRowAtIndexPath({0, 0});
        EXPECT_EQ(dynamic_cast<QZMySettingVeyTableViewCell*>(cell.get()) != nullptr, vey);

        // Rows 1, 3 and 4 open the signature, phone and mail screens. Row 0 is tested on its own
        // because it goes through the album picker first.
        const std::pair<long, const char*> rows[] = {{1, c.signature}, {3, c.phone}, {4, c.mail}};
        for (const auto& [row, name] : rows) {
            list->tableViewMS()->userSelectRowAtIndexPath({0, row});
            EXPECT_EQ(topClass(), name);
            // An unanimated pop followed by settle puts the list back on top before the next row
            // is selected.
            navigation_->popViewControllerAnimated(false);
            test::uitest::settle();
        }
        // The navigation bar, hidden by the signature screen as it went, shows again.
        EXPECT_FALSE(navigation_->isNavigationBarHidden());

        // The avatar: the album's picker, and a pick pushes the head-image screen with the picture.
        list->tableViewMS()->userSelectRowAtIndexPath({0, 0});
        test::uitest::settle();
        ASSERT_TRUE(sys::PhotoAlbum::shared().isPickerShowing());
        // A path with no file is refused and the picker stays up, so the real pick that follows
        // still has a picker to act on.
        EXPECT_FALSE(sys::PhotoAlbum::shared().pick(root() / "nothing.png")) << "no picture: the picker stays";
        ASSERT_TRUE(sys::PhotoAlbum::shared().isPickerShowing());
        ASSERT_TRUE(sys::PhotoAlbum::shared().pick(file));
        // Moving the manual clock by one lets the picker's dismissal and the push complete before
        // the top is checked.
        test::uitest::advance(1);
        EXPECT_EQ(topClass(), c.headImage);
        auto head = std::dynamic_pointer_cast<QZGetHeadImageViewController>(navigation_->topViewController());
        ASSERT_TRUE(head);
        ASSERT_TRUE(head->imagePhoto());
        // The 40 by 30 frame from picture() arrives at its own size.
        EXPECT_EQ(head->imagePhoto()->size(), (ui::Size{40, 30})) << "the picture as taken";
        EXPECT_EQ(head->photoView()->image(), head->imagePhoto());
        // By the time the head-image screen is on top, the picker is no longer presented over the
        // list.
        EXPECT_FALSE(list->presentedViewController());

        // A cancelled picker closes; nothing is pushed.
        navigation_->popViewControllerAnimated(false);
        test::uitest::settle();
        list->tableViewMS()->userSelectRowAtIndexPath({0, 0});
        test::uitest::settle();
        // Cancelling the album closes the picker, and the list stays on top.
        sys::PhotoAlbum::shared().cancel();
        test::uitest::advance(1);
        EXPECT_EQ(navigation_->topViewController(), list);
        EXPECT_FALSE(list->presentedViewController());
    }
}

// The accepted numbers cover several prefixes, including "1705" and "1709", and a number split by
// blanks. The rejected ones include prefixes "199", "1700" and "123", lengths of 10 and 12 digits,
// an empty string and a trailing letter.
TEST_F(MySettingScreensTest, PhoneNumbersAsATable) {
    const std::pair<const char*, bool> cases[] = {
        {"13400000000", true},  {"14712345678", true},  {"17051234567", true},  {"15212345678", true},
        {"18812345678", true},  {"13012345678", true},  {"14512345678", true},  {"17091234567", true},
        {"15612345678", true},  {"13312345678", true},  {"18912345678", true},  {"17712345678", true},
        {"138 0013 8000", true}, {"19912345678", false}, {"17001234567", false}, {"12345678901", false},
        {"1381234567", false},  {"138123456789", false}, {"", false},           {"1381234567a", false},
    };
    for (const auto& [number, accepted] : cases)
        EXPECT_EQ(QZPhoneSettingViewController::valiMobile(number), accepted) << number;
}

// The last part after the final dot must be 2 to 4 letters: "cn" and "info" pass, while "c",
// "abcde" and "c1" fail. An address with no "@", an empty local part, or a leading or trailing
// blank also fails.
TEST_F(MySettingScreensTest, MailAddressesAsATable) {
    const std::pair<const char*, bool> cases[] = {
        {"a@b.cn", true},       {"lin.demo@dorlo.com", true}, {"x_y%z+1@mail.co.info", true},
        {"a@b.c", false},       {"a@b.abcde", false},         {"a@b.c1", false},
        {"ab.com", false},      {"@b.com", false},            {" a@b.com", false},
        {"a@b.com ", false},    {"", false},
    };
    for (const auto& [address, accepted] : cases)
        EXPECT_EQ(QZMailSettingVCViewController::validateEmail(address), accepted) << address;
}

// The phone screen and the Vey mail screen are both driven through QZEntrySettingViewController.
// Each case gives the title, what a typed paste keeps, the keyboard type, and a bad value and a
// good value for the save check.
TEST_F(MySettingScreensTest, EntryFieldsFilterAsTypedAndSaveChecks) {
    struct Case {
        const char* screen;
        const char* title;
        const char* pasted;
        const char* kept;
        bool numberPad;
        const char* bad;
        const char* good;
        const char* alert;
    };
    // The phone field keeps only the digits of "1a 2", which gives "12". The mail field drops "林"
    // but keeps "é" and "〇". The bad phone value has 10 digits, and the bad mail value has no dot
    // after the "@".
    const Case cases[] = {
        {"QZPhoneSettingViewController", "手机号", "1a 2", "12", true, "1990013800", "13800138000",
         "请您输入11位手机号码"},
        {"QZMailSettingVCVeyViewController", "邮箱", "lin林é〇@x.cn", "liné〇@x.cn", false, "lin@dorlo",
         "lin@dorlo.com", "请您输入正确的邮箱号码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        auto screen = push<QZEntrySettingViewController>(c.screen);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->title(), c.title);
        auto row = screen->entryView();
        EXPECT_EQ(row->frame(), ui::Rect(0, 15, 375, 50));
        // Layout is forced so the clear button has its frame before it is read.
        window_->layoutIfNeeded();
        // The clear button is 30 points square and starts 45 points from the right edge, at x 330.
        EXPECT_EQ(row->btnPS()->frame(), ui::Rect(375 - 45, 10, 30, 30));
        auto field = row->textFieldPS();
        EXPECT_EQ(field->keyboardType() == ui::KeyboardType::NumberPad, c.numberPad);
        // The field must be first responder for insertText to reach it.
        ASSERT_TRUE(field->becomeFirstResponder());
        field->insertText(c.pasted);
        EXPECT_EQ(field->text(), c.kept);

        // The clear button acts on touch down.
        row->btnPS()->sendActionsForControlEvents(ui::ControlEventTouchDown);
        EXPECT_EQ(field->text(), "");

        auto save = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(save);
        EXPECT_EQ(save->title(), "保存");
        field->setText(c.bad);
        // Saving a bad value presents an alert that has only a title and a single confirm action,
        // tinted RGB 78, 161, 255.
        save->trigger();
        test::uitest::settle();
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->alertTitle(), std::optional<std::string>(c.alert));
        EXPECT_FALSE(alert->message());
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0]->title(), "确定");
        EXPECT_EQ(alert->actions()[0]->titleTextColor(), std::optional<ui::Color>(ui::Color::rgb(78, 161, 255)));
        // The alert leaves only after the clock moves. The text is left as it was so it can be
        // corrected.
        alert->tapAction(alert->actions()[0]);
        test::uitest::advance(1);
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(field->text(), c.bad) << "the entry stays";

        field->setText(c.good);
        save->trigger();
        test::uitest::settle();
        EXPECT_FALSE(screen->presentedViewController());
        EXPECT_EQ(navigation_->topViewController(), screen) << "saving never closes the screen";

        // A 10,000-character paste is filtered, not a crash.
        field->setText("");
        // All 10000 characters are the ASCII digit '7', which both filters accept. Their count
        // shows that no length cap is applied as text is typed.
        field->insertText(std::string(10000, '7'));
        EXPECT_EQ(field->text().size(), 10000u);
    }
}

// The Vey signature screen and the feedback screen are both handled through
// QZUSerReflectViewController. Saving leaves both the text and the screen in place, and popping
// back leaves the navigation bar hidden.
TEST_F(MySettingScreensTest, TextScreensSaveNothingAndHideTheBarAsTheyGo) {
    const std::pair<const char*, const char*> cases[] = {
        {"QZPersonalSignatureVeyViewController", "开开心心上班去，平平安安回家来。"},
        {"QZUSerReflectViewController", "请输入您的反馈信息....."},
    };
    for (const auto& [name, placeholder] : cases) {
        SCOPED_TRACE(name);
        auto screen = push<QZUSerReflectViewController>(name);
        ASSERT_TRUE(screen);
        auto text = screen->reflectView()->textViewUR();
        EXPECT_EQ(text->placeholder(), placeholder);
        EXPECT_EQ(screen->reflectView()->frame(), ui::Rect(0, 15, 375, 80));
        EXPECT_FALSE(navigation_->isNavigationBarHidden());
        // A 5000-character text survives the save button untouched, so saving applies no length
        // limit.
        text->setText(std::string(5000, 'x'));
        screen->navigationItem()->rightBarButtonItem()->trigger();
        EXPECT_EQ(text->text().size(), 5000u);
        EXPECT_EQ(navigation_->topViewController(), screen);
        navigation_->popViewControllerAnimated(false);
        test::uitest::settle();
        // The bar was visible while the screen was shown and is hidden once it has been popped.
        EXPECT_TRUE(navigation_->isNavigationBarHidden());
    }
}

// ---- the head-image request

class HeadImageRequestTest : public session_test::SessionFixture {
protected:
    // The path that the head-image screen posts to on the loopback server.
    static constexpr const char* kPath = "/setting/resource";
    void SetUp() override {
        SessionFixture::SetUp();
        // The log capture starts after the base setup, so the request's success and failure lines
        // land in it.
        log_ = std::make_unique<test::LogCapture>(root() / "logs");
        // Registers the screen classes so that they can be created by name.
        ioc::registerClasses();
    }
    void TearDown() override {
        // The capture is dropped before the base fixture tears down.
        log_.reset();
        SessionFixture::TearDown();
    }
    // Shows the screen and waits for the request's answer.
    std::shared_ptr<QZGetHeadImageViewController> show(const char* name) {
        // The screen is created by its registered name and made the root of a navigation
        // controller, so it loads and sends its request when settle runs.
        auto screen = std::dynamic_pointer_cast<QZGetHeadImageViewController>(ui::ClassRegistry::shared().create(name));
        EXPECT_TRUE(screen);
        window_->setRootViewController(std::make_shared<ui::NavigationController>(screen));
        test::uitest::settle();
        EXPECT_TRUE(overlayShows(*screen)) << "the overlay covers the screen until the answer";
        return screen;
    }
    static bool overlayShows(QZGetHeadImageViewController& screen) {
        // True while any progress overlay is left in the screen's view tree.
        return !test::uitest::findAll<ui::ProgressOverlay>(screen.view()).empty();
    }
    // The answer hides the overlay; its fade runs on the manual clock.
    void waitForOverlayToGo(QZGetHeadImageViewController& screen) {
        // Steps the clock by 0.1 until no overlay is left, giving up after 30 seconds of real
        // time.
        EXPECT_TRUE(runUntil(
            [&] {
                test::uitest::advance(0.1);
                return !overlayShows(screen);
            },
            std::chrono::seconds(30)));
    }
    std::unique_ptr<test::LogCapture> log_;
};

TEST_F(HeadImageRequestTest, BodyWithAndWithoutAStoredSessionAndTheAnswerLoggedRedacted) {
    // The reply carries its own token, so the test can check that this token also stays out of the
    // log.
    server_->on("POST", kPath, requests_test::json(R"({"code":10,"token":"reply-secret","msg":"ok"})"));
    signIn();
    auto screen = show("QZGetHeadImageVeyViewController");
    EXPECT_EQ(screen->title(), "相机胶卷");
    waitForOverlayToGo(*screen);
    // The request must be sent exactly once for one showing of the screen.
    auto seen = server_->requests(kPath);
    ASSERT_EQ(seen.size(), 1u);
    const auto body = Value::fromJson(seen[0].body).value_or(Value());
    EXPECT_EQ(body, Value(Value::Dictionary{{"companyCode", Value("ACME")},
                                            {"token", Value(session_test::kToken)},
                                            {"timestamp", Value(0)}}));
    // The timestamp must be a number and not a string.
    EXPECT_TRUE(body["timestamp"].isNumber());
    const auto log = log_->text();
    EXPECT_NE(log.find("-[QZGetHeadImageVeyViewController dynamicResourceRequestSuccess:]"), std::string::npos) << log;
    // The success handler does write a log line, yet neither the session token nor the reply's
    // token may appear in the captured text.
    EXPECT_EQ(log.find(session_test::kToken), std::string::npos) << "the session token reached the log";
    EXPECT_EQ(log.find("reply-secret"), std::string::npos) << "the answer's token reached the log";

    // Nobody signed in: empty texts, still sent.
    store().deleteSessionToken();
    store().setLoginCompanyCode(std::nullopt);
    screen = show("QZGetHeadImageViewController");
    waitForOverlayToGo(*screen);
    seen = server_->requests(kPath);
    ASSERT_EQ(seen.size(), 2u);
    const auto bare = Value::fromJson(seen[1].body).value_or(Value());
    EXPECT_EQ(bare["companyCode"], Value(""));
    EXPECT_EQ(bare["token"], Value(""));
}

TEST_F(HeadImageRequestTest, FailuresAndOddAnswersOnlyLogAndDropTheOverlay) {
    signIn();
    // A JSON array, text that is not JSON, and a 500 status with an empty object. For each one the
    // overlay must still go away.
    const test::ScriptedReply replies[] = {reply("[1,2,3]"), reply("no json"), reply("{}", 500)};
    for (const auto& r : replies) {
        server_->on("POST", kPath, r);
        auto screen = show("QZGetHeadImageViewController");
        waitForOverlayToGo(*screen);
    }
    // The failure handler's line must appear in the log at least once.
    EXPECT_NE(log_->text().find("-[QZGetHeadImageViewController dynamicResourceRequestRequestFailed:]"),
              std::string::npos);
}

}  // namespace
