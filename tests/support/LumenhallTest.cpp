/*
 * Gives each test fresh platform state and removes it afterwards. SetUp points the sandbox at a
 * new temporary root and the main bundle at the source tree's resources, installs a manual clock,
 * and resets shared instances and the main loop. TearDown undoes these steps in nearly reverse
 * order.
 */
#include "tests/support/LumenhallTest.h"

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"

namespace test {

void LumenhallTest::SetUp() {
    root_ = std::make_unique<TempDir>("lumenhall-test");
    ASSERT_FALSE(root_->path().empty()) << "could not make a temporary sandbox root";
    foundation::sandbox::setRoot(root_->path());
    foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
    clock_ = std::make_shared<dispatch::ManualClock>();
    dispatch::Clock::install(clock_);
    foundation::SharedInstances::resetAll();
    dispatch::mainloop::reset();
}

void LumenhallTest::TearDown() {
    // Waits for background threads before the state they may use is reset below; the test fails
    // when they have not finished.
    EXPECT_TRUE(dispatch::waitForBackgroundWork()) << "background work still running at the end of the test";
    observers_.clear();
    foundation::SharedInstances::resetAll();
    dispatch::mainloop::reset();
    dispatch::Clock::install(nullptr);
    foundation::bundle::setMainBundlePath({});
    root_.reset();
}

bool LumenhallTest::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    return dispatch::mainloop::runUntil(done, timeout);
}

std::shared_ptr<int> LumenhallTest::countNotifications(const std::string& name) {
    auto n = std::make_shared<int>(0);
    // The observer's owner token stays in observers_ until TearDown clears the list, while the
    // returned counter is shared with the block and can outlive the fixture.
    auto owner = std::make_shared<int>(0);
    observers_.push_back(owner);
    foundation::NotificationCenter::defaultCenter().addObserver(owner, name,
                                                                [n](const foundation::Notification&) { ++*n; });
    return n;
}

}  // namespace test
