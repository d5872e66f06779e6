// Frames from constraints: edges, insets, centres, sizes, equal sizes,
// spacing, priorities and inequalities, intrinsic sizes, safe areas and
// scroll content.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

using ui::Rect;
using ui::View;

namespace {

// A plain 320 x 480 root outside any window; each test calls layoutIfNeeded itself before reading
// frames.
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
    // The insets run top, left, bottom, right: x = 20, y = 10, width 320 - 20 - 40 = 260 and
    // height 480 - 10 - 30 = 440.
    inset->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root).insets({10, 20, 30, 40}); });
    centred->makeConstraints([&](ui::ConstraintMaker& make) {
        // Centred with 100 x 50: x = (320 - 100) / 2 = 110 and y = (480 - 50) / 2 = 215.
        make.center().equalTo(root);
        make.size().equalTo(ui::Size{100, 50});
    });
    sized->makeConstraints([&](ui::ConstraintMaker& make) {
        // Width is half of 320, 160; the right edge at 320 - 15 = 305 gives x = 145, and the
        // bottom at 480 - 8 = 472 with height 36 gives y = 436.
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
        // Chaining top and height binds both of b's attributes to a's.
        make.top().height().equalTo(a);
        // With equal widths w, 15 + w + 10 + w = 305 gives w = 140, so b starts at 165.
        make.width().equalTo(a);
    });
    below->makeConstraints([&](ui::ConstraintMaker& make) {
        // below starts 8 points under a's bottom: 100 + 44 + 8 = 152.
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
    // Changing a constant marks root as needing layout; the frame moves only once layout runs
    // again.
    top->setConstant(80);
    EXPECT_TRUE(root->needsLayout());
    root->layoutIfNeeded();
    EXPECT_EQ(v->frame().y(), 80);
    // updateConstraints replaces the matching height constraint instead of adding one, so the view
    // keeps its four: top, left, right and height.
    v->updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(30); });
    EXPECT_EQ(v->constraints().size(), 4u) << "update changes the matching constraint";
    // remakeConstraints drops all four and installs the four edges, so the count is still 4 and an
    // inset of 5 gives {5, 5, 310, 470}.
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
        // The required width of at most 320 beats this high priority wish for 500, so the width
        // becomes 320; the required height of at least 40 beats the low wish for 10.
        make.width().equalTo(500).priorityHigh();         // too wide, and only wished for
        make.width().lessThanOrEqualTo(root);             // required
        make.height().greaterThanOrEqualTo(40);
        make.height().equalTo(10).priorityLow();
    });
    w->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().top().equalTo(root);
        make.width().equalTo(100);
        // Two required widths contradict; the later one is left out and the earlier 100 holds.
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
    // With no size constraints, the label takes its measured text size as its frame size.
    label->makeConstraints([&](ui::ConstraintMaker& make) { make.left().top().equalTo(root).offset(10); });
    root->layoutIfNeeded();
    auto expected = ui::TextMeasure::measure("Hello", ui::Font::systemFont(14));
    EXPECT_EQ(label->frame(), (Rect{10, 10, expected.width, expected.height}));

    auto wrapped = std::make_shared<ui::Label>();
    wrapped->setNumberOfLines(0);
    // numberOfLines 0 lets the text wrap; its width comes from the insets, 320 - 20 - 20 = 280,
    // and its height from measuring at that width.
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
    // The count hugs its text more strongly than the title, so the title is the one that stretches
    // to fill the line.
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
    // The line runs from 15 to 320 - 40 = 280, and the title takes what the count leaves of it.
    EXPECT_EQ(title->frame().width(), 320 - 15 - 40 - countWidth) << "the title takes the rest";

    // Too little room: the label with the lower compression resistance is cut.
    title->setText(std::string(40, 'T'));
    count->setText(std::string(40, 'C'));
    // With both texts too long, the count's resistance falls below the title's, so the count is
    // squeezed to zero and the title keeps its full text width.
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
        // Content pinned to the scroll view's edges sets the content size, and equal widths rule
        // out horizontal scrolling.
        make.edges().equalTo(scroll);
        make.width().equalTo(scroll);
        // The low priority height loses to the bottom pinned below last, so the content is 600 +
        // 100 = 700 tall.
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
    // The notched phone screen is 375 x 812, with 44 points of safe inset at the top and 34 at the
    // bottom.
    ui::Screen::main().useNotchedPhone();
    auto screen = std::make_shared<ui::ViewController>();
    auto window = test::uitest::showInWindow(screen);
    auto table = std::make_shared<View>();
    screen->view()->addSubview(table);
    table->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(screen->view()->safeAreaGuide()); });
    test::uitest::settle();
    // The guide keeps the table between y = 44 and 812 - 34, giving a height of 734.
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
    // makeConstraints lays nothing out by itself: the frame stays empty until the run loop turns.
    int before = screen->did;
    EXPECT_EQ(v->frame(), Rect{});
    test::uitest::settle();
    // An inset of 1 inside a 375 x 667 screen view gives 373 x 665.
    EXPECT_EQ(v->frame(), (Rect{1, 1, 373, 665}));
    EXPECT_GT(screen->did, before);
    // Each layout pass calls viewWillLayoutSubviews and viewDidLayoutSubviews together, so both
    // counts match.
    EXPECT_EQ(screen->will, screen->did);
}

// Layouts where the solver's order of work shows, each with the frames (and
// content size, fitted height, log lines) it must give: required constraints
// that contradict, inequalities at several priorities, text that wraps at the
// width it gets, views placed by frames among constrained ones and views
// outside the root, scroll content sizes, a self-sizing cell. A case builds
// its views under the 320 x 480 root, lays them out and names what it checks.
struct Check {
    // Names the view or value checked, so a failing comparison says which one differs.
    std::string what;
    Rect actual, expected;
};
struct LayoutCase {
    const char* name;
    std::function<std::vector<Check>(const std::shared_ptr<View>& root)> run;
    // Each expected line must appear in this order, and the test counts lines of both logged kinds
    // to rule out extra ones.
    std::vector<std::string> logged;  // the solver's log lines, in order
};

std::shared_ptr<View> addTo(View& parent, Rect frame = {}) {
    auto v = std::make_shared<View>(frame);
    parent.addSubview(v);
    return v;
}

// All labels in these cases use the 14 point system font, the same font the cases measure their
// expected sizes with.
std::shared_ptr<ui::Label> labelIn(View& parent, const std::string& text, int lines) {
    auto label = std::make_shared<ui::Label>();
    label->setText(text);
    label->setFont(ui::Font::systemFont(14));
    label->setNumberOfLines(lines);
    parent.addSubview(label);
    return label;
}

// Turns a size into a rectangle at the origin so it can be compared like any frame.
Rect sized(ui::Size s) { return {0, 0, s.width, s.height}; }

// Long enough to wrap onto several lines at each width the cases give it.
const std::string kLong = "Installs, updates and removes the applications of the portal, one page at a time";

std::vector<LayoutCase> layoutCases() {
    using Make = ui::ConstraintMaker;
    return {
        {"required constraints that contradict: the later one is left out and logged",
         [](const std::shared_ptr<View>& root) {
             auto a = addTo(*root), b = addTo(*root), c = addTo(*root);
             a->makeConstraints([&](Make& make) {
                 make.left().top().equalTo(root);
                 make.width().equalTo(100);
                 // This second required width contradicts the first as soon as it is added, so it
                 // is left out and logged.
                 make.width().equalTo(200);
                 make.height().equalTo(30);
                 make.height().greaterThanOrEqualTo(50);  // broken only later: left out, not logged
             });
             b->makeConstraints([&](Make& make) {
                 make.left().equalTo(root).offset(10);
                 // b's top follows a's bottom at 30, which keeps the earlier height of 30.
                 make.top().equalTo(a->bottomAnchor());
                 make.size().equalTo(ui::Size{80, 10});
             });
             c->makeConstraints([&](Make& make) {
                 // c's left follows b's right, 10 + 80 = 90.
                 make.left().equalTo(b->rightAnchor());
                 make.top().equalTo(b);
                 make.size().equalTo(ui::Size{20, 10});
             });
             // A second makeConstraints adds to c's constraints; left = 10 + 50 = 60 contradicts
             // left = 90 and is left out and logged.
             c->makeConstraints([&](Make& make) { make.left().equalTo(b).offset(50); });
             ui::layout::solve(*root);
             return std::vector<Check>{{"a", a->frame(), {0, 0, 100, 30}},
                                       {"b", b->frame(), {10, 30, 80, 10}},
                                       {"c", c->frame(), {90, 30, 20, 10}}};
         },
         {"unable to satisfy constraint: View.width == 200", "unable to satisfy constraint: View.left == View.left + 50"}},
        {"inequalities at several priorities: each binds when broken, the stronger first",
         [](const std::shared_ptr<View>& root) {
             auto v = addTo(*root), w = addTo(*root);
             v->makeConstraints([&](Make& make) {
                 make.left().equalTo(root).offset(10);
                 make.top().equalTo(root).offset(20);
                 make.width().equalTo(300).priorityLow();
                 // The high priority at most 200 binds first; the medium at least 250 then
                 // conflicts with it and loses, and so does the low 300.
                 make.width().lessThanOrEqualTo(200).priorityHigh();
                 make.width().greaterThanOrEqualTo(250).priorityMedium();
                 make.height().greaterThanOrEqualTo(40);
                 // At most 30 cannot hold against the required at least 40, so the height is 40
                 // and the low wish for 10 loses too.
                 make.height().lessThanOrEqualTo(30).priorityHigh();
                 make.height().equalTo(10).priorityLow();
             });
             w->makeConstraints([&](Make& make) {
                 make.left().equalTo(v->rightAnchor()).offset(8);
                 // w starts at 10 + 200 + 8 = 218 and may end no further right than 320 - 10 =
                 // 310, so the medium wish for 500 is cut to 92.
                 make.right().lessThanOrEqualTo(root).offset(-10);
                 make.width().equalTo(500).priorityMedium();
                 // w's top follows v's bottom, 20 + 40 = 60.
                 make.top().equalTo(v->bottomAnchor());
                 make.height().equalTo(20);
             });
             ui::layout::solve(*root);
             return std::vector<Check>{{"v", v->frame(), {10, 20, 200, 40}}, {"w", w->frame(), {218, 60, 92, 20}}};
         },
         {}},
        {"text that wraps takes the height of the width it gets, the next line follows it",
         [](const std::shared_ptr<View>& root) {
             auto wrapped = labelIn(*root, kLong, 0), next = labelIn(*root, "Version 1.0", 1);
             wrapped->makeConstraints([&](Make& make) {
                 make.left().right().equalTo(root).insets({0, 20, 0, 20});
                 make.top().equalTo(root).offset(10);
             });
             // next has only a position; its size is the measured single line of "Version 1.0",
             // placed 5 points under the wrapped text's height h.
             next->makeConstraints([&](Make& make) {
                 make.left().equalTo(wrapped);
                 make.top().equalTo(wrapped->bottomAnchor()).offset(5);
             });
             ui::layout::solve(*root);
             const auto font = ui::Font::systemFont(14);
             const double h = ui::TextMeasure::measure(kLong, font, 280).height;
             const auto one = ui::TextMeasure::measure("Version 1.0", font);
             return std::vector<Check>{{"wrapped", wrapped->frame(), {20, 10, 280, h}},
                                       {"next", next->frame(), {20, 10 + h + 5, one.width, one.height}}};
         },
         {}},
        {"views placed by frames among constrained ones, inside and around them",
         [](const std::shared_ptr<View>& root) {
             // The box keeps its frame because it has no constraints; the solver lays out inside
             // it.
             auto box = addTo(*root, {30, 40, 200, 100});
             auto inner = addTo(*box);
             // Inset 10 within the 200 x 100 box gives {10, 10, 180, 80} in the box's coordinates.
             inner->makeConstraints([&](Make& make) { make.edges().equalTo(box).inset(10); });
             // fixed also keeps its frame, and tail is placed against it in inner's coordinates.
             auto fixed = addTo(*inner, {5, 5, 50, 20});
             auto tail = addTo(*inner);
             tail->makeConstraints([&](Make& make) {
                 make.left().equalTo(fixed->rightAnchor()).offset(4);
                 make.top().height().equalTo(fixed);
                 // tail runs from 5 + 50 + 4 = 59 to inner's width of 180, so it is 121 wide.
                 make.right().equalTo(inner);
             });
             ui::layout::solve(*root);
             return std::vector<Check>{{"box", box->frame(), {30, 40, 200, 100}},
                                       {"inner", inner->frame(), {10, 10, 180, 80}},
                                       {"fixed", fixed->frame(), {5, 5, 50, 20}},
                                       {"tail", tail->frame(), {59, 5, 121, 20}}};
         },
         {}},
        {"views outside the root: a sibling by its frame, another hierarchy left out and logged",
         [](const std::shared_ptr<View>& root) {
             auto screen = std::make_shared<View>(Rect{0, 0, 320, 1000});
             // root now sits at the origin of a taller screen, so the sibling banner can be
             // reached through their common superview.
             screen->addSubview(root);
             auto banner = addTo(*screen, {0, 600, 320, 44});
             auto orphan = std::make_shared<View>(Rect{0, 0, 10, 10});
             auto v = addTo(*root), w = addTo(*root, {7, 8, 9, 10});
             v->makeConstraints([&](Make& make) {
                 make.left().equalTo(banner).offset(10);
                 // The banner's top of 600 minus 200 gives y = 400; width half of 320 is 160 and
                 // height is 44.
                 make.top().equalTo(banner).offset(-200);
                 make.width().equalTo(banner).multipliedBy(0.5);
                 make.height().equalTo(banner);
             });
             // The orphan shares no hierarchy with w, so this constraint is ignored and logged,
             // and w keeps its frame {7, 8, 9, 10}.
             w->makeConstraints([&](Make& make) { make.top().equalTo(orphan->bottomAnchor()); });
             ui::layout::solve(*root);
             return std::vector<Check>{{"v", v->frame(), {10, 400, 160, 44}}, {"w", w->frame(), {7, 8, 9, 10}}};
         },
         {"constraint between unrelated views ignored: View.top == View.bottom"}},
        {"scroll views: content pinned to the edges gives the content size, on either axis",
         [](const std::shared_ptr<View>& root) {
             auto down = std::make_shared<ui::ScrollView>(), across = std::make_shared<ui::ScrollView>();
             root->addSubview(down);
             root->addSubview(across);
             // The insets put the scroll view between y = 64 and 480 - 100 = 380, a height of 316.
             down->makeConstraints([&](Make& make) { make.edges().equalTo(root).insets({64, 0, 100, 0}); });
             across->makeConstraints([&](Make& make) {
                 make.left().right().bottom().equalTo(root);
                 make.height().equalTo(100);
             });
             auto column = addTo(*down);
             column->makeConstraints([&](Make& make) {
                 make.edges().equalTo(down);
                 make.width().equalTo(down);
                 make.height().equalTo(down).priorityLow();
             });
             std::shared_ptr<View> previous;
             // Rows of 100, 250 and 300 with 8 between them start at 0, 108 and 366; the last ends
             // at 666.
             for (double h : {100.0, 250.0, 300.0}) {
                 auto row = addTo(*column);
                 row->makeConstraints([&](Make& make) {
                     // Each row is inset 15 on both sides, 320 - 30 = 290 wide.
                     make.left().right().equalTo(column).insets({0, 15, 0, 15});
                     if (previous) make.top().equalTo(previous->bottomAnchor()).offset(8);
                     else make.top().equalTo(column);
                     make.height().equalTo(h);
                 });
                 previous = row;
             }
             // The column ends 20 below the last row, 666 + 20 = 686, which sets the vertical
             // content size.
             column->makeConstraints([&](Make& make) { make.bottom().equalTo(previous->bottomAnchor()).offset(20); });
             auto strip = addTo(*across);
             strip->makeConstraints([&](Make& make) {
                 make.edges().equalTo(across);
                 make.height().equalTo(across);
                 // Three times the 320 point width gives a 960 point strip, which sets the
                 // horizontal content size.
                 make.width().equalTo(across).multipliedBy(3);
             });
             ui::layout::solve(*root);
             return std::vector<Check>{{"down", down->frame(), {0, 64, 320, 316}},
                                       {"column", column->frame(), {0, 0, 320, 686}},
                                       {"down content", sized(down->contentSize()), {0, 0, 320, 686}},
                                       {"last row", previous->frame(), {15, 366, 290, 300}},
                                       {"strip", strip->frame(), {0, 0, 960, 100}},
                                       {"across content", sized(across->contentSize()), {0, 0, 960, 100}}};
         },
         {}},
        {"a self-sizing cell: the height its text needs at the width it gets, a fixed icon beside it",
         [](const std::shared_ptr<View>&) {
             // The cell stands alone, not under root; each width is laid out on the cell itself.
             auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "app");
             auto content = cell->contentView();
             auto icon = addTo(*content);
             auto title = labelIn(*content, "Portal", 1), detail = labelIn(*content, kLong, 0);
             // The icon has no bottom constraint, so the fitted height comes only from the text
             // column beside it.
             icon->makeConstraints([&](Make& make) {
                 make.left().top().equalTo(content).offset(10);
                 make.size().equalTo(ui::Size{56, 56});
             });
             title->makeConstraints([&](Make& make) {
                 make.left().equalTo(icon->rightAnchor()).offset(12);
                 make.right().equalTo(content).offset(-15);
                 make.top().equalTo(content).offset(10);
             });
             detail->makeConstraints([&](Make& make) {
                 make.left().right().equalTo(title);
                 make.top().equalTo(title->bottomAnchor()).offset(4);
                 make.bottom().equalTo(content).offset(-10);
             });
             std::vector<Check> checks;
             const auto font = ui::Font::systemFont(14);
             const double line = ui::TextMeasure::measure("Portal", font).height;
             for (double width : {320.0, 600.0}) {
                 // As a table measures a row: the cell at the table's width, then its content's fitting height.
                 cell->setFrame({0, 0, width, 44});
                 cell->layoutIfNeeded();
                 const double fitted = ui::layout::fittingHeight(*content, content->frame().width());
                 // The text column starts at 10 + 56 + 12 = 78 and ends 15 before the edge: 227
                 // points at 320 and 507 at 600.
                 const double textWidth = width - 10 - 56 - 12 - 15;
                 const double lines = ui::TextMeasure::measure(kLong, font, textWidth).height;
                 const std::string at = " at " + std::to_string(static_cast<int>(width));
                 // The fitted height is the two top and bottom margins of 10, the title line, the
                 // gap of 4 and the wrapped detail.
                 checks.push_back({"fitted height" + at, {0, 0, width, fitted}, {0, 0, width, 10 + line + 4 + lines + 10}});
                 checks.push_back({"title" + at, title->frame(), {78, 10, textWidth, line}});
                 checks.push_back({"detail" + at, detail->frame(), {78, 10 + line + 4, textWidth, lines}});
                 checks.push_back({"icon" + at, icon->frame(), {10, 10, 56, 56}});
             }
             return checks;
         },
         {}},
    };
}

TEST_F(LayoutTest, EachTrickyLayoutGivesItsFrames) {
    // One capture spans every case; each case reads only the part of the log added since the
    // previous one.
    test::LogCapture log(test::LumenhallTest::root() / "log");
    std::string seen;
    for (const auto& c : layoutCases()) {
        SCOPED_TRACE(c.name);
        auto top = std::make_shared<View>(Rect{0, 0, 320, 480});
        for (const auto& check : c.run(top)) EXPECT_EQ(check.actual, check.expected) << check.what;
        // The solver's log lines of this case: the expected ones in order, and no others.
        const auto text = log.text();
        // The min keeps substr in range if the log text is ever shorter than what was already
        // seen.
        const auto fresh = text.substr(std::min(seen.size(), text.size()));
        std::size_t at = 0;
        for (const auto& line : c.logged) {
            // Each expected line is searched from where the previous one was found, which checks
            // their order.
            at = fresh.find(line, at);
            EXPECT_NE(at, std::string::npos) << line;
        }
        std::size_t count = 0;
        for (const char* kind : {"unable to satisfy constraint", "constraint between unrelated views ignored"})
            for (auto found = fresh.find(kind); found != std::string::npos; found = fresh.find(kind, found + 1)) ++count;
        EXPECT_EQ(count, c.logged.size());
        seen = text;
    }
}

}  // namespace

// A turn of the device: the window's root screen hears it and tells its child
// screens and the one it presents; views with flexible parts follow their
// superview's new size, fixed parts keep theirs.
TEST_F(LayoutTest, TurnReachesChildScreensAndAutoresizingViewsFollow) {
    struct Screen : ui::ViewController {
        std::vector<ui::Size> turns;
        // The base implementation runs first, so the turn still reaches the views and children
        // before the size is recorded.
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
    // The child's view follows its superview's size, and with it the views placed inside it.
    child->view()->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    rootScreen->view()->addSubview(child->view());
    // Presented without animation, so the presented screen is in place before the turn.
    rootScreen->presentViewController(presented, false);
    auto fill = std::make_shared<View>(Rect{0, 0, 320, 480});
    fill->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Flexible left and top margins keep the size and the distance to the bottom right: after the
    // turn it sits at 480 - 20 = 460 and 320 - 20 = 300.
    auto corner = std::make_shared<View>(Rect{300, 460, 20, 20});  // stays at the bottom right
    corner->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleTopMargin);
    // With no autoresizing mask, this view keeps its frame through the turn.
    auto fixed = std::make_shared<View>(Rect{10, 10, 50, 50});
    for (const auto& v : {fill, corner, fixed}) child->view()->addSubview(v);

    // Each of the three screens hears the new size once, and the presented screen's view takes the
    // full 480 x 320.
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
