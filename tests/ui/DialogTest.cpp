// The error dialog helper with the shared isShowTheError flag, the shared
// progress window and the update progress view.

#include <gtest/gtest.h>

#include <thread>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/IOC/IOCInstanceLoader.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/dialog/QZProgressAlertView.h"
#include "view/dialog/QZProgressWindow.h"
#include "view/dialog/UIUtils.h"

namespace uit = test::uitest;

namespace {

// flag reads the shared isShowTheError state. presentedAlert reads what root_ presents, so
// showRoot has to run first.
class DialogTest : public test::LumenhallTest {
protected:
    bool flag() const { return QZDatabaseOperation::sharedInstance().isShowTheError(); }
    std::shared_ptr<ui::AlertController> presentedAlert() const {
        return std::dynamic_pointer_cast<ui::AlertController>(root_->presentedViewController());
    }
    void showRoot() {
        root_ = std::make_shared<ui::ViewController>();
        window_ = uit::showInWindow(root_);
    }
    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(DialogTest, FlagIsSetAtOnceOnTheCallingThreadAndClearedByTheButton) {
    showRoot();
    // Called from another thread: the flag is already set once join returns, but the alert appears
    // only when the main loop runs.
    std::thread([] { UIUtils::dialogWithTitle("Update", "Nothing to update"); }).join();
    EXPECT_TRUE(flag());
    EXPECT_EQ(presentedAlert(), nullptr);  // the screen work waits for the main loop

    uit::settle();
    auto alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->preferredStyle(), ui::AlertControllerStyle::Alert);
    EXPECT_EQ(alert->alertTitle(), "Update");
    EXPECT_EQ(alert->message(), "Nothing to update");
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0]->title(), QZLocalizedString("alertView_sure_button_title"));
    EXPECT_NE(alert->actions()[0]->title(), "alertView_sure_button_title");  // the table has the text
    EXPECT_EQ(alert->actions()[0]->style(), ui::AlertActionStyle::Cancel);
    // Time alone does not clear the flag; only the button does.
    uit::advance(1);
    EXPECT_TRUE(flag());

    alert->tapAction(alert->actions()[0]);
    uit::advance(1);
    EXPECT_FALSE(flag());
    EXPECT_EQ(presentedAlert(), nullptr);
}

TEST_F(DialogTest, ASecondDialogIsNotShownAndTheFirstTapClearsTheFlag) {
    showRoot();
    UIUtils::dialogWithTitle("first", std::nullopt);
    // While the first dialog's flag is set, this call shows nothing, so the first alert stays,
    // with no message.
    UIUtils::dialogWithTitle(std::nullopt, "second");
    uit::settle();
    auto alert = presentedAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->alertTitle(), "first");
    EXPECT_FALSE(alert->message());
    EXPECT_TRUE(flag());  // the first dialog is still open

    alert->tapAction(alert->actions()[0]);
    uit::advance(1);
    EXPECT_FALSE(flag());
    EXPECT_EQ(presentedAlert(), nullptr);
}

TEST_F(DialogTest, ADialogThatCannotBePresentedClearsTheFlagAgain) {
    // Another screen covers the root screen.
    showRoot();
    // The root already presents another screen, so the dialog cannot be shown. The flag is set at
    // the call and cleared when the main-loop work fails to present.
    root_->presentViewController(std::make_shared<ui::ViewController>(), false);
    UIUtils::dialogWithTitle("t", "m");
    EXPECT_TRUE(flag());
    uit::settle();
    EXPECT_FALSE(flag());

    // No key window at all.
    window_->setHidden(true);
    ASSERT_EQ(ui::Window::keyWindow(), nullptr);
    // With no key window the dialog again has nowhere to go, and the flag ends up cleared.
    UIUtils::dialogWithTitle("t", "m");
    uit::settle();
    EXPECT_FALSE(flag());
}

TEST_F(DialogTest, ProgressWindowIsOneSharedWindowWithTheTipAndBar) {
    auto previous = std::make_shared<ui::Window>();
    previous->makeKeyAndVisible();
    // Each call returns the same window, sized to the 375 × 667 screen and hidden until shown.
    auto w = QZProgressWindow::sharedInstance();
    EXPECT_EQ(w, QZProgressWindow::sharedInstance());
    EXPECT_EQ(w->frame(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_TRUE(w->isHidden());
    EXPECT_EQ(w->backgroundColor(), ui::Color::white(0, 0.4));

    ASSERT_EQ(w->subviews().size(), 1u);
    auto box = w->subviews()[0];
    // The 275 × 100 box is centred: (375 − 275) / 2 = 50 and (667 − 100) / 2 = 283.5.
    EXPECT_EQ(box->frame(), (ui::Rect{50, 283.5, 275, 100}));
    EXPECT_EQ(box->layer()->cornerRadius(), 8);
    EXPECT_EQ(w->labelTip()->superview(), box);
    EXPECT_EQ(w->labelTip()->frame(), (ui::Rect{10, 20, 255, 20}));
    EXPECT_EQ(w->labelTip()->text(), QZLocalizedString("QZProgressWindow_get_new_resource"));
    EXPECT_EQ(w->progressView()->frame(), (ui::Rect{10, 60, 255, 25}));
    EXPECT_EQ(w->progressView()->progress(), 0);

    // Showing twice still leaves exactly one entry for this window among the visible windows.
    w->show();
    w->show();
    EXPECT_TRUE(w->isKeyWindow());
    EXPECT_FALSE(w->isHidden());
    auto visible = ui::Window::visibleWindows();
    EXPECT_EQ(std::count(visible.begin(), visible.end(), w), 1);

    // Half the progress fills half the bar in the tint colour.
    w->progressView()->setProgress(0.5f);
    // At half progress the 255-wide bar is tinted at x 60, while x 200 is fully transparent (alpha
    // 0).
    auto bitmap = ui::decodePng(ui::renderToPngData(*w->progressView(), 1));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->at(60, 12), 0xFF4EA1FFu);
    EXPECT_EQ(bitmap->at(200, 12) >> 24, 0u);

    // Removing hides the window and gives key status back to the window that had it before.
    w->removeWindow();
    EXPECT_TRUE(w->isHidden());
    EXPECT_FALSE(w->isKeyWindow());
    EXPECT_TRUE(previous->isKeyWindow());
    EXPECT_EQ(w->progressView()->progress(), 0.5f);  // kept for the next download
}

TEST_F(DialogTest, ProgressAlertViewLaysOutTipAndBar) {
    auto view = std::make_shared<QZProgressAlertView>(ui::Rect{0, 0, 300, 100});
    ASSERT_EQ(view->subviews().size(), 2u);
    EXPECT_EQ(view->subviews()[0], view->labelTip());
    EXPECT_EQ(view->subviews()[1], view->progressView());
    view->layoutIfNeeded();
    // Tip and bar are inset 15 points on each side: 300 − 30 = 270 wide.
    EXPECT_EQ(view->labelTip()->frame(), (ui::Rect{15, 20, 270, 24}));
    EXPECT_EQ(view->labelTip()->text(), QZLocalizedString("QZProgressAlertView_updating"));
    EXPECT_EQ(view->progressView()->frame(), (ui::Rect{15, 56, 270, 24}));
    EXPECT_EQ(view->progressView()->backgroundColor(), ui::Color::lightGray());

    // Only the factory's plists name it: it is made by class name.
    ioc::registerClasses();
    auto named = std::dynamic_pointer_cast<QZProgressAlertView>(ui::ClassRegistry::shared().create("QZProgressAlertView"));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->subviews().size(), 2u);
}

}  // namespace
