// The application icon: geometry, pictures, badge, marks, and what taps and
// long presses send to the delegates.

#include <gtest/gtest.h>

#include "platform/net/UrlEncoding.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "view/QZSmallViews.h"
#include "view/home/QZScreenIconView.h"

namespace uit = test::uitest;

namespace {

class IconViewTest : public home_test::HomeTest {};

// Stands in for both delegates and records each callback as a short string in arrival order, so a
// test can compare the whole sequence at once.
struct Recorder : QZScreenIconDelegate, QZScreenIconLongGestureDelegate {
    std::vector<std::string> calls;
    void pushPageOfLoveIconView(QZScreenIconView& icon, const std::shared_ptr<QZModelAppCommonInfo>& model) override {
        // A model without a package name is recorded as "tap ?", so a missing name still shows up
        // in the sequence.
        calls.push_back("tap " + model->pkgName.value_or("?"));
    }
    void intoEditingModeOfLoveIconView(QZScreenIconView&) override { calls.push_back("edit"); }
    void longGestureStateBegin(ui::GestureRecognizer&, QZScreenIconView&) override { calls.push_back("begin"); }
    void longGestureStateMove(ui::GestureRecognizer&, QZScreenIconView&) override { calls.push_back("move"); }
    void longGestureStateEnd(ui::GestureRecognizer&, QZScreenIconView&) override { calls.push_back("end"); }
    void longGestureStateCancel(ui::GestureRecognizer&, QZScreenIconView&) override { calls.push_back("cancel"); }
};

// Each case fixes the screen size, cell size and label visibility, then checks the frames of the
// picture, name, badge and mark.
TEST_F(IconViewTest, GeometryOfPageAndDockCells) {
    const struct {
        ui::Size screen;
        ui::Size cell;
        bool labelHidden;
        // The picture is centred across the cell: (75 - 60) / 2 = 7.5. The badge sits at picture.x
        // + 47, picture.y - 13, and the mark at picture.x + 43, picture.y + 43. So both move with
        // the picture whenever it moves.
        ui::Rect picture, name, badge, mark;
    } cases[] = {
        {{375, 667}, {75, 90}, false, {7.5, 7.5, 60, 60}, {-7, 73.359375, 89, 14}, {54.5, -5.5, 26, 26}, {50.5, 50.5, 20, 20}},
        {{375, 667}, {75, 75}, true, {7.5, 7.5, 60, 60}, {-7, 73.359375, 89, 14}, {54.5, -5.5, 26, 26}, {50.5, 50.5, 20, 20}},
        {{375, 667}, {75, 90}, true, {7.5, 15, 60, 60}, {-7, 80.859375, 89, 14}, {54.5, 2, 26, 26}, {50.5, 58, 20, 20}},
        {{320, 568}, {75, 90}, false, {7.5, 7.5, 60, 60}, {-7, 72.5, 89, 14}, {54.5, -5.5, 26, 26}, {50.5, 50.5, 20, 20}},
    };
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        auto icon = QZScreenIconView::create({{0, 0}, c.cell}, app("com.a"));
        icon->setLabelHidden(c.labelHidden);
        // The mark and badge are switched on so that layout places them and their frames can be
        // compared.
        icon->setIsRecommand(true);
        icon->setBadgeNum(3);
        icon->layoutIfNeeded();
        // The screen width and cell height are streamed into the failure message, so a failing
        // case can be identified.
        EXPECT_EQ(icon->iconImageView()->frame(), c.picture) << c.screen.width << " " << c.cell.height;
        EXPECT_EQ(icon->menuLabel()->frame(), c.name);
        EXPECT_EQ(icon->menuLabel()->isHidden(), c.labelHidden);
        EXPECT_EQ(icon->badgeLabel()->frame(), c.badge);
        EXPECT_EQ(icon->recommandImageView()->frame(), c.mark);
    }
}

TEST_F(IconViewTest, PictureFromTheFileServerOrTheApplicationImage) {
    // The spaces in the address, the company code and the id are all dropped from the expected
    // URL.
    store().setFileServerAddr("https://files.example.com/rynserver /file");
    store().setLoginCompanyCode("corp 01");
    auto withFid = app("com.a");
    withFid->iconFid = "ab 12";
    auto icon = QZScreenIconView::create({0, 0, 75, 90}, withFid);
    EXPECT_EQ(icon->iconImageView()->imageURL(),
              "https://files.example.com/rynserver/file?userId=u1&companyCode=corp01&fId=ab12");
    ASSERT_TRUE(icon->iconImageView()->image());
    // While the remote picture loads, the view already holds the bundled placeholder image.
    EXPECT_EQ(icon->iconImageView()->image()->path().filename(), "app默认图标@2x.png") << "the placeholder meanwhile";
    // Each value is encoded on its own: "&" and "=" inside one do not start another.
    store().setLoginCompanyCode("a&fId=b");
    // A non-ASCII id is percent-encoded byte by byte in UTF-8.
    withFid->iconFid = "图1";
    EXPECT_EQ(QZScreenIconView::create({0, 0, 75, 90}, withFid)->iconImageView()->imageURL(),
              "https://files.example.com/rynserver/file?userId=u1&companyCode=a%26fId%3Db&fId=%E5%9B%BE1");

    // Without a usable id the picture is the bundle image named by the package.
    for (const std::optional<std::string>& fid : {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        auto fixed = app("appStoreIcon");
        fixed->iconFid = fid;
        auto view = QZScreenIconView::create({0, 0, 75, 90}, fixed);
        EXPECT_TRUE(view->iconImageView()->imageURL().empty());
        ASSERT_TRUE(view->iconImageView()->image());
        EXPECT_EQ(view->iconImageView()->image()->path().filename(), "appStoreIcon@2x.png");
    }
    // A null "iconFid" in a server record, and a package name that is no file name.
    auto fromServer = std::make_shared<QZModelAppCommonInfo>();
    // A JSON-style null for iconFid must parse without failing and must leave the view with no
    // URL.
    ASSERT_TRUE(fromServer->initWithDictionary(
        foundation::Value::dict({{"pkgName", foundation::Value("../../etc/passwd")},
                                 {"appName", foundation::Value("Odd")},
                                 {"iconFid", foundation::Value::null()}}),
        nullptr));
    auto odd = QZScreenIconView::create({0, 0, 75, 90}, fromServer);
    EXPECT_TRUE(odd->iconImageView()->imageURL().empty());
    // A package name containing path separators resolves to no bundle image at all, so the view
    // has no picture rather than a wrong one.
    EXPECT_FALSE(odd->iconImageView()->image());
}

TEST_F(IconViewTest, BadgeMarksAndDescriptionInDumps) {
    auto model = app("com.a", {}, "YES");
    model->isInstalling = "YES";
    // The model is marked as installing, which is what makes the view show its veil.
    auto icon = QZScreenIconView::create({0, 0, 75, 90}, model);
    EXPECT_EQ(icon->systemAppTag(), QZScreenIconView::kApplicationTag);
    EXPECT_TRUE(icon->isShowingShadowView());
    EXPECT_EQ(icon->accessibilityLabel(), "App com.a");

    icon->setBadgeNum(12);
    EXPECT_EQ(icon->badgeLabel()->text(), "12");
    EXPECT_FALSE(icon->badgeLabel()->isHidden());
    // A zero count both clears the text and hides the badge; it does not leave "0" showing.
    icon->setBadgeNum(0);
    EXPECT_EQ(icon->badgeLabel()->text(), "");
    EXPECT_TRUE(icon->badgeLabel()->isHidden());

    icon->setIsRecommand(true);
    icon->setBadgeNum(2);
    icon->setTag(7);
    // Only the first line of the dump is checked, which is the icon's own description before its
    // subviews.
    const auto line = ui::dump(icon).substr(0, ui::dump(icon).find('\n'));
    EXPECT_NE(line.find("name=\"App com.a\" installing recommended badge=2 tag=7"), std::string::npos) << line;

    model->isInstalling = "NO";
    // Assigning the updated model again is what clears the veil; changing the field alone is not
    // checked to be enough.
    icon->setLoveIconModel(model);
    icon->setIsRecommand(false);
    EXPECT_FALSE(icon->isShowingShadowView());
    EXPECT_FALSE(icon->isShowingRecommandMark());

    auto longName = app("com.long");
    // A 10000-character name must keep the label at a single 14-point row and must still render to
    // a non-empty PNG.
    longName->appName = std::string(10000, 'x');
    auto big = QZScreenIconView::create({0, 0, 75, 90}, longName);
    big->layoutIfNeeded();
    EXPECT_EQ(big->menuLabel()->frame().height(), 14);
    EXPECT_FALSE(ui::renderToPngData(*big, 1).empty());
}

TEST_F(IconViewTest, TapsAndLongPressPhasesReachTheDelegates) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 375, 667});
    // The window is made key and visible so that simulated touches can hit-test the icon.
    window->makeKeyAndVisible();
    auto recorder = std::make_shared<Recorder>();
    auto icon = QZScreenIconView::create({20, 100, 75, 90}, app("com.a"));
    icon->setFavoriteIconDelegate(recorder);
    icon->setFavoriteIconLongGestureDelegate(recorder);
    window->addSubview(icon);
    // Pending layout and animation work is allowed to finish before any touch is sent.
    uit::settle();

    ASSERT_TRUE(uit::tap(icon));
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"tap com.a"}));

    recorder->calls.clear();
    // A long press reports "edit" first and then "begin", and ends with "end". Any number of
    // "move" entries may come in between, hence the lower bound on the size and the checks on the
    // ends only.
    ASSERT_TRUE(uit::longPress(icon));
    ASSERT_GE(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls.front(), "edit");
    EXPECT_EQ(recorder->calls[1], "begin");
    EXPECT_EQ(recorder->calls.back(), "end");

    // The other phases (set from outside, which runs the icon's action), and the states that send nothing.
    recorder->calls.clear();
    // This assumes the long-press recognizer is the first one attached to the icon.
    auto press = std::dynamic_pointer_cast<ui::LongPressGestureRecognizer>(icon->gestureRecognizers().front());
    ASSERT_TRUE(press);
    for (auto state : {ui::GestureRecognizer::State::Changed, ui::GestureRecognizer::State::Cancelled,
                       ui::GestureRecognizer::State::Failed, ui::GestureRecognizer::State::Possible})
        press->forceState(state);
    // Forcing Changed and Cancelled reaches the delegate, while Failed and Possible send nothing.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"move", "cancel"}));

    // An installing application ignores taps and shows its veil.
    recorder->calls.clear();
    auto installing = app("com.b");
    installing->isInstalling = "YES";
    icon->setLoveIconModel(installing);
    ASSERT_TRUE(uit::tap(icon));
    // The tap is still delivered to the view, but an installing application forwards nothing to
    // the delegate.
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_TRUE(icon->isShowingShadowView());

    // Delegates are held weakly.
    recorder.reset();
    // Once the only strong reference to the recorder is gone, a tap must still succeed with no
    // delegate left to call.
    icon->setLoveIconModel(app("com.c"));
    EXPECT_TRUE(uit::tap(icon));
}

}  // namespace
