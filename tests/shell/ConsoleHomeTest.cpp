// The console's commands for the home screen, on a springboard in the key
// window: the screen in sight and all of it, swipes across the pages, taps
// by accessibility label and by point, a drag by names, and the device's
// applications with the opened and installed ones said in a line each.
#include <gtest/gtest.h>

#include <sstream>

#include "console/Console.h"
#include "platform/system/Workspace.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "view/home/QZLinkList.h"
#include "view/home/QZSpringBoardView.h"

namespace uit = test::uitest;

namespace {

struct Home : QZHomeSpringBoardDelegate {
    std::vector<std::string> taps;
    std::vector<std::string> stored;
    void passClickEventView(QZScreenIconView&, const std::shared_ptr<QZModelAppCommonInfo>& m) override {
        taps.push_back(m->pkgName.value_or(""));
    }
    void writeAppDataModelToDataBaseSpringBoardDelegate(const QZSpringBoardView::Records& pages,
                                                        const QZSpringBoardView::Records&) override {
        stored.clear();
        for (const auto& m : pages) stored.push_back(m->pkgName.value_or(""));
    }
};

class ConsoleHomeTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        board_ = home_test::phoneBoardInWindow(*window_, home_);
        QZSpringBoardView::Records pages;
        for (int i = 0; i < 24; ++i) {
            auto m = app("com.a" + std::to_string(i));
            m->appName = "Tool " + std::to_string(i);
            pages.push_back(m);
        }
        board_->setModels(pages, {});
        uit::settle();
        console_ = std::make_unique<console::Console>(in_, out_);
    }
    std::string run(const std::string& line) {
        const auto before = out_.str().size();
        EXPECT_TRUE(console_->execute(line));
        return out_.str().substr(before);
    }
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<QZSpringBoardView> board_;
    std::shared_ptr<Home> home_ = std::make_shared<Home>();
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<console::Console> console_;
};

TEST_F(ConsoleHomeTest, ScreensInSightSwipesTapsAndADrag) {
    auto seen = run("dump");
    EXPECT_NE(seen.find("Tool 3"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Tool 21"), std::string::npos) << "page 2 is out of sight";
    EXPECT_NE(run("dump all").find("Tool 21"), std::string::npos);
    EXPECT_NE(run("dump everything").find("dump takes nothing or \"all\""), std::string::npos);

    // Pages: the next one, back, the side panel, and no page before it.
    seen = run("swipe left");
    EXPECT_EQ(board_->currentPage(), 2);
    EXPECT_NE(seen.find("Tool 21"), std::string::npos) << seen;
    EXPECT_NE(run("swipe left").find("nothing changed: this is the last page"), std::string::npos);
    run("swipe right");
    run("swipe right");
    EXPECT_EQ(board_->currentPage(), 0) << "the side panel";
    EXPECT_NE(run("swipe right").find("nothing changed: this is the first page"), std::string::npos);
    EXPECT_NE(run("swipe sideways").find("swipe needs \"left\", \"right\", \"down\" or \"up\""), std::string::npos);
    board_->setCurrentPage(1);  // back from the side panel (its list takes a swipe that starts on it)
    uit::settle();
    ASSERT_EQ(board_->currentPage(), 1);

    // A tap by the icon's accessibility label (dock icons show no name) and at a point.
    run("tap 应用商店");
    run("tap Tool 2");
    EXPECT_EQ(home_->taps, (std::vector<std::string>{"appStoreIcon", "com.a2"}));
    const auto icon = board_->firstNode()->favoriteViewArray()[5];
    const auto at = icon->convertPointTo({37.5, 45}, window_.get());
    run("tap at " + std::to_string(at.x) + " " + std::to_string(at.y));
    EXPECT_EQ(home_->taps.back(), "com.a5");
    EXPECT_NE(run("tap at -50 -50").find("nothing takes a touch at -50 -50"), std::string::npos);

    // A drag onto another icon: it takes that slot, and the arrangement is stored.
    run("drag Tool 0 to Tool 3");
    ASSERT_FALSE(home_->stored.empty());
    EXPECT_EQ(std::vector<std::string>(home_->stored.begin(), home_->stored.begin() + 4),
              (std::vector<std::string>{"com.a1", "com.a2", "com.a3", "com.a0"}));
    EXPECT_FALSE(board_->isEdit());
    run("drag Tool 1 to dock");
    EXPECT_EQ(board_->bottomModelArr().size(), 3u);
    EXPECT_EQ(board_->bottomModelArr().back()->pkgName, "com.a1");
    EXPECT_NE(run("drag Tool 2").find("drag needs"), std::string::npos);
    EXPECT_NE(run("drag Nothing to dock").find("nothing shows \"Nothing\""), std::string::npos);
}

TEST_F(ConsoleHomeTest, ApplicationsOfTheDeviceAndTheLinesOfOpenedAndInstalledOnes) {
    EXPECT_NE(run("apps").find("no applications on the device"), std::string::npos);
    run("dump");
    auto& workspace = sys::Workspace::defaultWorkspace();
    ASSERT_TRUE(workspace.installApplication(foundation::Value::fromJson(
        R"({"CFBundleIdentifier": "com.demo.mail", "CFBundleShortVersionString": "2.1"})").value()));
    ASSERT_TRUE(workspace.openApplicationWithBundleID("com.demo.mail"));
    auto said = run("dump");
    EXPECT_NE(said.find("installed application: com.demo.mail\n"), std::string::npos) << said;
    EXPECT_NE(said.find("opened application: com.demo.mail\n"), std::string::npos) << said;
    said = run("apps");
    EXPECT_NE(said.find("installed: com.demo.mail 2.1\n"), std::string::npos) << said;
    EXPECT_EQ(run("dump").find("application: com.demo.mail"), std::string::npos) << "each is said once";
}

}  // namespace
