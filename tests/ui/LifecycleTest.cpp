// Appearance order of screens: window root, push, pop, pop to root, back
// swipe, modal present and dismiss, children and tabs.

#include <gtest/gtest.h>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"
#include "tests/ui/UiTestSupport.h"

using namespace uitests;
using test::uitest::settle;
using test::uitest::showInWindow;
using Strings = std::vector<std::string>;

namespace {

// Fixture shared by every test: one log collects the entries of every screen made through
// screen(), in the order they happen.
class LifecycleTest : public test::LumenhallTest {
protected:
    // The same log is handed to each RecordingScreen and to RecordingDelegate, so their entries
    // interleave in one sequence that the expectations compare whole.
    Log log = makeLog();
    std::shared_ptr<RecordingScreen> screen(const std::string& name) { return std::make_shared<RecordingScreen>(name, log); }
    // Returns everything logged so far and leaves the log empty, so each expectation sees only the
    // events since the previous take(); a bare take() call just discards setup noise.
    Strings take() { return std::exchange(*log, {}); }
};

// Writes the navigation delegate's callbacks into the shared log with a "nav." prefix, so their
// place among the screens' own callbacks can be checked. The static_cast requires every controller
// shown through it to be a RecordingScreen.
class RecordingDelegate : public ui::NavigationControllerDelegate {
public:
    explicit RecordingDelegate(Log log) : log_(std::move(log)) {}
    void navigationControllerWillShow(ui::NavigationController&, ui::ViewController& vc, bool) override {
        log_->push_back("nav.willShow " + static_cast<RecordingScreen&>(vc).name());
    }
    void navigationControllerDidShow(ui::NavigationController&, ui::ViewController& vc, bool) override {
        log_->push_back("nav.didShow " + static_cast<RecordingScreen&>(vc).name());
    }
    Log log_;
};

// Setting the root only loads the view; appearance callbacks wait until the window is made key and
// visible, and hiding the window sends the matching disappear pair.
TEST_F(LifecycleTest, WindowRootAppearsWhenShownAndDisappearsWhenHidden) {
    auto a = screen("A");
    auto window = std::make_shared<ui::Window>();
    window->setRootViewController(a);
    EXPECT_EQ(take(), (Strings{"A.didLoad"}));
    window->makeKeyAndVisible();
    EXPECT_EQ(take(), (Strings{"A.willAppear", "A.didAppear"}));
    EXPECT_TRUE(window->isKeyWindow());
    window->setHidden(true);
    EXPECT_EQ(take(), (Strings{"A.willDisappear", "A.didDisappear"}));
}

// A second window at alert level takes the key role, but the first keeps its screen appeared;
// visibleWindows lists them bottom to top.
TEST_F(LifecycleTest, SeveralWindowsStayVisibleWithOneKeyWindow) {
    auto a = screen("A"), b = screen("B");
    auto first = showInWindow(a);
    auto second = std::make_shared<ui::Window>();
    second->setWindowLevel(ui::WindowLevel::Alert);
    second->setRootViewController(b);
    second->makeKeyAndVisible();
    EXPECT_TRUE(second->isKeyWindow());
    EXPECT_FALSE(first->isKeyWindow());
    EXPECT_EQ(ui::Window::visibleWindows(), (std::vector<std::shared_ptr<ui::Window>>{first, second}));
    EXPECT_EQ(a->appearance(), ui::ViewController::Appearance::Appeared) << "a window below stays shown";
    first->makeKeyWindow();
    EXPECT_EQ(ui::Window::keyWindow(), first);
    // Dropping the test's only reference to the second window is expected to take it off the
    // visible list, leaving one.
    second.reset();
    EXPECT_EQ(ui::Window::visibleWindows().size(), 1u);
}

// An animated push sends the "will" callbacks at once and holds every "did" callback until the
// transition clock has run its full length.
TEST_F(LifecycleTest, PushAndPopFollowThePlatformOrderUnderTheClock) {
    auto a = screen("A"), b = screen("B");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto delegate = std::make_shared<RecordingDelegate>(log);
    nav->setDelegate(delegate);
    auto window = showInWindow(nav);
    EXPECT_EQ(take(), (Strings{"A.willMoveToParent", "A.didMoveToParent", "A.didLoad", "nav.willShow A", "A.willAppear",
                               "A.didAppear", "nav.didShow A"}));

    nav->pushViewController(b, true);
    EXPECT_EQ(take(), (Strings{"B.willMoveToParent", "B.didLoad", "A.willDisappear", "B.willAppear", "nav.willShow B"}));
    // Stops 0.01 seconds short of the transition's end, so nothing may have been logged yet.
    test::uitest::advance(ui::ViewController::kTransitionSeconds - 0.01);
    EXPECT_TRUE(take().empty()) << "the transition is still running";
    // The total is now kTransitionSeconds plus 0.01, just past the end, so all completion
    // callbacks arrive together.
    test::uitest::advance(0.02);
    EXPECT_EQ(take(), (Strings{"A.didDisappear", "B.didAppear", "B.didMoveToParent", "nav.didShow B"}));
    EXPECT_EQ(nav->topViewController(), b);
    EXPECT_EQ(b->navigationController(), nav);
    EXPECT_FALSE(a->viewIfLoaded()->window()) << "the covered screen's view leaves the window";

    // A non-animated pop runs the whole sequence synchronously: both ends of the parent move
    // bracket the appearance callbacks.
    auto popped = nav->popViewControllerAnimated(false);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(take(), (Strings{"B.willMoveToNil", "B.willDisappear", "A.willAppear", "nav.willShow A", "B.didDisappear",
                               "A.didAppear", "B.didMoveToNil", "nav.didShow A"}));
    // With only the root left, a pop removes nothing and returns null.
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
    EXPECT_EQ(b->parentViewController(), nullptr);
}

// Popping to the root removes both pushed screens, but only the visible top one gets appearance
// callbacks; the middle screen only sees its parent-move pair.
TEST_F(LifecycleTest, PopToRootSkipsTheMiddleScreensAppearance) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = showInWindow(nav);
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    take();
    auto popped = nav->popToRootViewControllerAnimated(false);
    ASSERT_EQ(popped.size(), 2u);
    EXPECT_EQ(take(), (Strings{"B.willMoveToNil", "C.willMoveToNil", "C.willDisappear", "A.willAppear",
                               "C.didDisappear", "A.didAppear", "B.didMoveToNil", "C.didMoveToNil"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

// Pushing again while the first push animates first completes that push, so B appears and then
// starts disappearing in the same synchronous burst.
TEST_F(LifecycleTest, PushWhileATransitionRunsFinishesTheFirstOne) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = showInWindow(nav);
    take();
    nav->pushViewController(b, true);
    nav->pushViewController(c, true);
    auto log1 = take();
    // Index of an entry in the captured log; an entry that is absent gives the log's size, which
    // would make the ordering check below fail.
    auto pos = [&](const std::string& e) { return std::find(log1.begin(), log1.end(), e) - log1.begin(); };
    EXPECT_LT(pos("B.didAppear"), pos("B.willDisappear"));
    // One second is used as a span longer than the transition, leaving only C's completion
    // callbacks.
    test::uitest::advance(1);
    EXPECT_EQ(take(), (Strings{"B.didDisappear", "C.didAppear", "C.didMoveToParent"}));
    EXPECT_EQ(nav->viewControllers(), (std::vector<std::shared_ptr<ui::ViewController>>{a, b, c}));
}

// An animated presentation loads the presented screen, sends the "will" pair immediately, and runs
// the completion block only after the transition time has passed.
TEST_F(LifecycleTest, PresentAndDismissLinkScreensAndOrderCallbacks) {
    auto a = screen("A"), m = screen("M");
    auto window = showInWindow(a);
    take();
    bool presented = false, dismissed = false;
    a->presentViewController(m, true, [&] { presented = true; });
    EXPECT_EQ(take(), (Strings{"M.didLoad", "A.willDisappear", "M.willAppear"}));
    EXPECT_TRUE(m->isBeingPresented());
    test::uitest::advance(ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(take(), (Strings{"A.didDisappear", "M.didAppear"}));
    EXPECT_TRUE(presented);
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_EQ(m->presentingViewController(), a);

    // A second presentation from the same screen is refused.
    auto other = screen("O");
    // O's view is never loaded because the request is refused while A still presents M.
    a->presentViewController(other, false);
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_FALSE(other->isViewLoaded());

    // Dismissal is asked of the presented screen itself; the reverse order of callbacks follows,
    // and A's view returns to the window at the end.
    m->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_EQ(take(), (Strings{"M.willDisappear", "A.willAppear"}));
    test::uitest::advance(ui::ViewController::kTransitionSeconds);
    EXPECT_EQ(take(), (Strings{"M.didDisappear", "A.didAppear"}));
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(m->presentingViewController(), nullptr);
    EXPECT_EQ(a->viewIfLoaded()->window(), window);
}

// A screen inside a presented navigation controller reports the container's presenter, and
// dismissing from it removes the whole navigation controller; B gets no parent-move callbacks
// because it stays in its stack.
TEST_F(LifecycleTest, ScreensInsideAPresentedNavigationControllerDismissTheWholeLayer) {
    auto a = screen("A"), b = screen("B");
    auto window = showInWindow(a);
    auto nav = std::make_shared<ui::NavigationController>(b);
    a->presentViewController(nav, false);
    EXPECT_EQ(b->presentingViewController(), a) << "children see their container's presenter";
    EXPECT_EQ(a->presentedViewController(), nav);
    take();
    b->dismissViewControllerAnimated(false);
    EXPECT_EQ(take(), (Strings{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

// A presenter whose view is not in a window cannot present, and the refused screen's view is never
// loaded.
TEST_F(LifecycleTest, PresentingFromAScreenOutsideAWindowIsRefused) {
    auto a = screen("A"), m = screen("M");
    a->presentViewController(m, false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_FALSE(m->isViewLoaded());
}

TEST_F(LifecycleTest, BackSwipeCompletesPastHalfAndCancelsBefore) {
    auto a = screen("A"), b = screen("B");
    // Records each state the back-swipe recognizer reports to the hook, and whether the stack
    // still held two screens when the hook ran, which shows whether the pop had already happened.
    struct HookedNav : ui::NavigationController {
        using ui::NavigationController::NavigationController;
        std::vector<ui::GestureRecognizer::State> seen;
        std::vector<bool> stackAfterSystem;
        void interactivePopGestureDidUpdate(ui::PanGestureRecognizer& g) override {
            seen.push_back(g.state());
            stackAfterSystem.push_back(viewControllers().size() == 2);
        }
    };
    auto nav = std::make_shared<HookedNav>(a);
    auto window = showInWindow(nav);
    nav->pushViewController(b, false);
    take();
    auto view = nav->view();
    // Released at 40 per cent of the width: the screen stays.
    ASSERT_TRUE(test::uitest::drag(view, {5, 300}, {5 + 0.4 * 375, 300}, 60));  // slowly: no fling
    EXPECT_EQ(take(), (Strings{"B.willDisappear", "A.willAppear", "B.willAppear", "A.willDisappear", "B.didAppear",
                               "A.didDisappear"}));
    EXPECT_EQ(nav->topViewController(), b);
    ASSERT_FALSE(nav->seen.empty());
    EXPECT_EQ(nav->seen.front(), ui::GestureRecognizer::State::Began);
    EXPECT_EQ(nav->seen.back(), ui::GestureRecognizer::State::Ended);
    // A swipe that starts away from the left edge does nothing.
    nav->seen.clear();
    // Starting at x = 100 is away from the left edge, so the recognizer never begins and the hook
    // is never called.
    ASSERT_TRUE(test::uitest::drag(view, {100, 300}, {350, 300}));
    EXPECT_TRUE(nav->seen.empty());
    EXPECT_EQ(nav->topViewController(), b);
    // Released at 60 per cent: popped; the hook runs after the system's handling.
    take();
    // Ends at 5 + 0.6 × 375 = 230, past half the width, so the pop completes; B's move to nil
    // falls inside the appearance callbacks.
    ASSERT_TRUE(test::uitest::drag(view, {5, 300}, {5 + 0.6 * 375, 300}, 20));
    EXPECT_EQ(take(), (Strings{"B.willDisappear", "A.willAppear", "B.willMoveToNil", "B.didDisappear", "A.didAppear",
                               "B.didMoveToNil"}));
    EXPECT_EQ(nav->topViewController(), a);
    // False means the stack no longer had two screens when the hook last ran.
    EXPECT_FALSE(nav->stackAfterSystem.back()) << "the hook saw the finished pop";
}

// Manual containment: add the child, insert its view, then call didMove. Because the parent is
// already on screen, the child appears as soon as its view enters the window.
TEST_F(LifecycleTest, ChildScreensAppearWithTheirViewAndFollowTheParent) {
    auto parent = screen("P"), child = screen("C");
    auto window = showInWindow(parent);
    take();
    parent->addChildViewController(child);
    parent->view()->addSubview(child->view());
    child->didMoveToParentViewController(parent.get());
    EXPECT_EQ(take(), (Strings{"C.willMoveToParent", "C.didLoad", "C.willAppear", "C.didAppear", "C.didMoveToParent"}));
    window->setHidden(true);
    // Hiding the window forwards each phase to the parent first, then the child.
    EXPECT_EQ(take(), (Strings{"P.willDisappear", "C.willDisappear", "P.didDisappear", "C.didDisappear"}));
    window->setHidden(false);
    take();
    // Removal mirrors insertion; removing the view from the window sends the child's disappear
    // pair between the parent-move callbacks.
    child->willMoveToParentViewController(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParentViewController();
    EXPECT_EQ(take(), (Strings{"C.willMoveToNil", "C.willDisappear", "C.didDisappear", "C.didMoveToNil"}));
}

// Both tabs get parent moves when the window shows the tab controller, but only the selected first
// tab loads and appears.
TEST_F(LifecycleTest, TabsSwitchAppearanceAndAskTheDelegateOnTaps) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("First");
    b->setTitle("Second");
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({a, b});
    struct Delegate : ui::TabBarControllerDelegate {
        bool allow = false;
        int did = 0;
        bool tabBarControllerShouldSelect(ui::TabBarController&, ui::ViewController&) override { return allow; }
        void tabBarControllerDidSelect(ui::TabBarController&, ui::ViewController&) override { ++did; }
    };
    auto delegate = std::make_shared<Delegate>();
    tabs->setDelegate(delegate);
    auto window = showInWindow(tabs);
    EXPECT_EQ(take(), (Strings{"A.willMoveToParent", "A.didMoveToParent", "B.willMoveToParent", "B.didMoveToParent",
                               "A.didLoad", "A.willAppear", "A.didAppear"}));
    auto second = tabs->tabBar()->buttonForItem(b->tabBarItem());
    // The delegate refuses, so the first tap leaves the selection at index 0 and the did-select
    // counter at 0.
    ASSERT_TRUE(test::uitest::tap(second));
    EXPECT_EQ(tabs->selectedIndex(), 0u) << "the delegate refused";
    delegate->allow = true;
    ASSERT_TRUE(test::uitest::tap(second));
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_EQ(delegate->did, 1);
    // B loads lazily on its first selection, and the two tabs' callbacks interleave as in a push.
    EXPECT_EQ(take(), (Strings{"B.didLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
    tabs->setSelectedIndex(0);
    EXPECT_EQ(delegate->did, 1) << "selection from code tells no delegate";
}

// The tab bar stays hidden while any screen from the one that asked for it upward is on top, and
// shows again once the stack is back to the root.
TEST_F(LifecycleTest, TabBarHidesWhileAPushedScreenAsksForIt) {
    auto a = screen("A"), b = screen("B"), c = screen("C");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav});
    auto window = showInWindow(tabs);
    b->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(b, false);
    settle();
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    nav->pushViewController(c, false);
    settle();
    EXPECT_TRUE(tabs->tabBar()->isHidden()) << "a screen above one that hides the bar keeps it hidden";
    nav->popToRootViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(LifecycleTest, NavigationBarShowsTitlesBackButtonAndCustomItems) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("Home");
    b->setTitle("Detail");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = showInWindow(nav);
    nav->pushViewController(b, false);
    settle();
    // The back button takes the title of the screen below (Home), and the title label takes the
    // top screen's title.
    auto bar = nav->navigationBar();
    ASSERT_TRUE(bar->backButton());
    EXPECT_EQ(bar->backButton()->currentTitle(), "Home");
    EXPECT_EQ(bar->titleLabel()->text(), "Detail");
    int taps = 0;
    auto custom = std::make_shared<ui::Button>();
    custom->setTitle("Edit", ui::ControlStateNormal);
    custom->sizeToFit();
    // The target is null; the lambda alone handles the tap.
    custom->addTarget(nullptr, [&](ui::Control&) { ++taps; }, ui::ControlEventTouchUpInside);
    b->navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(custom));
    settle();
    ASSERT_TRUE(test::uitest::tapText("Edit"));
    EXPECT_EQ(taps, 1);
    ASSERT_TRUE(test::uitest::tap(bar->backButton()));
    test::uitest::advance(1);
    EXPECT_EQ(nav->topViewController(), a);
    // Content starts below the bar unless the screen extends under it.
    EXPECT_EQ(a->view()->frame().y(), 0);
    EXPECT_EQ(a->view()->safeAreaInsets().top, 64);
    // Without extended edges the view is moved below the bar: y = 64 and height 603, so 64 + 603 =
    // 667 still reaches the same bottom.
    a->setEdgesForExtendedLayout(ui::RectEdgeNone);
    nav->view()->setNeedsLayout();
    settle();
    EXPECT_EQ(a->view()->frame(), (ui::Rect{0, 64, 375, 603}));
}

// A title or back item given as a lookup shows the text of the moment its bar
// is built (a push or a pop), for the screens below too; a fixed title given
// later replaces the lookup.
TEST_F(LifecycleTest, BarTextsGivenAsLookupsShowTheTextOfTheMomentTheBarIsBuilt) {
    // Every lookup below reads this variable by reference, so changing it changes what each lookup
    // returns from then on.
    std::string word = "Home";
    auto a = screen("A"), b = screen("B"), c = screen("C");
    a->setTitleLookup([&] { return word; });
    b->setTitleLookup([&] { return word + " detail"; });
    auto back = std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, nullptr);
    back->setTitleLookup([&] { return "To " + word; });
    b->navigationItem()->setBackBarButtonItem(back);
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = showInWindow(nav);
    nav->pushViewController(b, false);
    settle();
    auto bar = nav->navigationBar();
    // B's back item only applies when a screen is pushed above B, so this back button still shows
    // A's title ("Home").
    EXPECT_EQ(bar->backButton()->currentTitle(), "Home");
    EXPECT_EQ(bar->titleLabel()->text(), "Home detail");

    word = "Accueil";
    // title() evaluates the lookup live, even though the bar keeps its old text until it is
    // rebuilt.
    EXPECT_EQ(a->title(), "Accueil");
    nav->pushViewController(c, false);
    settle();
    // With C above B, B's back item is used, and its lookup is read now, giving "To Accueil".
    EXPECT_EQ(bar->backButton()->currentTitle(), "To Accueil");
    nav->popViewControllerAnimated(false);
    settle();
    // The pop rebuilds the bar, so A's and B's lookups are read again with the new word.
    EXPECT_EQ(bar->backButton()->currentTitle(), "Accueil");
    EXPECT_EQ(bar->titleLabel()->text(), "Accueil detail");

    // Fixed titles replace the lookups, so changing word to "Start" no longer affects either text.
    b->setTitle("Fixed");
    back->setTitle("Back");
    word = "Start";
    nav->pushViewController(c, false);
    settle();
    EXPECT_EQ(bar->backButton()->currentTitle(), "Back");
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(bar->titleLabel()->text(), "Fixed");
    EXPECT_EQ(b->navigationItem()->title(), "Fixed");
}

// The bar's line of a dump (its first line).
std::string barLine(ui::NavigationBar& bar) {
    // If the dump has no newline, find returns npos and substr returns the whole text.
    auto text = ui::dump(bar);
    return text.substr(0, text.find('\n'));
}

// A global appearance is applied to bars already on screen and to bars made later. A bar's own
// settings override it one attribute at a time, and an empty appearance returns to the defaults.
TEST_F(LifecycleTest, NavigationBarAppearanceReachesExistingAndNewBars) {
    auto a = screen("A"), b = screen("B");
    a->setTitle("Home");
    b->setTitle("Detail");
    auto nav = std::make_shared<ui::NavigationController>(a);
    auto window = showInWindow(nav);
    nav->pushViewController(b, false);
    settle();
    auto bar = nav->navigationBar();
    // Without an appearance the bar's line is the plain one.
    EXPECT_EQ(barLine(*bar), "NavigationBar {{0, 20}, {375, 44}} title=\"Detail\"");

    ui::NavigationBar::Appearance look;
    look.barTintColor = ui::Color::fromHex(0x4EA1FF);
    look.tintColor = ui::Color::white();
    look.titleTextAttributes.font = ui::Font::systemFont(18);
    look.titleTextAttributes.foregroundColor = ui::Color::white();
    look.backIndicatorImage = ui::Image::withColor(ui::Color::white(), {13, 21});
    ui::NavigationBar::setAppearance(look);
    settle();
    // The bar already on screen takes it: its line, its title, its back button, its picture.
    EXPECT_EQ(barLine(*bar), "NavigationBar {{0, 20}, {375, 44}} title=\"Detail\" barTint=#4EA1FF "
                             "titleFont=\"System 18\" titleColor=#FFFFFF");
    ASSERT_TRUE(bar->titleLabel() && bar->backButton());
    EXPECT_EQ(bar->titleLabel()->font(), ui::Font::systemFont(18));
    EXPECT_EQ(bar->titleLabel()->textColor(), ui::Color::white());
    EXPECT_EQ(bar->backButton()->currentImage(), look.backIndicatorImage);
    EXPECT_EQ(bar->backButton()->currentTitle(), "Home");
    EXPECT_EQ(bar->backButton()->tintColor(), ui::Color::white());
    auto picture = ui::decodePng(ui::renderToPngData(*nav->view()));
    ASSERT_TRUE(picture);
    // Point (360, 60) lies inside the bar's frame (y from 20 to 64) and away from its title and
    // buttons; the value is the bar tint with full alpha.
    EXPECT_EQ(picture->at(360, 60), 0xFF4EA1FFu);  // inside the bar, clear of its title and buttons

    // A bar made later takes it too; a bar's own values win over it, attribute by attribute.
    auto c = screen("C");
    c->setTitle("Other");
    auto other = std::make_shared<ui::NavigationController>(c);
    auto otherBar = other->navigationBar();
    // Loading the view sets up the bar without any window.
    other->view();
    EXPECT_EQ(otherBar->barTintColor(), look.barTintColor);
    otherBar->setBarTintColor(ui::Color::red());
    ui::TextAttributes ownTitle;
    ownTitle.font = ui::Font::boldSystemFont(15);
    otherBar->setTitleTextAttributes(ownTitle);
    otherBar->setTintColor(ui::Color::green());
    // Font and tint come from the bar's own settings, while title colour, which the bar left
    // unset, still comes from the appearance.
    EXPECT_NE(barLine(*otherBar).find("title=\"Other\" barTint=#FF0000 titleFont=\"System-Bold 15\" titleColor=#FFFFFF"),
              std::string::npos)
        << barLine(*otherBar);

    // A new appearance restyles every bar; an empty one gives back the plain look.
    look.barTintColor = ui::Color::fromHex(0x102030);
    look.titleTextAttributes.font = ui::Font::systemFont(21.5);
    ui::NavigationBar::setAppearance(look);
    EXPECT_NE(barLine(*bar).find("barTint=#102030 titleFont=\"System 21.5\""), std::string::npos) << barLine(*bar);
    EXPECT_EQ(otherBar->barTintColor(), ui::Color::red());
    EXPECT_EQ(otherBar->tintColor(), ui::Color::green());
    // The empty appearance restores defaults: a bold 17-point title, no back image and the system
    // blue tint. The other bar keeps its own bold 15-point font.
    ui::NavigationBar::setAppearance({});
    EXPECT_EQ(barLine(*bar), "NavigationBar {{0, 20}, {375, 44}} title=\"Detail\"");
    EXPECT_EQ(bar->titleLabel()->font(), ui::Font::boldSystemFont(17));
    EXPECT_FALSE(bar->backButton()->currentImage());
    EXPECT_EQ(bar->backButton()->tintColor(), ui::Color::systemBlue());
    EXPECT_EQ(otherBar->titleLabel()->font(), ui::Font::boldSystemFont(15));
}

}  // namespace
