// The support pages: the interface's texts and colours, the hotline tap that
// dials exactly the number shown, the e-mail line that does nothing, the
// long-press copy of the number and the address, and the copy action that
// copies its text once.

#include <gtest/gtest.h>

#include "controllers/setting/support/QZSupportViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "tests/settings/SettingsFixture.h"
#include "utility/language/QZLanguageUtil.h"

namespace {

using namespace settingstest;

class SupportScreenTest : public SettingsTest {};

TEST_F(SupportScreenTest, BothPagesShowTheLinesAndDialTheNumberShown) {
    for (const char* name : {"QZSupportViewController", "QZSupportVeyViewController"}) {
        SCOPED_TRACE(name);
        auto screen = push<QZSupportViewController>(name);
        ASSERT_TRUE(screen);
        // Both class names are pushed as QZSupportViewController, so each page must meet the same
        // checks; SCOPED_TRACE tags any failure with the class name being checked.
        EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::rgb(245, 245, 245));
        EXPECT_EQ(screen->navigationItem()->title(), QZLocalizedString("QZSupportViewController_support"));
        ASSERT_TRUE(screen->hotlineLabel() && screen->emailLabel() && screen->departLabel());
        EXPECT_EQ(screen->hotlineLabel()->text(), QZLocalizedString("QZSupportViewController_support_hotline"));
        EXPECT_EQ(screen->emailLabel()->text(), QZLocalizedString("QZSupportViewController_support_email"));
        EXPECT_EQ(screen->departLabel()->text(), QZLocalizedString("QZSupportViewController_support_department"));
        auto phone = screen->phoneLabel();
        ASSERT_TRUE(phone && screen->mailLabel());
        EXPECT_EQ(phone->textColor(), ui::Color::rgb(77, 123, 254));
        EXPECT_FALSE(screen->mailLabel()->text().empty());

        // The tap dials the label's text as it is now, with nothing checked.
        auto& application = ui::Application::shared();
        // Three numbers are tried: the label's own text, a formatted one with spaces and
        // parentheses, and the empty string. Each must come back as "tel:" plus exactly that text,
        // so the empty case expects "tel:" alone, with no reformatting or rejection.
        for (const std::string& number : {phone->text(), std::string("+86 (10) 8888-0000"), std::string()}) {
            phone->setText(number);
            // The count is taken before each tap, so URLs opened by earlier loops or pages do not
            // affect the check.
            const auto before = application.openedURLs().size();
            ASSERT_TRUE(test::uitest::tap(test::uitest::findById(screen->view(), "phoneLabelButton")));
            test::uitest::settle();
            // This is an ASSERT so that back() on the next line is known to be the URL from this
            // tap, not an older one.
            ASSERT_EQ(application.openedURLs().size(), before + 1);
            EXPECT_EQ(application.openedURLs().back(), "tel:" + number);
        }
        // The e-mail line opens nothing.
        const auto before = application.openedURLs().size();
        ASSERT_TRUE(test::uitest::tap(test::uitest::findById(screen->view(), "mailLabelButton")));
        test::uitest::settle();
        EXPECT_EQ(application.openedURLs().size(), before);
        // The screen is still on top, so the mail tap pushed nothing either.
        EXPECT_EQ(screen->navigationController()->topViewController(), screen);
    }
}

TEST_F(SupportScreenTest, ALongPressCopiesTheWholeNumberOrAddressAndDialsNothing) {
    auto screen = push<QZSupportVeyViewController>("QZSupportVeyViewController");
    ASSERT_TRUE(screen);
    auto& menu = ui::MenuController::shared();
    auto& board = ui::Pasteboard::general();
    // The count is taken before any long press, so the check after the loop shows that the presses
    // opened no URL.
    const auto dialled = ui::Application::shared().openedURLs().size();
    // An address with spaces and angle brackets shows that the copy takes the label's whole text
    // unchanged.
    screen->mailLabel()->setText("help desk <support@example.org>");
    for (const auto& label : {screen->phoneLabel(), screen->mailLabel()}) {
        SCOPED_TRACE(label->text());
        ASSERT_TRUE(test::uitest::longPress(label));
        ASSERT_TRUE(menu.isMenuVisible());
        // The menu offers exactly one item, "Copy", for both the number and the address.
        EXPECT_EQ(menu.itemTitles(), std::vector<std::string>{"Copy"});
        ASSERT_TRUE(test::uitest::tapText("Copy"));
        EXPECT_EQ(board.string(), label->text());
    }
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), dialled) << "a long press does not dial";
    // A tap on the number itself still dials it.
    ASSERT_TRUE(test::uitest::tap(screen->phoneLabel()));
    test::uitest::settle();
    ASSERT_EQ(ui::Application::shared().openedURLs().size(), dialled + 1);
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), "tel:" + screen->phoneLabel()->text());
    // The department line takes no touches, unlike the number and the address.
    EXPECT_FALSE(screen->departLabel()->isUserInteractionEnabled());
}

TEST_F(SupportScreenTest, TheCopyActionCopiesItsTextOnce) {
    auto screen = push<QZSupportViewController>("QZSupportViewController");
    ASSERT_TRUE(screen);
    auto& board = ui::Pasteboard::general();
    ui::Button sender;
    // No board text has been set yet, so this call must leave the pasteboard with no strings.
    screen->handleCopyAction(sender);  // nothing set: nothing copied
    EXPECT_FALSE(board.hasStrings());
    screen->setBoardText("400-860-2046");
    screen->handleCopyAction(sender);
    screen->handleCopyAction(sender);
    EXPECT_EQ(board.string(), "400-860-2046");
    // After two calls the count is 1, not 2: the first copy clears boardText, as the next line
    // confirms, so the second call finds nothing to copy.
    EXPECT_EQ(board.changeCount(), 1u);
    EXPECT_FALSE(screen->boardText());
}

}  // namespace
