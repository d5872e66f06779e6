// The change-password screens: the rows and the finish button, trimming and
// the 20-character cut, the shared format and strength rules, the request at
// the loopback server with its replies, the stored password and the pop to
// the main settings screen; the alternative screen's looser rule, refused
// white space and its own pop target.
#include <gtest/gtest.h>

#include "RecoveryFixture.h"
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/TextField.h"
#include "tests/support/LogCapture.h"
#include "veycontrollers/setting/Controller/accountAndSafe/modifyPassword/QZMofigyPasswordVeyViewController.h"

namespace {

using recoverytest::json;

// Every change request is posted to this path, and the tests count requests on it to tell whether
// the finish button sent anything.
constexpr const char* kModifyPath = "/tavrix/ryn/base/rest/modifyPassword";

// Stand-ins for the main settings screens the success pops to.
// The main settings list without its rows and requests.
class MainSettingsStandIn : public QZMainSettingsViewController {
public:
    // Each lifecycle hook goes straight to ui::ViewController's own, skipping
    // QZMainSettingsViewController's. The object still counts as a kind of
    // QZMainSettingsViewController for isKindOf after the pop.
    void viewDidLoad() override { ui::ViewController::viewDidLoad(); }
    void viewWillAppear(bool animated) override { ui::ViewController::viewWillAppear(animated); }
    void viewWillDisappear(bool animated) override { ui::ViewController::viewWillDisappear(animated); }
    void viewDidDisappear(bool animated) override { ui::ViewController::viewDidDisappear(animated); }
};
// Registered in SetUp under the name QZMainSettingVeyViewController, so the alternative screen
// finds it below itself as its pop target.
class MainSettingVeyStandIn : public ui::ViewController {};

class ModifyPasswordScreenTest : public recoverytest::RecoveryFixture {
protected:
    void SetUp() override {
        RecoveryFixture::SetUp();
        auto& registry = ui::ClassRegistry::shared();
        // The registry is shared by the whole process and SetUp runs for each test, so each name
        // is registered only the first time.
        if (!registry.hasClass("MainSettingsStandIn"))
            registry.registerClass<MainSettingsStandIn>("MainSettingsStandIn", "QZMainSettingsViewController");
        // The guard also means that a class already registered under this name is kept and used
        // instead of MainSettingVeyStandIn.
        if (!registry.hasClass("QZMainSettingVeyViewController"))
            registry.registerClass<MainSettingVeyStandIn>("QZMainSettingVeyViewController", "ViewController");
        // Both screens show this stored user name in their disabled first row.
        store().setClientUserName(std::string("demo"));
    }
    // The screen `name` over a root and, when `withTarget`, the main settings stand-in.
    template <class T>
    std::shared_ptr<T> open(const char* name, const char* target) {
        // A plain root controller sits at the bottom, so the screen, and the target when one is
        // asked for, are never the root of the stack.
        std::vector<std::shared_ptr<ui::ViewController>> stack{std::make_shared<ui::ViewController>()};
        // The target is created by its registered name and placed directly under the screen, which
        // is where a successful change pops to.
        if (target) stack.push_back(ui::ClassRegistry::shared().create(target)->sharedAs<ui::ViewController>());
        // The cast gives null if the name creates another type. EXPECT is used because gtest's
        // ASSERT macros only work in functions returning void.
        auto screen = std::dynamic_pointer_cast<T>(ui::ClassRegistry::shared().create(name));
        EXPECT_TRUE(screen);
        stack.push_back(screen);
        showStack(stack);
        // Layout and settling run before returning, so the table's cells and their text fields
        // exist when tests look them up by id.
        window_->layoutIfNeeded();
        test::uitest::settle();
        return screen;
    }
    std::shared_ptr<ui::TextField> field(const std::shared_ptr<ui::ViewController>& screen, const char* id) {
        // This is null when no view has that id or when the view found is not a text field.
        return std::dynamic_pointer_cast<ui::TextField>(test::uitest::findById(screen->view(), id));
    }
    // Types `text` into the field one character at a time.
    void enter(const std::shared_ptr<ui::ViewController>& screen, const char* id, const std::string& text) {
        auto f = field(screen, id);
        ASSERT_TRUE(f) << id;
        (void)f->becomeFirstResponder();
        f->setText("");
        // The editing-changed event is sent by hand so the screen's change handling also sees the
        // emptied row, as the finish button's state depends on it.
        f->sendActionsForControlEvents(ui::ControlEventEditingChanged);
        // Each character goes in as a separate insert, so the per-character rules (trimming, the
        // 20-character cut, refused white space) apply as they would when typing. Refused inserts
        // are ignored here.
        for (char c : text) (void)f->insertText(std::string(1, c));
        test::uitest::settle();
    }
    void fill(const std::shared_ptr<ui::ViewController>& screen, const std::string& old, const std::string& fresh,
              const std::string& again) {
        // The rows are filled in this order: old password, new password, confirmation.
        enter(screen, "oldPasswordField", old);
        enter(screen, "newPasswordField", fresh);
        enter(screen, "ensurePasswordField", again);
    }
    // Finishes and waits for the answer of a request, if one went out.
    void finish(const std::shared_ptr<QZModifyPasswordForm>& screen) {
        // Calls the same handler the finish button does.
        screen->rightItemClicked();
        // When the checks stop the form before anything is sent, no request is awaited and the
        // wait ends at once. runUntil failing means an answer never arrived.
        ASSERT_TRUE(runUntil([&] { return screen->requestsAwaited() == 0; }));
        test::uitest::settle();
    }
};

TEST_F(ModifyPasswordScreenTest, RowsFinishButtonAndTrimming) {
    auto screen = open<QZModifyPasswordViewController>("QZModifyPasswordViewController", nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), QZLocalizedString("QZMofigyPasswordViewController_title"));
    auto name = field(screen, "userNameField");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "demo");
    // The user name is shown but cannot be edited, and unlike the password rows it is not masked.
    EXPECT_FALSE(name->isEnabled());
    EXPECT_FALSE(name->isSecureTextEntry());
    EXPECT_TRUE(field(screen, "oldPasswordField")->isSecureTextEntry());
    EXPECT_EQ(field(screen, "ensurePasswordField")->returnKeyType(), ui::ReturnKeyType::Done);
    EXPECT_TRUE(shows(QZLocalizedString("QZMofigyPasswordViewController_forget_password")));
    // The finish button is dimmed to 0.3 and disabled while any row is empty.
    EXPECT_DOUBLE_EQ(screen->rightButton()->alpha(), 0.3);
    EXPECT_FALSE(screen->rightItem()->isEnabled());

    // The surrounding spaces are dropped from both the field's text and the screen's stored value.
    enter(screen, "oldPasswordField", " old1 ");
    EXPECT_EQ(field(screen, "oldPasswordField")->text(), "old1");
    EXPECT_EQ(screen->oldPassword(), "old1");
    enter(screen, "newPasswordField", "abc12345");
    // With the confirmation row still empty, the button stays disabled.
    EXPECT_FALSE(screen->rightItem()->isEnabled());
    enter(screen, "ensurePasswordField", "abc12345");
    EXPECT_TRUE(screen->rightItem()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->rightButton()->alpha(), 1.0);
    // Deleting one character leaves "abc1234". The row is then emptied, which disables the button
    // again.
    ASSERT_TRUE(field(screen, "ensurePasswordField")->deleteBackward());
    enter(screen, "ensurePasswordField", "");
    EXPECT_FALSE(screen->rightItem()->isEnabled());

    // Next moves the keyboard on; Done with a row empty sends nothing.
    auto oldField = field(screen, "oldPasswordField");
    (void)oldField->becomeFirstResponder();
    // The delegate is called for the old-password cell. It returns true and moves the keyboard to
    // the new-password row.
    EXPECT_TRUE(screen->tableViewCellTextFieldTextShouldReturn(
        *std::dynamic_pointer_cast<QZModifyPasswordTableViewCell>(screen->tableViewMP()->cellForRowAtIndexPath({0, 1})),
        *oldField));
    EXPECT_TRUE(field(screen, "newPasswordField")->isFirstResponder());

    // 21 characters: cut with the message, and the cut text is the row's value.
    auto fresh = field(screen, "newPasswordField");
    (void)fresh->becomeFirstResponder();
    // All 21 characters are inserted in one call, as a paste would be. The field keeps 20, and the
    // screen's value follows the cut text.
    ASSERT_TRUE(fresh->insertText("abcdefghij1234567890K"));
    test::uitest::settle();
    EXPECT_EQ(fresh->text().size(), 20u);
    EXPECT_EQ(screen->qzNewPassword(), fresh->text());
    EXPECT_TRUE(hudShows(QZLocalizedString("QZMofigyPasswordViewController_password_maxWord")));
    // The cut only shows a message; nothing is sent.
    EXPECT_TRUE(server_->requests().empty());

    // Coming back empties the form.
    screen->viewWillAppear(false);
    test::uitest::settle();
    // The old password value is empty (false) rather than an empty string.
    EXPECT_FALSE(screen->oldPassword());
    EXPECT_EQ(field(screen, "oldPasswordField")->text(), "");
    EXPECT_FALSE(screen->rightItem()->isEnabled());
}

TEST_F(ModifyPasswordScreenTest, FormMismatchAndStrengthAreCheckedBeforeAnythingIsSent) {
    // When shown is null, the request is expected to go out. Any other value means nothing is sent
    // and a HUD is expected, where an empty string stands for a HUD with empty text.
    const struct {
        const char* level;
        std::string fresh, again;
        const char* shown;
    } cases[] = {
        {"1", "abc1234", "abc1234", "QZMofigyPasswordViewController_password_style_wrong"},
        {"1", "abc\\12345", "abc\\12345", "QZMofigyPasswordViewController_password_style_wrong"},
        {"1", "abcé12345", "abcé12345", "QZMofigyPasswordViewController_password_style_wrong"},
        {"1", std::string(21, 'a'), std::string(21, 'a'), nullptr},  // cut to 20 while typing: passes
        {"1", "Abc12345", "abc12345", "QZMofigyPasswordViewController_password_didnot_watch"},
        {"2", "abcdefgh", "abcdefgh", "QZMofigyPasswordViewController_password_wordNumber"},
        {"3", "abcd1234", "abcd1234", "QZMofigyPasswordViewController_password_wordNumbersymbol"},
        {"4", "abc123#x", "abc123#x", ""},
    };
    // Every sent request gets code 7. The next test shows this code leaves the screen in place and
    // the stored password unchanged.
    server_->on("POST", kModifyPath, json(R"({"code":7})"));
    // The server keeps requests across iterations, so the expected count accumulates over the
    // cases that send.
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fresh + " at level " + c.level);
        // The strength level is read from the store, so each case sets it before opening a fresh
        // screen.
        store().setSetUserPasswordLevel(std::string(c.level));
        auto screen = open<QZModifyPasswordViewController>("QZModifyPasswordViewController", nullptr);
        fill(screen, "demo1234", c.fresh, c.again);
        finish(screen);
        if (c.shown) {
            // An empty shown string is compared as-is rather than looked up as a localized key.
            EXPECT_TRUE(hudShows(*c.shown ? QZLocalizedString(c.shown) : std::string()));
        } else {
            ++sent;
        }
        // Checked after every case, so a case that sends when it shouldn't is caught in its own
        // iteration.
        EXPECT_EQ(server_->requests(kModifyPath).size(), sent);
    }
    // The rules are the reset screen's: a space inside fails, 20 printable characters pass.
    EXPECT_FALSE(QZModifyPasswordViewController::checkPassWord("abc 12345"));
    // A string of punctuation only passes this static check.
    EXPECT_TRUE(QZModifyPasswordViewController::checkPassWord("!\"#$%&'()*+,-./:;"));
}

TEST_F(ModifyPasswordScreenTest, RepliesStoreThePasswordAndPopToTheMainSettings) {
    // At level 2, "new12345", made of letters and digits, passes the local checks, so each reply
    // case reaches the server.
    store().setSetUserPasswordLevel(std::string("2"));
    // The stored password, which no failing reply may change.
    store().setClientPassword(std::string("demo1234"));
    // Everything logged during the test is captured, so the end of the test can check that no
    // password was written.
    test::LogCapture log(root() / "log");
    const struct {
        int code;
        const char* shown;
    } replies[] = {{1, "QZMofigyPasswordViewController_old_Password_wrong"},
                   {2, "QZMofigyPasswordViewController_server_error"},
                   {7, nullptr}};
    for (const auto& r : replies) {
        SCOPED_TRACE(r.code);
        server_->on("POST", kModifyPath, json("{\"code\":" + std::to_string(r.code) + "}"));
        // MainSettingsStandIn is placed under the screen, so a pop would be possible. None of
        // these replies triggers one.
        auto screen = open<QZModifyPasswordViewController>("QZModifyPasswordViewController", "MainSettingsStandIn");
        fill(screen, "wrong999", "new12345", "new12345");
        finish(screen);
        if (r.shown) {
            EXPECT_TRUE(hudShows(QZLocalizedString(r.shown)));
        }
        // Codes 1, 2 and 7 all leave the change screen on top.
        EXPECT_EQ(navigation_->topViewController(), screen);
        EXPECT_EQ(store().clientPassword(), "demo1234");
    }
    // The old password is sent as typed ("wrong999"), even though it differs from the stored one;
    // the screen leaves judging it to the server.
    const auto body = foundation::Value::fromJson(server_->requests(kModifyPath).back().body);
    ASSERT_TRUE(body && body->asDict());
    // The body has exactly two keys.
    EXPECT_EQ(body->asDict()->size(), 2u);
    EXPECT_EQ((*body)["oldPass"].stringValue(), "wrong999");
    EXPECT_EQ((*body)["newPass"].stringValue(), "new12345");

    // Code 10: the message, the stored password, and 2 seconds later the pop.
    server_->on("POST", kModifyPath, json(R"({"code":10})"));
    auto screen = open<QZModifyPasswordViewController>("QZModifyPasswordViewController", "MainSettingsStandIn");
    fill(screen, "demo1234", "new12345", "new12345");
    finish(screen);
    EXPECT_TRUE(hudShows(QZLocalizedString("QZMofigyPasswordViewController_success")));
    EXPECT_EQ(store().clientPassword(), "new12345");
    // The pop comes 2 seconds after the success. At 1.9 seconds the screen is still on top, and at
    // 2.1 it has been popped.
    test::uitest::advance(1.9);
    EXPECT_EQ(navigation_->topViewController(), screen);
    test::uitest::advance(0.2);
    // isKindOf goes by registered class name, so MainSettingsStandIn counts as
    // QZMainSettingsViewController here.
    EXPECT_TRUE(ui::ClassRegistry::shared().isKindOf(*navigation_->topViewController(), "QZMainSettingsViewController"));

    // Without the main settings below, the screen stays; a failed request shows nothing.
    screen = open<QZModifyPasswordViewController>("QZModifyPasswordViewController", nullptr);
    fill(screen, "new12345", "new23456", "new23456");
    finish(screen);
    // Even after waiting longer than the 2-second delay, the screen stays on top.
    test::uitest::advance(2.5);
    EXPECT_EQ(navigation_->topViewController(), screen);
    // Destroying the loopback server makes the next request fail in transport.
    server_.reset();
    fill(screen, "new23456", "new34567", "new34567");
    finish(screen);
    EXPECT_EQ(navigation_->topViewController(), screen);

    // None of the old, new, stored or wrong passwords appears anywhere in the captured log.
    for (const char* secret : {"new12345", "new23456", "demo1234", "wrong999"})
        EXPECT_EQ(log.text().find(secret), std::string::npos) << secret;
}

TEST_F(ModifyPasswordScreenTest, AlternativeScreenRefusesWhiteSpaceAndTakesSixCharacters) {
    // Level 3 is stored, yet the digits-only "123456" is sent below, so this screen does not apply
    // the level.
    store().setSetUserPasswordLevel(std::string("3"));
    server_->on("POST", kModifyPath, json(R"({"code":10})"));
    // QZMainSettingVeyViewController, registered in SetUp, sits directly under the screen as its
    // pop target.
    auto screen = open<QZMofigyPasswordVeyViewController>("QZMofigyPasswordVeyViewController",
                                                          "QZMainSettingVeyViewController");
    ASSERT_TRUE(screen);
    EXPECT_EQ(field(screen, "userNameField")->text(), "demo");
    // This screen shows the password style hint and has no forget-password link.
    EXPECT_TRUE(shows(QZLocalizedString("QZMofigyPasswordViewController_passsword_stytle")));
    EXPECT_FALSE(shows(QZLocalizedString("QZMofigyPasswordViewController_forget_password")));
    // A paste holding a space is refused whole; a space cannot be typed.
    auto old = field(screen, "oldPasswordField");
    (void)old->becomeFirstResponder();
    // insertText returns false both for a paste containing a space and for a single tab. Neither
    // leaves any text behind.
    EXPECT_FALSE(old->insertText("ab cd"));
    EXPECT_FALSE(old->insertText("\t"));
    EXPECT_EQ(old->text(), "");

    const struct {
        std::string fresh;
        bool sent;
    } cases[] = {{"12345", false}, {"123456", true}, {std::string(21, '1'), false}, {"abc\\def", false}};
    std::size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fresh);
        // The same screen is reused for every case. The success at "123456" only schedules the
        // pop, and the clock is not advanced during the loop.
        fill(screen, "demo1234", c.fresh, c.fresh);
        finish(screen);
        if (c.sent) {
            ++sent;
        } else {
            // Every refused case shows the same style message.
            EXPECT_TRUE(hudShows(QZLocalizedString("QZMofigyPasswordViewController_password_style_wrong")));
        }
        EXPECT_EQ(server_->requests(kModifyPath).size(), sent);
    }
    // The digits-only password went out whatever the level; 2.5 seconds later the pop.
    EXPECT_EQ(store().clientPassword(), "123456");
    // This screen waits 2.5 seconds before popping, longer than the main screen's 2. At 2.4
    // seconds it is still on top, and at 2.6 it is gone.
    test::uitest::advance(2.4);
    EXPECT_EQ(navigation_->topViewController(), screen);
    test::uitest::advance(0.2);
    EXPECT_TRUE(ui::ClassRegistry::shared().isKindOf(*navigation_->topViewController(), "QZMainSettingVeyViewController"));
}

}  // namespace
