#pragma once

// Shared set-up of the home screen's view tests: a signed-in user whose
// language is English, a 375 × 667 phone that calls itself "iPhone12,1", and
// helpers to make application records and to write pictures.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "model/app/QZModelAppCommonInfo.h"
#include "platform/system/MachineIdentifier.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "utility/appNewVersion/QZAppNewVersionRequest.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/home/QZSpringBoardView.h"

namespace home_test {

class HomeTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        sys::setMachineIdentifier("iPhone12,1");
        store().setClientUserId("u1");
        store().setUserLanguageResource("en");
        ui::Screen::main().usePhone();
    }
    void TearDown() override {
        sys::setMachineIdentifier("");
        LumenhallTest::TearDown();
    }
    QZLocalPersistenceUtil& store() { return QZLocalPersistenceUtil::sharedInstance(); }

    static std::shared_ptr<QZModelAppCommonInfo> app(const std::string& pkg, std::optional<std::int64_t> pageNum = {},
                                                     std::optional<std::string> isRecommend = {}) {
        auto r = std::make_shared<QZModelAppCommonInfo>();
        r->pkgName = pkg;
        r->appName = "App " + pkg;
        r->pageNum = pageNum;
        r->isRecommend = std::move(isRecommend);
        return r;
    }

    // Writes the view's picture into the sandbox, and into $LUMENHALL_TEST_PICTURES when that is set.
    static std::filesystem::path picture(ui::View& view, const std::filesystem::path& sandbox, const std::string& name) {
        const auto path = sandbox / (name + ".png");
        EXPECT_TRUE(ui::renderToPng(view, path, 2)) << name;
        if (const char* dir = std::getenv("LUMENHALL_TEST_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(dir) / (name + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
        return path;
    }
};

// A portrait springboard of four columns on page 1 over the whole phone
// screen, with its home delegate, in `window` (made key and visible).
inline std::shared_ptr<QZSpringBoardView> phoneBoardInWindow(ui::Window& window,
                                                             std::weak_ptr<QZHomeSpringBoardDelegate> home) {
    window.makeKeyAndVisible();
    auto board = QZSpringBoardView::create(4, false);
    board->setFrame(ui::Screen::main().bounds());
    board->setRowIconCount(4);
    board->setCurrentPage(1);
    board->setVersionRequest(std::make_shared<QZAppNewVersionRequest>());
    board->setSpringBoardHomeDelegate(std::move(home));
    window.addSubview(board);
    return board;
}

}  // namespace home_test
