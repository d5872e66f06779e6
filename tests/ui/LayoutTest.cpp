// Frames from constraints: edges, insets, centres, sizes, equal sizes,
// spacing, priorities and inequalities, intrinsic sizes, safe areas and
// scroll content.

#include <gtest/gtest.h>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

using ui::Rect;
using ui::View;

namespace {

class LayoutTest : public test::LumenhallTest {
protected:
    std::shared_ptr<View> root = std::make_shared<View>(Rect{0, 0, 320, 480});
    std::shared_ptr<View> add(Rect frame = {}) {
        auto v = std::make_shared<View>(frame);
        root->addSubview(v);
        return v;
    }
};

TEST_F(LayoutTest, EdgesInsetsCentresAndSizes) {
    auto filled = add(), inset = add(), centred = add(), sized = add();
    filled->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    inset->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root).insets({10, 20, 30, 40}); });
    centred->makeConstraints([&](ui::ConstraintMaker& make) {
        make.center().equalTo(root);
        make.size().equalTo(ui::Size{100, 50});
    });
    sized->makeConstraints([&](ui::ConstraintMaker& make) {
        make.right().equalTo(root).offset(-15);
        make.bottom().equalTo(root).offset(-8);
        make.width().equalTo(root->widthAnchor()).multipliedBy(0.5);
        make.height().equalTo(36);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(filled->frame(), (Rect{0, 0, 320, 480}));
    EXPECT_EQ(inset->frame(), (Rect{20, 10, 260, 440}));
    EXPECT_EQ(centred->frame(), (Rect{110, 215, 100, 50}));
    EXPECT_EQ(sized->frame(), (Rect{145, 436, 160, 36}));
}

TEST_F(LayoutTest, SiblingSpacingAndEqualWidths) {
    // Two buttons side by side with 10 points between them and 15 at the edges, of equal width.
    auto a = add(), b = add(), below = add();
    a->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(root).offset(15);
        make.top().equalTo(root).offset(100);
        make.height().equalTo(44);
    });
    b->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(a->rightAnchor()).offset(10);
        make.right().equalTo(root).offset(-15);
        make.top().height().equalTo(a);
        make.width().equalTo(a);
    });
    below->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(a->bottomAnchor()).offset(8);
        make.left().right().equalTo(root);
        make.height().equalTo(20);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(a->frame(), (Rect{15, 100, 140, 44}));
    EXPECT_EQ(b->frame(), (Rect{165, 100, 140, 44}));
    EXPECT_EQ(below->frame(), (Rect{0, 152, 320, 20}));
}

TEST_F(LayoutTest, ConstantChangesAndRemakeMoveTheView) {
    auto v = add();
    std::shared_ptr<ui::LayoutConstraint> top;
    v->makeConstraints([&](ui::ConstraintMaker& make) {
        top = make.top().equalTo(root).offset(50).constraint();
        make.left().right().equalTo(root);
        make.height().equalTo(10);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().y(), 50);
    top->setConstant(80);
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().y(), 80);
    v->updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(30); });
    EXPECT_EQ(v->constraints().size(), 4u) << "update changes the matching constraint";
    v->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(root).inset(5);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{5, 5, 310, 470}));
    EXPECT_EQ(v->constraints().size(), 4u);
}

TEST_F(LayoutTest, PrioritiesAndInequalitiesDecideConflicts) {
    auto v = add(), w = add();
    v->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().equalTo(root);
        make.width().equalTo(500).priorityHigh();         // too wide, and only wished for
        make.width().lessThanOrEqualTo(root);             // required
        make.height().greaterThanOrEqualTo(40);
        make.height().equalTo(10).priorityLow();
    });
    w->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().equalTo(root);
        make.width().equalTo(100);
        make.width().equalTo(200);  // contradicts a required one: left out
        make.height().equalTo(1);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame(), (Rect{0, 0, 320, 40}));
    EXPECT_EQ(w->frame().width(), 100);
}

TEST_F(LayoutTest, LabelsTakeTheirTextSizeAndWrapAtTheirWidth) {
    auto label = std::make_shared<ui::Label>();
    label->setText("Hello");
    label->setFont(ui::Font::systemFont(14));
    root->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& make) { make.left().top().equalTo(root).offset(10); });
    root->layoutIfNeeded();
    auto expected = ui::TextMeasure::measure("Hello", ui::Font::systemFont(14));
    EXPECT_EQ(label->frame(), (Rect{10, 10, expected.width, expected.height}));

    auto wrapped = std::make_shared<ui::Label>();
    wrapped->setNumberOfLines(0);
    wrapped->setText(std::string(60, 'x'));  // some 500 points at 14 points: two lines of 280
    wrapped->setFont(ui::Font::systemFont(14));
    root->addSubview(wrapped);
    wrapped->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(root).insets({0, 20, 0, 20});
        make.top().equalTo(label->bottomAnchor());
    });
    root->layoutIfNeeded();
    EXPECT_EQ(wrapped->frame().width(), 280);
    EXPECT_EQ(wrapped->frame().height(), ui::TextMeasure::measure(std::string(60, 'x'), ui::Font::systemFont(14), 280).height);
    EXPECT_GT(wrapped->frame().height(), ui::TextMeasure::lineHeight(ui::Font::systemFont(14)));
}

TEST_F(LayoutTest, HuggingAndCompressionShareALineBetweenTwoLabels) {
    auto title = std::make_shared<ui::Label>(), count = std::make_shared<ui::Label>();
    title->setText("Installed");
    count->setText("12");
    const double countWidth = ui::TextMeasure::measure("12", ui::Font::systemFont(17)).width;
    root->addSubview(title);
    root->addSubview(count);
    count->setContentHuggingPriority(ui::LayoutPriority::DefaultHigh, ui::LayoutAxis::Horizontal);
    title->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(root).offset(15);
        make.top().equalTo(root);
    });
    count->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(title->rightAnchor());
        make.right().equalTo(root).offset(-40);
        make.centerY().equalTo(title);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(count->frame().width(), countWidth) << "the count keeps the width of its text";
    EXPECT_EQ(title->frame().width(), 320 - 15 - 40 - countWidth) << "the title takes the rest";

    // Too little room: the label with the lower compression resistance is cut.
    title->setText(std::string(40, 'T'));
    count->setText(std::string(40, 'C'));
    count->setContentCompressionResistancePriority(ui::LayoutPriority::DefaultLow, ui::LayoutAxis::Horizontal);
    root->layoutIfNeeded();
    EXPECT_EQ(title->frame().width(), ui::TextMeasure::measure(std::string(40, 'T'), ui::Font::systemFont(17)).width);
    EXPECT_EQ(count->frame().width(), 0);
}

TEST_F(LayoutTest, ScrollContentPinnedToTheEdgesSetsTheContentSize) {
    auto scroll = std::make_shared<ui::ScrollView>();
    root->addSubview(scroll);
    scroll->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    auto content = std::make_shared<View>();
    scroll->addSubview(content);
    auto last = std::make_shared<View>();
    content->addSubview(last);
    content->makeConstraints([&](ui::ConstraintMaker& make) {
        make.edges().equalTo(scroll);
        make.width().equalTo(scroll);
        make.height().equalTo(scroll).priorityLow();
        make.bottom().equalTo(last->bottomAnchor());
    });
    last->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(content).offset(600);
        make.left().right().equalTo(content);
        make.height().equalTo(100);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(content->frame(), (Rect{0, 0, 320, 700}));
    EXPECT_EQ(scroll->contentSize(), (ui::Size{320, 700}));
    EXPECT_EQ(last->frame(), (Rect{0, 600, 320, 100}));
}

TEST_F(LayoutTest, SafeAreaGuideKeepsContentOffTheBars) {
    ui::Screen::main().useNotchedPhone();
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    auto table = std::make_shared<View>();
    screen->view()->addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(screen->view()->safeAreaGuide()); });
    test::uitest::settle();
    EXPECT_EQ(table->frame(), (Rect{0, 44, 375, 812 - 44 - 34}));
}

TEST_F(LayoutTest, LayoutRunsOnTheNextRunLoopTurnAndCallsTheScreen) {
    struct Screen : ui::ViewController {
        int will = 0, did = 0;
        void viewWillLayoutSubviews() override { ++will; }
        void viewDidLayoutSubviews() override { ++did; }
    };
    auto screen = std::make_shared<Screen>();
    auto window = test::uitest::showInWindow(screen);
    auto v = std::make_shared<View>();
    screen->view()->addSubview(v);
    v->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(screen->view()).inset(1); });
    int before = screen->did;
    EXPECT_EQ(v->frame(), Rect{});
    test::uitest::settle();
    EXPECT_EQ(v->frame(), (Rect{1, 1, 373, 665}));
    EXPECT_GT(screen->did, before);
    EXPECT_EQ(screen->will, screen->did);
}

}  // namespace

// A turn of the device: the window's root screen hears it and tells its child
// screens and the one it presents; views with flexible parts follow their
// superview's new size, fixed parts keep theirs.
TEST_F(LayoutTest, TurnReachesChildScreensAndAutoresizingViewsFollow) {
    struct Screen : ui::ViewController {
        std::vector<ui::Size> turns;
        void viewWillTransitionToSize(ui::Size size) override {
            ui::ViewController::viewWillTransitionToSize(size);
            turns.push_back(size);
        }
    };
    auto window = std::make_shared<ui::Window>(Rect{0, 0, 320, 480});
    auto rootScreen = std::make_shared<Screen>();
    auto child = std::make_shared<Screen>();
    auto presented = std::make_shared<Screen>();
    window->setRootViewController(rootScreen);
    window->makeKeyAndVisible();
    rootScreen->addChildViewController(child);
    child->view()->setFrame(rootScreen->view()->bounds());
    child->view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    rootScreen->view()->addSubview(child->view());
    rootScreen->presentViewController(presented, false);
    auto fill = std::make_shared<View>(Rect{0, 0, 320, 480});
    fill->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    auto corner = std::make_shared<View>(Rect{300, 460, 20, 20});  // stays at the bottom right
    corner->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
    auto fixed = std::make_shared<View>(Rect{10, 10, 50, 50});
    for (const auto& v : {fill, corner, fixed}) child->view()->addSubview(v);

    window->transitionToSize({480, 320});
    EXPECT_EQ(rootScreen->turns, (std::vector<ui::Size>{{480, 320}}));
    EXPECT_EQ(child->turns, (std::vector<ui::Size>{{480, 320}}));
    EXPECT_EQ(presented->turns, (std::vector<ui::Size>{{480, 320}}));
    EXPECT_EQ(presented->view()->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(child->view()->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(fill->frame(), (Rect{0, 0, 480, 320}));
    EXPECT_EQ(corner->frame(), (Rect{460, 300, 20, 20}));
    EXPECT_EQ(fixed->frame(), (Rect{10, 10, 50, 50}));
}
