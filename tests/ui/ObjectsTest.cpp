// Objects by name: classes, protocols, properties and observers; interface
// builders; the application object and the settable environment.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

// Empty interface registered below as the protocol GreetingDelegate. NamedScreen derives from it
// so conformance checks find it.
class GreetingDelegate {
public:
    virtual ~GreetingDelegate() = default;
};

class NamedScreen : public ui::ViewController, public GreetingDelegate {
public:
    using ui::ViewController::ViewController;
    long count() const { return count_; }
    // Calls didSetProperty on every set, even with an unchanged value, so observers hear repeats.
    // setLabel sends no such call.
    void setCount(long c) {
        count_ = c;
        didSetProperty("count");
    }
    std::shared_ptr<ui::Label> label() const { return label_; }
    void setLabel(std::shared_ptr<ui::Label> l) { label_ = std::move(l); }
    std::vector<std::shared_ptr<ui::Object>>& items() { return items_; }
    // Public so the registered interface builder can assign it.
    std::shared_ptr<ui::Label> outlet;

private:
    long count_ = 0;
    std::shared_ptr<ui::Label> label_;
    std::vector<std::shared_ptr<ui::Object>> items_;
};

class ObjectsTest : public test::LumenhallTest {
protected:
    // The registry is shared by all tests. The static local runs its initialiser once per process,
    // so later SetUp calls skip registering.
    static void registerOnce() {
        static bool done = [] {
            auto& r = ui::ClassRegistry::shared();
            // "ViewController" is named as the superclass here.
            r.registerClass<NamedScreen>("NamedScreen", "ViewController");
            r.registerProtocol<GreetingDelegate>("GreetingDelegate");
            r.property("NamedScreen", "count", &NamedScreen::setCount, &NamedScreen::count);
            r.property("NamedScreen", "label", &NamedScreen::setLabel, &NamedScreen::label);
            // items has only an appender, with empty setter and getter slots, so tests reach it
            // through appendValue.
            r.registerProperty("NamedScreen", "items", {{}, {}, ui::ClassRegistry::appender(&NamedScreen::items)});
            // The builder receives the owner, casts it to NamedScreen to fill outlet, and returns
            // a 320 × 480 root view holding that label.
            r.registerInterface("NamedScreen", [](const std::shared_ptr<ui::Object>& owner) {
                auto screen = std::dynamic_pointer_cast<NamedScreen>(owner);
                auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 480});
                screen->outlet = std::make_shared<ui::Label>(ui::Rect{10, 10, 100, 20});
                screen->outlet->setText("from the builder");
                root->addSubview(screen->outlet);
                return std::vector<std::shared_ptr<ui::Object>>{root};
            });
            return true;
        }();
        (void)done;
    }
    void SetUp() override {
        test::LumenhallTest::SetUp();
        registerOnce();
    }
};

TEST_F(ObjectsTest, CreatesByNameAndAnswersKindAndProtocols) {
    auto& r = ui::ClassRegistry::shared();
    auto object = r.create("NamedScreen");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->className(), "NamedScreen");
    EXPECT_TRUE(object->isKindOfClass("ViewController"));
    EXPECT_TRUE(object->conformsToProtocol("GreetingDelegate"));
    EXPECT_FALSE(object->conformsToProtocol("TableViewDataSource"));
    EXPECT_FALSE(object->conformsToProtocol("NoSuchProtocol"));
    // The test expects "Responder" to count as a superclass of NamedScreen.
    EXPECT_TRUE(r.isSubclass("NamedScreen", "Responder"));
    EXPECT_EQ(r.create("NoSuchClass"), nullptr);
    // Label is creatable by name without this fixture registering it.
    EXPECT_EQ(r.create("Label")->className(), "Label");
}

TEST_F(ObjectsTest, SetsPropertiesByNameWithConversions) {
    auto screen = std::dynamic_pointer_cast<NamedScreen>(ui::ClassRegistry::shared().create("NamedScreen"));
    // The string "42" is converted to the long 42.
    EXPECT_TRUE(screen->setValue(foundation::Value("42"), "count"));
    EXPECT_EQ(screen->count(), 42);
    EXPECT_TRUE(screen->setValue(std::string("Title"), "title")) << "inherited from ViewController";
    EXPECT_EQ(screen->title(), "Title");
    auto label = std::make_shared<ui::Label>();
    EXPECT_TRUE(screen->setValue(std::static_pointer_cast<ui::Object>(label), "label"));
    EXPECT_EQ(screen->label(), label);
    // A View is not a Label, so it is refused and the earlier label stays.
    EXPECT_FALSE(screen->setValue(std::static_pointer_cast<ui::Object>(std::make_shared<ui::View>()), "label"))
        << "a plain view is no label";
    EXPECT_FALSE(screen->setValue(1, "nothing"));
    EXPECT_TRUE(screen->appendValue(std::static_pointer_cast<ui::Object>(label), "items"));
    // The same label twice: both appends are kept, giving 2 items.
    EXPECT_TRUE(screen->appendValue(std::static_pointer_cast<ui::Object>(label), "items"));
    EXPECT_EQ(screen->items().size(), 2u);
    // valueForKey returns std::any holding a long, and any_cast to another type would throw.
    auto read = std::any_cast<long>(screen->valueForKey("count"));
    EXPECT_EQ(read, 42);
    EXPECT_TRUE(label->setValue(foundation::Value("Hi"), "text"));
    EXPECT_EQ(label->text(), "Hi");
    EXPECT_TRUE(label->setValue(ui::Color::red(), "textColor"));
    EXPECT_EQ(label->textColor(), ui::Color::red());
}

TEST_F(ObjectsTest, ObserversHearEveryAssignmentUntilTheirOwnerGoes) {
    auto screen = std::make_shared<NamedScreen>();
    // Lifetime token: the observer is heard only while this shared_ptr lives.
    auto owner = std::make_shared<int>(0);
    std::vector<long> seen;
    screen->addPropertyObserver(owner, "count", [&](ui::Object& o, const std::string&) {
        seen.push_back(static_cast<NamedScreen&>(o).count());
    });
    screen->setCount(3);
    screen->setCount(3);
    EXPECT_TRUE(screen->setValue(4, "count"));
    // Both sets of 3 are heard, and setValue goes through the same notification.
    EXPECT_EQ(seen, (std::vector<long>{3, 3, 4}));
    owner.reset();
    screen->setCount(5);
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(ObjectsTest, InterfaceBuilderMakesTheScreensView) {
    // Made with the interface name, so its first view() call runs the registered builder.
    auto screen = std::make_shared<NamedScreen>("NamedScreen");
    auto view = screen->view();
    EXPECT_EQ(view->frame(), (ui::Rect{0, 0, 320, 480}));
    ASSERT_TRUE(screen->outlet);
    EXPECT_EQ(test::uitest::findByText(view, "from the builder"), screen->outlet);
    auto plain = std::make_shared<ui::ViewController>("MissingInterface");
    // Also shows that an unregistered name does not stop view() from returning a view.
    EXPECT_TRUE(plain->view()) << "a missing builder gives the plain view";
}

TEST_F(ObjectsTest, ApplicationRecordsAndRoutesUrls) {
    auto& app = ui::Application::shared();
    std::vector<std::string> routed;
    app.registerURLHandler("lumenhall", [&](const std::string& url) {
        routed.push_back(url);
        return true;
    });
    app.setCanOpenScheme("otherapp");
    // Scheme case is ignored: "LumenHall" matches the handler for "lumenhall".
    EXPECT_TRUE(app.canOpenURL("LumenHall://login"));
    EXPECT_TRUE(app.canOpenURL("otherapp://x"));
    EXPECT_FALSE(app.canOpenURL("unknown://x"));
    EXPECT_FALSE(app.canOpenURL("no scheme"));
    std::optional<bool> answered;
    EXPECT_TRUE(app.openURL("lumenhall://login?a=1", [&](bool ok) { answered = ok; }));
    // openURL answers at once; the handler and completion run on the next run-loop turn.
    EXPECT_TRUE(routed.empty()) << "routed on the next run-loop turn";
    test::uitest::settle();
    EXPECT_EQ(routed, (std::vector<std::string>{"lumenhall://login?a=1"}));
    EXPECT_EQ(answered, true);
    EXPECT_FALSE(app.openURL("unknown://x"));
    // Both openURL calls are recorded, the refused one too.
    EXPECT_EQ(app.openedURLs().size(), 2u);
}

TEST_F(ObjectsTest, ApplicationAnswersCanOpenUrlFromManyThreads) {
    // Detection asks from worker threads while the main thread marks schemes
    // and reads the recorded questions.
    auto& app = ui::Application::shared();
    app.setCanOpenScheme("otherapp");
    // 4 threads × 200 asks, each making two canOpenURL calls: 1600 queries expected in the record.
    constexpr int kThreads = 4, kAsks = 200;
    std::atomic<int> wrong{0};
    std::vector<std::thread> askers;
    for (int t = 0; t < kThreads; ++t)
        askers.emplace_back([&] {
            for (int i = 0; i < kAsks; ++i)
                if (!app.canOpenURL("otherapp://x") || app.canOpenURL("unknown://x")) ++wrong;
        });
    // The main thread touches only scheme0..7 and handled0..7, never otherapp or unknown, so each
    // worker answer should stay fixed; wrong counts any other.
    for (int i = 0; i < kAsks; ++i) {
        app.setCanOpenScheme("scheme" + std::to_string(i % 8), i % 2 == 0);
        ui::Application::URLHandler handler;
        // On odd i the handler is left empty.
        if (i % 2 == 0) handler = [](const std::string&) { return true; };
        app.registerURLHandler("handled" + std::to_string(i % 8), handler);
        // Checked while workers still run: the record must never pass the final total.
        EXPECT_LE(app.canOpenQueries().size(), std::size_t{2 * kThreads * kAsks});
    }
    for (auto& asker : askers) asker.join();
    EXPECT_EQ(wrong.load(), 0);
    // The exact total holds only after every asker has joined.
    EXPECT_EQ(app.canOpenQueries().size(), std::size_t{2 * kThreads * kAsks});
}

TEST_F(ObjectsTest, ApplicationStateBadgeTasksAndExitHook) {
    auto& app = ui::Application::shared();
    std::vector<std::string> names;
    auto owner = std::make_shared<int>(0);
    // rfind at position 0 is a starts-with test, keeping only names that begin with "Application".
    foundation::NotificationCenter::defaultCenter().addObserver(owner, "", [&](const foundation::Notification& n) {
        if (n.name.rfind("Application", 0) == 0) names.push_back(n.name);
    });
    app.setApplicationState(ui::ApplicationState::Background);
    app.setApplicationState(ui::ApplicationState::Active);
    // Going to Background sends resign-active then enter-background; returning to Active sends
    // will-enter-foreground then did-become-active.
    EXPECT_EQ(names, (std::vector<std::string>{ui::Application::WillResignActiveNotification,
                                               ui::Application::DidEnterBackgroundNotification,
                                               ui::Application::WillEnterForegroundNotification,
                                               ui::Application::DidBecomeActiveNotification}));
    app.setApplicationIconBadgeNumber(7);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 7);
    int expired = 0;
    // The expiry block counts how often it is called.
    auto task = app.beginBackgroundTask("upload", [&] { ++expired; });
    EXPECT_NE(task, ui::Application::kInvalidBackgroundTask);
    app.expireBackgroundTasks();
    EXPECT_EQ(expired, 1);
    app.endBackgroundTask(task);
    // After endBackgroundTask no background task is left active.
    EXPECT_EQ(app.activeBackgroundTaskCount(), 0u);
    std::optional<int> code;
    app.setExitHandler([&](int c) { code = c; });
    app.exit(3);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(app.exitCode(), 3);
}

TEST_F(ObjectsTest, EnvironmentIsSettableAndFreshPerTest) {
    // Defaults each test starts with: a 375 × 667 screen, a 20-point status bar and the phone
    // idiom.
    EXPECT_EQ(ui::Screen::main().bounds(), (ui::Rect{0, 0, 375, 667}));
    EXPECT_EQ(ui::Screen::main().statusBarHeight(), 20);
    EXPECT_EQ(ui::Device::current().userInterfaceIdiom(), ui::UserInterfaceIdiom::Phone);
    ui::Device::current().setSystemVersion("11.4.1");
    EXPECT_TRUE(ui::Device::current().systemVersionAtLeast("11"));
    // Parts are compared as numbers: 4 < 10, so 11.4.1 is below 11.10.
    EXPECT_FALSE(ui::Device::current().systemVersionAtLeast("11.10"));
    EXPECT_EQ(ui::Device::current().systemMajorVersion(), 11);
    // A trailing dot adds no part; an empty part counts 0.
    ui::Device::current().setSystemVersion("12.");
    // "12." reads as 12, so it meets 12.0.0 but not 12.0.1.
    EXPECT_TRUE(ui::Device::current().systemVersionAtLeast("12.0.0"));
    EXPECT_FALSE(ui::Device::current().systemVersionAtLeast("12.0.1"));
    ui::Device::current().setSystemVersion("13..2");
    // "13..2" reads as 13.0.2: equal to 13.0.2, below 13.1.
    EXPECT_TRUE(ui::Device::current().systemVersionAtLeast("13.0.2"));
    EXPECT_FALSE(ui::Device::current().systemVersionAtLeast("13.1"));
    ui::Screen::main().useNotchedPhone();
    ui::Screen::main().setOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(static_cast<int>(ui::Screen::main().orientation()), 3);
    // A notched phone in LandscapeRight gives insets {44, 0, 34, 0}.
    EXPECT_EQ(ui::Screen::main().safeAreaInsets(), (ui::EdgeInsets{44, 0, 34, 0}));
}

}  // namespace
