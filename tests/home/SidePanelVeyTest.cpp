// The alternative side panel's section views: the profile, the used
// devices, the section header, the messages, and their pictures on the
// panel's dark blur.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "tests/home/HomeFixture.h"
#include "tests/support/UiTestHelpers.h"
#include "view/QZImageTool.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/GradientLayer.h"
#include "tests/support/HttpsTestServer.h"
#include "view/home/leftSlideVey/QZBezierPathView.h"
#include "view/home/leftSlideVey/QZPersionalMessVeyView.h"
#include "view/home/leftSlideVey/QZPersionalSecVeyMessageView.h"
#include "view/home/leftSlideVey/QZPersionalTableViewVeyHeaderView.h"
#include "view/home/leftSlideVey/QZPersionalUsedDeviceVeyView.h"
#include "view/home/leftSlideVey/QZPersionalVerifyWayView.h"
#include "view/home/leftSlideVey/QZPolicyDisplayAllView.h"

namespace uit = test::uitest;

namespace {

// Builds a dictionary of string values from key/value pairs. A repeated key keeps its last value.
foundation::Value dict(std::initializer_list<std::pair<const char*, const char*>> entries) {
    foundation::Value::Dictionary d;
    for (const auto& [key, value] : entries) d[key] = foundation::Value(value);
    return foundation::Value(d);
}

// n device records named "iPhone 0" … "iPhone n−1", all with the same time, under the "device" and
// "time" keys that the used-device view reads.
foundation::Value::Array devices(std::size_t n) {
    foundation::Value::Array list;
    for (std::size_t i = 0; i < n; ++i)
        list.push_back(dict({{"device", ("iPhone " + std::to_string(i)).c_str()}, {"time", "2024-01-02 10:00"}}));
    return list;
}

// Fixture for the alternative panel's section views. Each test gets its own key window, and views
// are checked either alone or after show().
class SidePanelVeyTest : public home_test::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window_->makeKeyAndVisible();
    }
    // Adds the view to the window and settles it. It returns the same pointer, so a view can be
    // created and shown in one expression.
    template <class V>
    std::shared_ptr<V> show(std::shared_ptr<V> view) {
        window_->addSubview(view);
        uit::settle();
        return view;
    }
    // Returns null when nothing carries the tag or when the tagged view is not a Label.
    std::shared_ptr<ui::Label> labelTagged(ui::View& view, long tag) {
        return std::dynamic_pointer_cast<ui::Label>(view.viewWithTag(tag));
    }
    std::shared_ptr<ui::Window> window_;
};

// The header's delegate: records the sections it is told of.
class Listener : public ui::Object, public QZPersionalTableViewVeyHeaderViewDelegate {
public:
    // Records each section number, so the test can see which section the header forwarded.
    void showOrHideMessageMethondWith(std::int64_t section) override { sections.push_back(section); }
    std::vector<std::int64_t> sections;
};

// Unlike the main panel, an empty dictionary leaves the phone line empty instead of showing a
// placeholder.
TEST_F(SidePanelVeyTest, ProfileLinesAndAvatarRefresh) {
    auto bare = show(QZPersionalMessVeyView::initWithFrame({}, foundation::Value(foundation::Value::Dictionary{})));
    EXPECT_EQ(bare->userNameLabel()->text(), "");
    EXPECT_EQ(bare->phonenumberLabel()->text(), "");
    EXPECT_EQ(bare->companyMessLabel()->text(), " - ");

    auto view = QZPersionalMessVeyView::initWithFrame(
        {0, 0, 375, 120},
        dict({{"userRealName", "Ann Lee"}, {"userPhoneNumber", "13800000000"}, {"company", "Acme"}, {"companyCode", "a1"}}));
    show(view);
    EXPECT_EQ(view->companyMessLabel()->text(), "Acme - a1");
    // The name starts at 87.5 = 20 + 55 + 12.5, right of the 55-point avatar. The three lines sit
    // at y 40, 65 and 82.
    EXPECT_EQ(view->headerView()->frame(), (ui::Rect{20, 40, 55, 55}));
    const auto name = view->userNameLabel()->frame();
    EXPECT_DOUBLE_EQ(name.x(), 87.5);
    EXPECT_DOUBLE_EQ(name.y(), 40);
    EXPECT_DOUBLE_EQ(view->phonenumberLabel()->frame().y(), 65);
    EXPECT_DOUBLE_EQ(view->companyMessLabel()->frame().y(), 82);
    // Each line is as wide as its text.
    EXPECT_DOUBLE_EQ(name.width(), view->userNameLabel()->intrinsicContentSize().width);
    EXPECT_LT(view->companyMessLabel()->frame().width(), name.width() + 40);

    // A picture the user chose meanwhile shows on the next refresh, whatever the texts.
    auto square = std::make_shared<ui::View>(ui::Rect{0, 0, 7, 7});
    square->setBackgroundColor(ui::Color::rgb(200, 30, 30));
    ASSERT_TRUE(ui::renderToPng(*square, QZImageTool::pathOfAvatar(), 1));
    view->refreshDataWithName("", "", "", "");
    EXPECT_EQ(view->userNameLabel()->text(), "");
    EXPECT_EQ(view->companyMessLabel()->text(), " - ");
    ASSERT_TRUE(view->headerView()->image());
    EXPECT_EQ(view->headerView()->image()->size(), (ui::Size{7, 7}));

    auto before = view->headerView()->image();
    view->setMessageWith(dict({{"userRealName", "Bo"}}));
    EXPECT_EQ(view->headerView()->image(), before) << "no \"imageViewHead\" keeps the avatar";
    EXPECT_EQ(view->userNameLabel()->text(), "Bo");
}

// Rows are found by tag: icon 3000 + i, name 2000 + i, time 1000 + i. All five rows are built, yet
// those from index 2 start hidden. Row i's icon is at y = 16.5 + 25 × i. The first row uses a
// 14-point font and full alpha, the others 12 points and 0.5. Each time label sits 4 points after
// its name.
TEST_F(SidePanelVeyTest, DeviceRowsByTag) {
    auto view = QZPersionalUsedDeviceVeyView::initWithFrame({0, 0, 375, 120});
    view->setIsShowAllMess(true);
    view->createTheInterfaceOfUsedDeviceViewConstraintWith(devices(5));
    show(view);
    for (long i = 0; i < 5; ++i) {
        const bool folded = i >= 2;
        auto icon = view->viewWithTag(3000 + i);
        auto name = labelTagged(*view, 2000 + i), time = labelTagged(*view, 1000 + i);
        ASSERT_TRUE(icon && name && time) << i;
        EXPECT_EQ(icon->isHidden(), folded) << i;
        EXPECT_EQ(name->isHidden(), folded) << i;
        EXPECT_EQ(time->isHidden(), folded) << i;
        EXPECT_EQ(name->text(), "iPhone " + std::to_string(i));
        EXPECT_DOUBLE_EQ(icon->frame().y(), 16.5 + 25 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(name->font().size, i == 0 ? 14 : 12) << i;
        EXPECT_DOUBLE_EQ(time->alpha(), i == 0 ? 1 : 0.5) << i;
        EXPECT_DOUBLE_EQ(time->frame().x(), name->frame().maxX() + 4);
    }
    // The first name starts at 21.5 + 12.5 + 4 = 38.
    EXPECT_DOUBLE_EQ(view->viewWithTag(2000)->frame().x(), 21.5 + 12.5 + 4);

    // Counts rows by walking icon tags from 3000 up to the first gap.
    const auto rowsBuilt = [](std::optional<foundation::Value::Array> list, bool showAll) {
        auto v = QZPersionalUsedDeviceVeyView::initWithFrame({0, 0, 375, 120});
        v->setIsShowAllMess(showAll);
        v->createTheInterfaceOfUsedDeviceViewConstraintWith(list);
        long rows = 0;
        while (v->viewWithTag(3000 + rows)) ++rows;
        return std::make_pair(rows, v);
    };
    // Folded, 5 devices give 2 rows and 2 give 2. An empty list with showAll gives none. No list
    // at all gives 3 placeholder rows, where the first name is empty and time 1001 shows while
    // 1002 is hidden. With showAll, 500 devices give 500 rows, with no cap.
    EXPECT_EQ(rowsBuilt(devices(5), false).first, 2);
    EXPECT_EQ(rowsBuilt(devices(2), false).first, 2);
    EXPECT_EQ(rowsBuilt(devices(0), true).first, 0);
    auto [rows, none] = rowsBuilt(std::nullopt, false);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(labelTagged(*none, 2000)->text(), "");
    EXPECT_TRUE(none->viewWithTag(1002)->isHidden());
    EXPECT_FALSE(none->viewWithTag(1001)->isHidden());
    EXPECT_EQ(rowsBuilt(devices(500), true).first, 500);

    // The fixed-frame builder tags nothing, so tag lookups on its rows return null.
    auto fixed = QZPersionalUsedDeviceVeyView::initWithFrame({0, 0, 375, 120});
    fixed->createTheInterfaceOfUsedDeviceViewWith(devices(2));
    EXPECT_EQ(fixed->viewWithTag(3000), nullptr) << "the fixed-frame rows carry no tags";
}

// The header's second argument picks the button state: "0" is selected with "Show less", "1" is
// unselected with "Show all", and "3" hides the button but keeps the title.
TEST_F(SidePanelVeyTest, HeaderButtonAndDelegate) {
    const ui::Rect frame{0, 0, 375, 27.5};
    auto selected = QZPersionalTableViewVeyHeaderView::initWithFrame(frame, "0");
    auto normal = QZPersionalTableViewVeyHeaderView::initWithFrame(frame, "1");
    auto none = QZPersionalTableViewVeyHeaderView::initWithFrame(frame, "3");
    EXPECT_TRUE(selected->showDetailBtn()->isSelected());
    EXPECT_EQ(selected->showDetailBtn()->currentTitle(), "Show less");
    EXPECT_FALSE(normal->showDetailBtn()->isSelected());
    EXPECT_EQ(normal->showDetailBtn()->currentTitle(), "Show all");
    EXPECT_TRUE(none->showDetailBtn()->isHidden());
    EXPECT_FALSE(none->titleLabel()->isHidden());

    // A delegate that does not answer: nothing changes, the button stays usable.
    auto bystander = std::make_shared<ui::View>();
    normal->setViewDelegate(bystander);
    normal->showDetailBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(normal->showDetailBtn()->isSelected());
    EXPECT_TRUE(normal->showDetailBtn()->isUserInteractionEnabled());

    auto listener = std::make_shared<Listener>();
    normal->setViewDelegate(listener);
    normal->setHeaderSection(3);
    normal->showDetailBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(listener->sections, (std::vector<std::int64_t>{3}));
    // The header only forwards its section; toggling the button is left to the delegate.
    EXPECT_FALSE(normal->showDetailBtn()->isSelected()) << "the panel toggles the button, not the header";
    listener.reset();
    // The delegate is held weakly, so once it is released this tap must reach nothing and must not
    // crash.
    normal->showDetailBtn()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // held weakly

    // The band's rounded mask follows a resize.
    show(normal);
    // viewConstraint() is called before the resize so that the mask is rebuilt from the new size.
    // At 300 × 40 the band's mask measures 285 × 40.
    normal->viewConstraint();
    normal->setFrame({0, 0, 300, 40});
    uit::settle();
    auto mask = std::dynamic_pointer_cast<ui::ShapeLayer>(normal->bandView()->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->path().bounds(), (ui::Rect{0, 0, 285, 40}));
}

// Message rows are tagged dot 600 + i and text 100 + i. At a width of 375, row i's text frame is
// (37.5, 3 + 37.5 × i, 307.5, 33). With showAll, five rows are built and those from index 3 are
// hidden.
TEST_F(SidePanelVeyTest, MessageRowsAndHeights) {
    std::vector<std::string> five{"one", "two", "three", "four", "five"};
    auto view = QZPersionalSecVeyMessageView::initWithFrame({0, 0, 375, 142.5});
    view->setAllDataArray(five);
    view->setIsShowAll(true);
    view->createTheInterfaceOfSecMessageView();
    for (long i = 0; i < 5; ++i) {
        auto dot = view->viewWithTag(600 + i);
        auto text = labelTagged(*view, 100 + i);
        ASSERT_TRUE(dot && text) << i;
        EXPECT_EQ(dot->isHidden(), i >= 3) << i;
        EXPECT_EQ(text->isHidden(), i >= 3) << i;
        EXPECT_EQ(text->frame(), (ui::Rect{37.5, 3 + 37.5 * static_cast<double>(i), 307.5, 33}));
    }

    // Folded, only three rows are built at all: tag 102 exists and 103 does not.
    auto folded = QZPersionalSecVeyMessageView::initWithFrame({0, 0, 375, 142.5});
    folded->setAllDataArray(five);
    folded->createTheInterfaceOfSecMessageView();
    EXPECT_TRUE(folded->viewWithTag(102));
    EXPECT_FALSE(folded->viewWithTag(103));

    // An empty list still builds one row, with dot 600 and a fixed praise text, and nothing more.
    auto empty = QZPersionalSecVeyMessageView::initWithFrame({0, 0, 375, 142.5});
    empty->setAllDataArray(std::vector<std::string>{});
    empty->createTheInterfaceOfSecMessageView();
    ASSERT_TRUE(empty->viewWithTag(600));
    EXPECT_EQ(labelTagged(*empty, 100)->text(), "亲,您没有违规操作,给你点个赞!");
    EXPECT_FALSE(empty->viewWithTag(601));

    struct Case {
        std::optional<std::size_t> count;
        bool showAll;
        double height;
    };
    // judgeTheHeighOfRowWith, as tabulated: no list or zero messages give 50, then 1 → 60, 2 →
    // 87.5, 3 → 115. Folded, 4 stays at 115, while showAll gives 145, and 6 with showAll gives
    // 200.
    for (const auto& c : std::vector<Case>{{std::nullopt, false, 50}, {std::nullopt, true, 50}, {0, true, 50},
                                           {1, false, 60}, {1, true, 60}, {2, false, 87.5}, {2, true, 87.5},
                                           {3, false, 115}, {3, true, 115}, {4, false, 115}, {4, true, 145},
                                           {6, true, 200}}) {
        auto v = QZPersionalSecVeyMessageView::initWithFrame({});
        v->setIsShowAll(c.showAll);
        QZPersionalSecVeyMessageView::Messages messages;
        if (c.count) messages = std::vector<std::string>(*c.count, "m");
        EXPECT_DOUBLE_EQ(v->judgeTheHeighOfRowWith(messages), c.height)
            << (c.count ? std::to_string(*c.count) : "none") << " " << c.showAll;
    }

    auto longOne = QZPersionalSecVeyMessageView::initWithFrame({0, 0, 375, 142.5});
    // A 2000-character message is held to two lines. Showing it checks that layout copes with the
    // long text.
    longOne->setAllDataArray(std::vector<std::string>{std::string(2000, 'x')});
    longOne->createTheInterfaceOfSecMessageView();
    EXPECT_EQ(labelTagged(*longOne, 100)->numberOfLines(), 2);
    show(longOne);
}

// Puts the icon ids on the row's icon panel before commonInit runs. The icon counts checked later
// follow these ids. The detail line reads "N apps" for N ids.
std::shared_ptr<QZPolicyDisplayAllView> policyRow(std::vector<std::string> fids) {
    auto row = QZPolicyDisplayAllView::initWithFrame({0, 0, 375, 87.5});
    row->backView()->setBtnImageArray(std::move(fids));
    row->commonInit();
    row->titleText("Copy and paste");
    row->detailText(std::to_string(row->backView()->btnImageArray().size()) + " apps");
    return row;
}

// Puts the row in `host` by its top edge and width, so that its height follows its content.
std::shared_ptr<QZPolicyDisplayAllView> place(std::shared_ptr<QZPolicyDisplayAllView> row,
                                              const std::shared_ptr<ui::View>& host, double top, double width = 375) {
    host->addSubview(row);
    // Only leading, top and width are fixed, so the row's height comes from its content and the
    // tests can watch it grow.
    row->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(host);
        make.top().equalTo(host).offset(top);
        make.width().equalTo(width);
    });
    uit::settle();
    return row;
}

// Closed, the row shows "ic_more" and its icon panel is hidden with a height of 0. The tap swaps
// the image at once, but the panel stays hidden until the grow animation ends, somewhere between
// 0.39 s and 0.41 s.
TEST_F(SidePanelVeyTest, PolicyRowOpensAndCloses) {
    auto row = place(policyRow({"a1", "a2", "a3", "a4", "a5", "a6", "a7"}), window_, 0);
    auto& button = *row->openButton();
    auto panel = row->backView();
    EXPECT_FALSE(button.isSelected());
    ASSERT_TRUE(button.currentImage());
    EXPECT_EQ(button.currentImage()->name(), "ic_more");
    EXPECT_TRUE(panel->isHidden());
    EXPECT_DOUBLE_EQ(panel->frame().height(), 0);
    const double closedHeight = row->frame().height();

    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(button.currentImage());
    EXPECT_EQ(button.currentImage()->name(), "ic_arrow_close");
    EXPECT_TRUE(panel->isHidden()) << "the icons show when the panel has grown";
    uit::advance(0.39);
    EXPECT_TRUE(panel->isHidden());
    uit::advance(0.02);
    EXPECT_FALSE(panel->isHidden());
    // Seven icons fill two rows: 18 + 49.5 + 40 + 18 = 125.5. The panel is 36 points narrower than
    // the row.
    EXPECT_DOUBLE_EQ(panel->frame().height(), 125.5);
    EXPECT_DOUBLE_EQ(panel->frame().width(), 375 - 36);
    ASSERT_EQ(panel->subviews().size(), 7u);
    // The columns start at 14 and step by 68.75. Icon k sits in column k % 5, and the second row
    // starts at 18 + 49.5 = 67.5.
    const double columns[] = {14, 82.75, 151.5, 220.25, 289};
    for (std::size_t k = 0; k < 7; ++k) {
        EXPECT_DOUBLE_EQ(panel->subviews()[k]->frame().x(), columns[k % 5]) << k;
        EXPECT_DOUBLE_EQ(panel->subviews()[k]->frame().y(), k < 5 ? 18 : 67.5) << k;
    }
    EXPECT_DOUBLE_EQ(row->frame().height(), closedHeight + 125.5) << "the row follows its panel";

    // Closing hides the panel at once; its height reaches 0 by the end of the 0.4 s animation.
    button.sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(panel->isHidden());
    uit::advance(0.4);
    EXPECT_DOUBLE_EQ(panel->frame().height(), 0);
    row->lineHidden(true);
    uit::settle();
    EXPECT_DOUBLE_EQ(row->frame().height(), closedHeight) << "a hidden divider keeps the height";
}

// Pitch = (width − 14 − 10 − 40) / 4. For 339 this is 275 / 4 = 68.75. For 20 it would be
// negative, so it is held at 0.
TEST_F(SidePanelVeyTest, PolicyIconPanelEdges) {
    EXPECT_DOUBLE_EQ(QZBezierPathView::columnPitch(375 - 36), 68.75);
    EXPECT_DOUBLE_EQ(QZBezierPathView::columnPitch(20), 0) << "too narrow for five: the columns pile up, never run back";

    // An empty list builds no icon and opens to nothing.
    auto empty = place(policyRow({}), window_, 0);
    EXPECT_TRUE(empty->backView()->subviews().empty());
    empty->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    uit::advance(0.4);
    EXPECT_DOUBLE_EQ(empty->backView()->frame().height(), 0);

    // Folded to two rows, at most ten icons are built.
    auto folded = std::make_shared<QZBezierPathView>();
    folded->setBtnImageArray(std::vector<std::string>(13, "f"));
    folded->createTheInterfaceOfPolicyDisplayNameView();
    EXPECT_EQ(folded->subviews().size(), 10u);

    // A 10 KiB id still yields exactly one icon.
    auto huge = place(policyRow({std::string(10 * 1024, 'z')}), window_, 100);
    EXPECT_EQ(huge->backView()->subviews().size(), 1u);
}

// Edges count as inside, so an icon flush with the panel's edge passes.
bool within(const ui::Rect& inner, const ui::Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

// The side panel takes 85 % of the screen: the icons follow the row's own
// width, so every icon of an open row lies inside it, whatever the count.
TEST_F(SidePanelVeyTest, PolicyIconsStayInsideTheirRow) {
    // Covers three screen widths and icon counts from none to ten rows. The row width is 85 % of
    // the screen, and the panel is 36 points narrower than the row.
    for (const double screenWidth : {320.0, 375.0, 414.0}) {
        ui::Screen::main().setSize({screenWidth, 667});
        for (const std::size_t count : {0u, 1u, 5u, 6u, 50u}) {
            SCOPED_TRACE("screen " + ui::formatNumber(screenWidth) + ", " + std::to_string(count) + " applications");
            const double width = screenWidth * 0.85;
            auto row = place(policyRow(std::vector<std::string>(count, "fid")), window_, 0, width);
            const double closedHeight = row->frame().height();
            row->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
            uit::advance(0.4);

            auto panel = row->backView();
            const auto inRow = panel->frame();
            EXPECT_DOUBLE_EQ(inRow.width(), width - 36);
            EXPECT_TRUE(within(inRow, row->bounds())) << ui::toString(inRow);
            // (count + 4) / 5 rounds up: 6 icons give 2 rows and a height of 125.5, and 50 give 10
            // rows, 18 + 445.5 + 40 + 18 = 521.5.
            const std::size_t rows = (count + 4) / 5;
            EXPECT_DOUBLE_EQ(inRow.height(), rows ? 18 + 49.5 * static_cast<double>(rows - 1) + 40 + 18 : 0);
            EXPECT_DOUBLE_EQ(row->frame().height(), closedHeight + inRow.height()) << "the row grows with its icons";
            ASSERT_EQ(panel->subviews().size(), count);
            for (const auto& icon : panel->subviews())
                EXPECT_TRUE(within(icon->frame(), panel->bounds()))
                    << ui::toString(icon->frame()) << " in " << ui::toString(panel->bounds());
            // A full row of five runs from 14 points in to 10 points before the panel's end.
            if (count >= 5) {
                EXPECT_DOUBLE_EQ(panel->subviews()[4]->frame().maxX(), inRow.width() - 10);
            }
            // Removed so the next row is placed alone at the top of the window.
            row->removeFromSuperview();
        }
    }
}

// The file server address is given with a blank inside its path, and the file id as "ab 12". The
// request must reach the path without the blank and carry fId=ab12, together with a "Range:
// bytes=0-" header. The reply body is not an image; only the request is checked.
TEST_F(SidePanelVeyTest, PolicyIconsRequestedWithoutBlanks) {
    test::HttpsTestServer server;
    // The client is made to accept the test server's certificate authority, so the HTTPS request
    // can complete.
    net::HttpClient::shared().setSystemCaFile(server.caCertPath());
    server.on("GET", "/rynserver/file", [](const test::RecordedRequest&) {
        test::ScriptedReply reply;
        reply.contentType = "image/png";
        reply.body = "not a picture";
        return reply;
    });
    store().setFileServerAddr(server.baseUrl() + "/rynserver /file");
    store().setLoginCompanyCode("corp01");
    place(policyRow({"ab 12"}), window_, 0);
    ASSERT_TRUE(runUntil([&] { return !server.requests("/rynserver/file").empty(); }));
    const auto request = server.requests("/rynserver/file").front();
    EXPECT_NE(request.target.find("?userId=u1&companyCode=corp01&fId=ab12"), std::string::npos) << request.target;
    EXPECT_EQ(request.header("Range").value_or(""), "bytes=0-");
}

// The rating counts the kinds of character present among letters, digits and others, and is never
// below 1. An empty or single-kind password gives 1, "ab!" gives 2, and "a1!" gives 3. Non-ASCII
// letters count as the third kind.
TEST_F(SidePanelVeyTest, SecurityRating) {
    const std::pair<const char*, int> ratings[] = {{"", 1},     {"123", 1}, {"abc", 1}, {"abc123", 2},
                                                   {"ab!", 2},  {"a1!", 3}, {"!!!", 1}, {"密码1a", 3}};
    for (const auto& [password, rating] : ratings)
        EXPECT_EQ(QZPersionalVerifyWayView::checkIsHaveNumAndLetter(password), rating) << password;

    struct Case {
        const char* password;
        bool gesture, biometric;
        int on;
        double thirds;
        const char* level;
        ui::Color to;
    };
    // protectionsOn, as tabulated: a gesture adds one, biometrics add one, and "a1!" adds one
    // where "abc123" adds none. The fill is max(on, 1) thirds of 375 − 70, for example 2 × 305 / 3
    // ≈ 203.3. The level reads "Weak" for 0–1, "Fair" for 2 and "Safe" for 3, each with its own
    // end colour.
    const Case cases[] = {
        {"abc123", false, false, 0, 1, "Weak", ui::Color::rgb(255, 104, 87)},
        {"abc123", true, false, 1, 1, "Weak", ui::Color::rgb(255, 104, 87)},
        {"a1!", true, false, 2, 2, "Fair", ui::Color::rgb(83, 160, 253)},
        {"a1!", true, true, 3, 3, "Safe", ui::Color::rgb(103, 255, 130)},
    };
    for (const auto& c : cases) {
        store().setClientPassword(std::string(c.password));
        store().setGestureLockOpen(c.gesture);
        store().setIsSetFingerVerification(c.biometric);
        auto view = QZPersionalVerifyWayView::initWithFrame({0, 0, 375, 132.5});
        EXPECT_EQ(view->protectionsOn(), c.on);
        EXPECT_DOUBLE_EQ(view->fillView()->frame().width(), c.thirds * (375 - 70) / 3) << c.on;
        EXPECT_EQ(view->levelLabel()->text(), c.level);
        ASSERT_EQ(view->gradient()->colors().size(), 2u);
        EXPECT_EQ(view->gradient()->colors()[1], c.to);
        EXPECT_EQ(view->iconAt(1)->image()->name(), c.gesture ? "ic_gesture_l_c" : "ic_gesture_l");
        EXPECT_EQ(view->iconAt(0)->image()->name(), c.on >= 2 ? "ic_complex_l_c" : "ic_complex_l");
    }
}

// Column 2 shows Face ID at 414 × 896 and Touch ID at 390 × 844. On a 320-point screen the names
// drop from 12 to 11 points.
TEST_F(SidePanelVeyTest, SecurityColumnsByScreen) {
    struct Case {
        ui::Size screen;
        const char* icon;
        const char* name;
        double fontSize;
    };
    const Case cases[] = {{{414, 896}, "ic_faceid_l", "Face ID", 12},
                          {{390, 844}, "ic_fingerprint_l", "Touch ID", 12},
                          {{320, 568}, "ic_fingerprint_l", "Touch ID", 11}};
    for (const auto& c : cases) {
        ui::Screen::main().setSize(c.screen);
        auto view = QZPersionalVerifyWayView::initWithFrame({0, 0, c.screen.width, 132.5});
        EXPECT_EQ(view->iconAt(2)->image()->name(), c.icon);
        EXPECT_EQ(view->nameAt(2)->text(), c.name);
        EXPECT_DOUBLE_EQ(view->nameAt(0)->font().size, c.fontSize);
    }
}

// Draws each section over a dark backdrop. The views end near y = 470 points, so the pixel at (5,
// 1300) shows bare backdrop, and over 1000 pixels in the top 1000 rows must differ from it.
TEST_F(SidePanelVeyTest, PictureOnTheDarkBlur) {
    auto blur = std::make_shared<ui::View>(ui::Screen::main().bounds());
    blur->setBackgroundColor(ui::Color::rgb(28, 32, 44));
    window_->addSubview(blur);
    auto profile = QZPersionalMessVeyView::initWithFrame(
        {}, dict({{"userRealName", "Ann Lee"}, {"userPhoneNumber", "13800000000"}, {"company", "Acme"},
                  {"companyCode", "acme01"}}));
    profile->setFrame({0, 0, 375, 110});
    blur->addSubview(profile);
    auto messagesHeader = QZPersionalTableViewVeyHeaderView::initWithFrame({0, 120, 375, 27.5}, "1");
    messagesHeader->titleText("Messages");
    blur->addSubview(messagesHeader);
    auto messages = QZPersionalSecVeyMessageView::initWithFrame({7.5, 147.5, 360, 142.5});
    messages->setAllDataArray(std::vector<std::string>{
        "Mail has a new version", "A rather long message about a policy change that wraps onto a second line "
                                  "and then goes on well past the end of it",
        "CRM is recommended for you", "hidden while folded"});
    messages->createTheInterfaceOfSecMessageView();
    blur->addSubview(messages);
    auto devicesHeader = QZPersionalTableViewVeyHeaderView::initWithFrame({0, 300, 375, 27.5}, "0");
    devicesHeader->titleText("Used devices");
    blur->addSubview(devicesHeader);
    auto used = QZPersionalUsedDeviceVeyView::initWithFrame({7.5, 327.5, 360, 80});
    used->setIsShowAllMess(true);
    used->createTheInterfaceOfUsedDeviceViewConstraintWith(devices(3));
    blur->addSubview(used);
    auto praise = QZPersionalSecVeyMessageView::initWithFrame({7.5, 420, 360, 50});
    praise->setAllDataArray(std::vector<std::string>{});
    praise->createTheInterfaceOfSecMessageView();
    blur->addSubview(praise);
    uit::settle();
    const auto path = picture(*window_, root(), "side-panel-vey");
    auto bitmap = ui::readPng(path);
    ASSERT_TRUE(bitmap);
    EXPECT_GT(bitmap->countDifferent(0, 0, 750, 1000, bitmap->at(5, 1300)), 1000);
}

// The password "a1!" together with an open gesture lock gives two protections. The open row shows
// seven icons and the closed one two with its divider hidden. The 0.4 s advance lets the open
// animation finish before the picture is taken.
TEST_F(SidePanelVeyTest, PictureOfLevelAndPolicies) {
    auto blur = std::make_shared<ui::View>(ui::Screen::main().bounds());
    blur->setBackgroundColor(ui::Color::rgb(28, 32, 44));
    window_->addSubview(blur);
    store().setClientPassword(std::string("a1!"));
    store().setGestureLockOpen(true);
    auto levelHeader = QZPersionalTableViewVeyHeaderView::initWithFrame({0, 20, 375, 27.5}, "3");
    levelHeader->titleText("Security level");
    blur->addSubview(levelHeader);
    blur->addSubview(QZPersionalVerifyWayView::initWithFrame({7.5, 47.5, 360, 132.5}));
    auto policyHeader = QZPersionalTableViewVeyHeaderView::initWithFrame({0, 200, 375, 27.5}, "3");
    policyHeader->titleText("Application policies");
    blur->addSubview(policyHeader);
    auto open = place(policyRow({"a1", "a2", "a3", "a4", "a5", "a6", "a7"}), blur, 227.5);
    auto closed = place(policyRow({"b1", "b2"}), blur, 460);
    closed->titleText("Screenshots");
    closed->lineHidden(true);
    open->openButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    uit::advance(0.4);
    const auto path = picture(*window_, root(), "side-panel-vey-level");
    auto bitmap = ui::readPng(path);
    ASSERT_TRUE(bitmap);
    EXPECT_GT(bitmap->countDifferent(0, 0, 750, 1000, bitmap->at(5, 1300)), 1000);
}

}  // namespace
