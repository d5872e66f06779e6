/*
 * Gives the shell tests a fixture that starts each test with the shared instance factory, a log
 * capture under the test root and an empty record of seen actions, plus screen classes registered
 * under test names. RecordingScreen appends "title:identifier" to the process-wide list returned
 * by seen() before passing the action on to IOCViewController, so a test drives actions and then
 * reads that list. registerTestClasses must run before the factory builds any of these classes by
 * name; SetUp calls it, and its static flag makes every later call return at once.
 * PickerOwnerScreen records like RecordingScreen and also derives from PickerDelegate, which is
 * registered as a protocol under a test name.
 */
#pragma once
// Shared pieces of the application-shell tests: a fixture with a fresh factory
// and log capture, and screens that record the action identifiers they see.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/IOC/IOCInstanceLoader.h"
#include "common/IOC/IOCInstanceLoaders.h"
#include "common/IOC/IOCViewController.h"
#include "platform/foundation/Value.h"
#include "platform/ui/ClassRegistry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace shelltest {

using foundation::Value;

// One list is shared by every RecordingScreen for the whole process. It lives in a function-local
// static, so it exists before the first test, and SetUp only clears it, keeping the same pointer.
inline std::shared_ptr<std::vector<std::string>>& seen() {
    static auto log = std::make_shared<std::vector<std::string>>();
    return log;
}

// Records "<title>:<identifier>" for every identifier that reaches it.
class RecordingScreen : public IOCViewController {
public:
    void handleAction(const std::string& identifier, const IOCExtraInfo& extra) override {
        // The title comes first so that screens receiving the same identifier can be told apart;
        // for example, title "A" and identifier "tap" give "A:tap".
        seen()->push_back(title() + ":" + identifier);
        IOCViewController::handleAction(identifier, extra);
    }
};

class PickerDelegate {
public:
    virtual ~PickerDelegate() = default;
};

// A screen with a delegate, and an owner that conforms to the picker protocol.
class DelegatedScreen : public IOCViewController {
public:
    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> d) { delegate_ = d; }

private:
    // Held weakly, so the screen does not keep its delegate alive; delegate() returns null once
    // the owner is gone.
    std::weak_ptr<ui::Object> delegate_;
};
class PickerOwnerScreen : public RecordingScreen, public PickerDelegate {};

inline void registerTestClasses() {
    // Registration is process-wide while fixtures are created per test, so this flag makes each
    // later call return before registering again.
    static bool done = false;
    if (done) return;
    done = true;
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<RecordingScreen>("TestRecordingScreen", "IOCViewController");
    r.registerClass<DelegatedScreen>("TestDelegatedScreen", "IOCViewController");
    r.registerClass<PickerOwnerScreen>("TestPickerOwnerScreen", "TestRecordingScreen");
    // Exposes delegate as a named property on TestDelegatedScreen, with the setter and getter
    // above.
    r.property("TestDelegatedScreen", "delegate", &DelegatedScreen::setDelegate, &DelegatedScreen::delegate);
    r.registerProtocol<PickerDelegate>("TestPickerDelegate");
    // Declares title on the ViewController entry, the value that RecordingScreen puts in front of
    // each recorded identifier.
    r.property("ViewController", "title", &ui::ViewController::setTitle, &ui::ViewController::title);
}

class ShellTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        // Each test gets a log capture in its own root; TearDown drops it before the base class
        // tears that root down.
        logs_ = std::make_unique<test::LogCapture>(root() / "logs");
        // factory_ is the shared loader, and addStandardLoaders adds loaders to it only when a
        // test asks.
        factory_ = IOCInstanceLoader::sharedInstance();
        registerTestClasses();
        // Without this, entries from an earlier test would show up in this test's expectations.
        seen()->clear();
    }
    void TearDown() override {
        logs_.reset();
        LumenhallTest::TearDown();
    }
    void addStandardLoaders() {
        factory_->addInstanceLoader(std::make_shared<IOCInstanceLoader_Collection>());
        factory_->addInstanceLoader(std::make_shared<IOCInstanceLoader_ViewController>());
        factory_->addInstanceLoader(std::make_shared<IOCInstanceLoader_Action>());
    }
    static Value json(const std::string& text) {
        auto v = Value::fromJson(text);
        // Bad JSON fails the test with the text in the message, but an empty Value is still
        // returned so the test can go on.
        EXPECT_TRUE(v.has_value()) << text;
        return v.value_or(Value());
    }
    std::string logText() const { return logs_->text(); }

    std::shared_ptr<IOCInstanceLoader> factory_;
    std::unique_ptr<test::LogCapture> logs_;
};

}  // namespace shelltest
