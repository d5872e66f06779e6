// The support pages: the interface's texts and colours, the hotline tap that
// dials exactly the number shown, and the e-mail line that does nothing.

#include <gtest/gtest.h>

#include "controllers/setting/support/QZSupportViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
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
        for (const std::string& number : {phone->text(), std::string("+86 (10) 8888-0000"), std::string()}) {
            phone->setText(number);
            const auto before = application.openedURLs().size();
            ASSERT_TRUE(test::uitest::tap(test::uitest::findById(screen->view(), "phoneLabelButton")));
            test::uitest::settle();
            ASSERT_EQ(application.openedURLs().size(), before + 1);
            EXPECT_EQ(application.openedURLs().back(), "tel:" + number);
        }
        // The e-mail line opens nothing.
        const auto before = application.openedURLs().size();
        ASSERT_TRUE(test::uitest::tap(test::uitest::findById(screen->view(), "mailLabelButton")));
        test::uitest::settle();
        EXPECT_EQ(application.openedURLs().size(), before);
        EXPECT_EQ(screen->navigationController()->topViewController(), screen);
    }
}

}  // namespace
