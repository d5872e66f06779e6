// The document interaction controller: file addresses only, and a menu that
// names the file, shows only for a file that is there and closes on cancel.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/AlertController.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

using Controller = ui::DocumentInteractionController;

// The fixture adds nothing of its own; root() and advance() come from LumenhallTest.
class DocumentInteractionTest : public test::LumenhallTest {};

TEST_F(DocumentInteractionTest, OnlyFileAddressesMakeAController) {
    EXPECT_FALSE(Controller::interactionControllerWithURL("https://example.com/a.png"));
    EXPECT_FALSE(Controller::interactionControllerWithURL("file://"));
    EXPECT_FALSE(Controller::interactionControllerWithURL("/tmp/a.png"));
    auto controller = Controller::interactionControllerWithURL("file:///data/Library/Caches/qrcode.png");
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->path(), "/data/Library/Caches/qrcode.png");
    EXPECT_EQ(controller->name(), "qrcode.png");
    EXPECT_EQ(controller->URL(), "file:///data/Library/Caches/qrcode.png");
}

TEST_F(DocumentInteractionTest, TheMenuNamesAFileThatIsThereAndCancels) {
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    const auto file = root() / "report.pdf";
    auto controller = Controller::interactionControllerWithURL("file://" + file.string());
    ASSERT_TRUE(controller);
    // The file is written only after this call, so this refusal can come only from the missing
    // file. The two refusals that follow are then caused by a view outside any window and by a
    // menu already open.
    EXPECT_FALSE(controller->presentOptionsMenuFromRect({}, screen->view(), true)) << "no file yet";
    std::ofstream(file) << "%PDF";
    EXPECT_FALSE(controller->presentOptionsMenuFromRect({}, std::make_shared<ui::View>(), true)) << "in no window";
    ASSERT_TRUE(controller->presentOptionsMenuFromRect(screen->view()->bounds(), screen->view(), true));
    // The main loop is settled before menu() is read, so the presentation has finished.
    test::uitest::settle();
    ASSERT_TRUE(controller->menu());
    EXPECT_EQ(controller->menu()->alertTitle(), "report.pdf");
    EXPECT_FALSE(controller->presentOptionsMenuFromRect({}, screen->view(), true)) << "one menu at a time";
    ASSERT_TRUE(test::uitest::tapText("Cancel"));
    // The clock is moved on and the loop settled, so the dismissal started by the Cancel tap
    // completes before menu() is read again.
    advance(std::chrono::seconds(1));
    test::uitest::settle();
    EXPECT_FALSE(controller->menu());
    // Only the one presentation that succeeded is counted. The three refused calls do not count.
    EXPECT_EQ(controller->menusPresented(), 1);
}

}  // namespace
