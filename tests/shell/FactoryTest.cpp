// The object factory: plist merging, refs, injection, action routing, bad input.
#include <fstream>

#include "ShellTestSupport.h"
#include "common/IOC/IOCAction.h"
#include "common/IOC/IOCButton.h"
#include "common/QZNavigationController.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "tests/support/UiTestHelpers.h"

using namespace shelltest;

namespace {

// The stream closes when `out` leaves scope, so the text is on disk before the test reads the
// folder; an existing file of the same name is replaced.
void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
}

// `value()` is taken without a check, so each JSON fixture passed here has to convert to an XML
// plist.
std::string plistOf(const Value& v) { return v.toXmlPlist().value(); }

// Adds nothing of its own: `root()`, `logText()`, `json()`, `factory_`, `addStandardLoaders()` and
// `seen()` used below come from `ShellTest` or the `shelltest` namespace.
class FactoryTest : public ShellTest {};

// The general plist and the idiom's plist are merged, with the idiom file winning.
// `customProperty.plist` has an array root and `ActionHandler.plist` is absent, so both are
// expected to add nothing.
TEST_F(FactoryTest, BundlePlistsMergeInOrderAndDeviceFileWins) {
    auto bundle = root() / "bundle";
    std::filesystem::create_directories(bundle);
    // `only` appears in the general file alone, so it must survive the merge with value 7
    // whichever idiom file is loaded.
    writeFile(bundle / "ViewController.plist",
              plistOf(json(R"({"style":{"type":"NSString","value":"general"},"only":{"type":"NSNumber","value":7}})")));
    writeFile(bundle / "ViewController-iPhone.plist", plistOf(json(R"({"style":{"type":"NSString","value":"phone"}})")));
    writeFile(bundle / "ViewController-iPad.plist", plistOf(json(R"({"style":{"type":"NSString","value":"pad"}})")));
    // Wrong root type: adds nothing. ActionHandler is missing: adds nothing.
    writeFile(bundle / "customProperty.plist", plistOf(json(R"(["not", "a", "dictionary"])")));
    // Points bundle lookups at this temporary folder, so `loadBundleFactories` reads these four
    // files.
    foundation::bundle::setMainBundlePath(bundle);

    // One folder serves both passes: Phone must pick the `-iPhone` file and Pad the `-iPad` file.
    for (auto [idiom, expected] : {std::pair{ui::UserInterfaceIdiom::Phone, "phone"}, {ui::UserInterfaceIdiom::Pad, "pad"}}) {
        // Resets the shared instances before each pass, so `sharedInstance()` is expected to give
        // a loader that holds only what this pass loads, and the count of two below holds in both
        // passes.
        foundation::SharedInstances::resetAll();
        ui::Device::current().setUserInterfaceIdiom(idiom);
        auto factory = IOCInstanceLoader::sharedInstance();
        factory->loadBundleFactories();
        // `style` is named in the general file as "general", but the device file's value is
        // expected.
        EXPECT_EQ(ioc::valueOf(factory->instanceForIdentifier("style"))->stringValue(), expected);
        EXPECT_EQ(ioc::valueOf(factory->instanceForIdentifier("only"))->intValue(), 7);
        // Two factories: the general file and the one idiom file. The malformed and the missing
        // plists add none.
        EXPECT_EQ(factory->factories().size(), 2u);
        // The bundle load installs exactly three loaders, in the order dictionary, view
        // controller, action. None of them takes `UIColor` (see `ColourLoaderIsOptIn`).
        ASSERT_EQ(factory->instanceLoaders().size(), 3u);
        EXPECT_TRUE(factory->instanceLoaders()[0]->supportType("NSDictionary"));
        EXPECT_TRUE(factory->instanceLoaders()[1]->supportType("viewController"));
        EXPECT_TRUE(factory->instanceLoaders()[2]->supportType("action"));
        EXPECT_FALSE(factory->instanceLoaders()[0]->supportType("UIColor"));
    }
    // Puts the idiom back to Phone, so later tests in the same process do not start on Pad.
    ui::Device::current().setUserInterfaceIdiom(ui::UserInterfaceIdiom::Phone);
    // The array-rooted `customProperty.plist` is reported in the log rather than failing the load.
    EXPECT_NE(logText().find("not a dictionary"), std::string::npos);
}

TEST_F(FactoryTest, ShippedPlistsAreValidDictionaries) {
    // Each of the five names must load and have a dictionary root, which is the shape the bundle
    // merge above accepts.
    for (const char* name : {"ViewController", "ActionHandler", "ViewController-iPhone", "ViewController-iPad", "customProperty"}) {
        auto plist = foundation::bundle::plistResource(name);
        ASSERT_TRUE(plist.has_value()) << name;
        EXPECT_TRUE(plist->isDictionary()) << name;
    }
}

// `refined` takes `className` and the `open` action from `base` through `ref`. Its own `property`
// then overrides `title`, and its `isArray` entry appends `closeAction` instead of replacing the
// array.
TEST_F(FactoryTest, RefIsRefinedByPropertyAndActionsAreInjected) {
    addStandardLoaders();
    factory_->addFactory(json(R"({
      "base": {"type":"viewController","className":"TestRecordingScreen","property":{
          "title":{"type":"NSString","value":"Base"},
          "actions":[{"type":"action","actionIdentifier":"open","presentationType":"push","reverseRef":"viewController"}]}},
      "refined": {"type":"viewController","ref":"base","property":{
          "title":{"type":"NSString","value":"Refined"},
          "actions":{"type":"action","ref":"closeAction","isArray":true,"reverseRef":"viewController"}}},
      "closeAction": {"type":"action","actionIdentifier":"close","presentationType":"pop","transitionType":"fade"}
    })"));
    auto screen = ioc::objectAs<RecordingScreen>(factory_->instanceForIdentifier("refined"));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->title(), "Refined");
    // One action is inherited (`open`) and one is appended (`close`), in that order.
    ASSERT_EQ(screen->actions().size(), 2u);
    EXPECT_EQ(screen->actions()[0]->actionIdentifier(), "open");
    EXPECT_EQ(screen->actions()[1]->actionIdentifier(), "close");
    EXPECT_EQ(screen->actions()[1]->transitionType(), "fade");
    // `reverseRef` `viewController` sets each action's `viewController` to the screen that holds
    // it, including the action reached by `ref`.
    for (const auto& action : screen->actions()) EXPECT_EQ(action->viewController(), screen);

    // Every request builds fresh objects.
    auto again = ioc::objectAs<RecordingScreen>(factory_->instanceForIdentifier("refined"));
    // A second request for the same identifier must not return the object built by the first.
    EXPECT_NE(again, screen);

    // "isArray" applied twice to the same object appends twice.
    factory_->applyPropertyOn(screen, json(R"({"actions":{"type":"action","actionIdentifier":"x","isArray":true}})"));
    factory_->applyPropertyOn(screen, json(R"({"actions":{"type":"action","actionIdentifier":"x","isArray":true}})"));
    EXPECT_EQ(screen->actions().size(), 4u);
}

// Each failing entry shows one way to give nothing. `NSSet` has no loader, and `NoSuchScreen` is
// no class. `nowhere` is absent, and `loopA`/`loopB` cycle across two types. `self` refers to
// itself, `noType` lacks a type, and `typeNumber` has a non-string type. `notInfo` is not an
// object, and `missing` is not defined at all.
TEST_F(FactoryTest, UnknownTypesClassesRefsAndCyclesGiveNothing) {
    addStandardLoaders();
    factory_->addFactory(json(R"({
      "strange": {"type":"NSSet","value":1},
      "noClass": {"type":"viewController","className":"NoSuchScreen"},
      "danglingRef": {"type":"viewController","ref":"nowhere"},
      "loopA": {"type":"viewController","ref":"loopB"},
      "loopB": {"type":"action","ref":"loopA"},
      "self": {"type":"viewController","ref":"self"},
      "noType": {"value":3},
      "typeNumber": {"type":5},
      "notInfo": "text",
      "holder": {"type":"viewController","className":"TestRecordingScreen","property":{
          "actions":[{"type":"NSSet"},{"type":"action","ref":"nowhere"}],
          "title":"plain values are ignored"}}
    })"));
    for (const char* id : {"strange", "noClass", "danglingRef", "loopA", "loopB", "self", "noType", "typeNumber", "notInfo",
                           "missing"}) {
        EXPECT_FALSE(factory_->instanceForIdentifier(id).has_value()) << id;
    }
    // `holder` is still built, even though everything inside its `property` fails.
    auto holder = ioc::objectAs<RecordingScreen>(factory_->instanceForIdentifier("holder"));
    ASSERT_TRUE(holder);
    // Both the `NSSet` element and the dangling ref give nothing, and the array holds no empty
    // entries for them.
    EXPECT_TRUE(holder->actions().empty());  // array elements that give nothing add nothing
    // The title is a plain string rather than an info dictionary, so it is not applied and the
    // title stays empty.
    EXPECT_EQ(holder->title(), "");
    auto logs = logText();
    // The cycle, the missing class and the missing loader are each named in the log.
    EXPECT_NE(logs.find("ref cycle at"), std::string::npos);
    EXPECT_NE(logs.find("no class named NoSuchScreen"), std::string::npos);
    EXPECT_NE(logs.find("no loader for type NSSet"), std::string::npos);
}

TEST_F(FactoryTest, ColourLoaderIsOptIn) {
    addStandardLoaders();
    // `addStandardLoaders` leaves `UIColor` without a loader, so the same info gives an empty
    // `std::any`.
    EXPECT_FALSE(factory_->instanceForInfo(json(R"({"type":"UIColor","value":"{255,0,0}"})")).has_value());
    factory_->addInstanceLoader(std::make_shared<IOCInstanceLoader_UIColor>());
    auto built = factory_->instanceForInfo(json(R"({"type":"UIColor","value":"{255,0,0}"})"));
    // The pointer form of `any_cast` is checked first, so a wrong type fails this assertion
    // instead of throwing `bad_any_cast` on the next line.
    ASSERT_NE(std::any_cast<ui::Color>(&built), nullptr);
    EXPECT_EQ(std::any_cast<ui::Color>(built), ui::Color::red());
    // The loader parses the `{r,g,b}` form; a hex string gives nothing.
    EXPECT_FALSE(factory_->instanceForInfo(json(R"({"type":"UIColor","value":"#FF0000"})")).has_value());
}

// A push on the third screen of a stack reaches the second and the first, each running its own actions.
TEST_F(FactoryTest, ActionIdentifierTravelsBackThroughTheStack) {
    addStandardLoaders();
    factory_->addFactory(json(R"({
      "detail": {"type":"viewController","className":"TestRecordingScreen","property":{"title":{"type":"NSString","value":"pushed"}}},
      "screen": {"type":"viewController","className":"TestRecordingScreen","property":{
          "actions":[{"type":"action","actionIdentifier":"more","presentationType":"push","reverseRef":"viewController",
                      "property":{"targetViewControllerInfo":{"type":"NSDictionary","value":{"type":"viewController","ref":"detail"}}}}]}}
    })"));
    // All three screens come from the same `screen` entry. The title is set afterwards so that the
    // entries of `seen()` read "title:identifier", for example "third:more".
    auto make = [&](const std::string& title) {
        auto s = ioc::objectAs<RecordingScreen>(factory_->instanceForIdentifier("screen"));
        s->setTitle(title);
        return s;
    };
    // The stack is built as first (root), then second, then third, without animation.
    auto first = make("first"), second = make("second"), third = make("third");
    auto nav = std::make_shared<ui::NavigationController>(first);
    // `window` is held until the test ends, so the stack stays on screen while the actions run.
    auto window = test::uitest::showInWindow(nav);
    nav->pushViewController(second, false);
    nav->pushViewController(third, false);

    // Only the top screen is asked. `seen()` must show the identifier reaching second and first as
    // well, in that order.
    third->handleAction("more", {});
    // Lets the queued presentation work run before the stack is inspected.
    test::uitest::advance(1);
    EXPECT_EQ(*seen(), (std::vector<std::string>{"third:more", "second:more", "first:more"}));
    // Each of the three ran its push; the stack grew by those pushes.
    ASSERT_GE(nav->viewControllers().size(), 4u);
    EXPECT_EQ(nav->viewControllers()[3]->title(), "pushed");
}

TEST_F(FactoryTest, ButtonTapRoutesItsIdentifierAndActionsPresentWithDelegateAndNavigation) {
    addStandardLoaders();
    factory_->addFactory(json(R"({
      "owner": {"type":"viewController","className":"TestPickerOwnerScreen","property":{
          "title":{"type":"NSString","value":"owner"},
          "actions":[
            {"type":"action","actionIdentifier":"pick","presentationType":"present","reverseRef":"viewController",
             "property":{"targetViewControllerInfo":{"type":"NSDictionary","value":
                 {"type":"viewController","className":"TestDelegatedScreen","delegateProtocol":"TestPickerDelegate",
                  "navName":"QZNavigationController"}}}},
            {"type":"action","actionIdentifier":"badNav","presentationType":"present","reverseRef":"viewController",
             "property":{"targetViewControllerInfo":{"type":"NSDictionary","value":
                 {"type":"viewController","className":"TestDelegatedScreen","navName":"NoSuchNav"}}}}]}}
    })"));
    auto owner = ioc::objectAs<RecordingScreen>(factory_->instanceForIdentifier("owner"));
    ASSERT_TRUE(owner);
    auto window = test::uitest::showInWindow(owner);

    // The `NoSuchNav` container is not a known class, so the `badNav` action must present nothing.
    owner->handleAction("badNav", {});
    test::uitest::advance(1);
    EXPECT_FALSE(owner->presentedViewController());

    // The button carries only an identifier. Tapping it on the owner must run the owner's `pick`
    // action.
    auto button = std::make_shared<IOCButton>();
    button->setActionIdentifier("pick");
    owner->touchUpInside(button);
    test::uitest::advance(1);
    // `navName` wraps the target screen in a `QZNavigationController`; that container is
    // presented, and the picker is its top screen.
    auto nav = std::dynamic_pointer_cast<QZNavigationController>(owner->presentedViewController());
    ASSERT_TRUE(nav);
    auto picker = std::dynamic_pointer_cast<DelegatedScreen>(nav->topViewController());
    ASSERT_TRUE(picker);
    // `delegateProtocol` makes the presenting owner the picker's delegate.
    EXPECT_EQ(picker->delegate(), std::static_pointer_cast<ui::Object>(owner));

    // "dismiss" from inside the presented layer closes it.
    factory_->applyPropertyOn(picker, json(R"({"actions":{"type":"action","actionIdentifier":"done",
        "presentationType":"dismiss","isArray":true,"reverseRef":"viewController"}})"));
    picker->handleAction("done", {});
    test::uitest::advance(1);
    EXPECT_FALSE(owner->presentedViewController());
}

}  // namespace
