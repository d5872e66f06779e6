#pragma once

// The fixture of every test that touches the platform: a fresh sandbox root,
// the main bundle from the source tree, a manual clock and fresh shared
// instances per test. Time moves only through advance(); background threads
// are real, so wait for them with runUntil() or dispatch::waitForBackgroundWork().

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "tests/support/TempDir.h"

namespace test {

class LumenhallTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    dispatch::ManualClock& clock() { return *clock_; }
    const std::filesystem::path& root() const { return root_->path(); }

    // Moves the manual clock forward, running the main-loop work that comes due.
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> by) {
        clock_->advance(std::chrono::duration_cast<std::chrono::nanoseconds>(by));
    }
    // Runs posted main-loop work until `done` holds or `timeout` of real time passes
    // (generous: the bound only ends a test that waits in vain, on a loaded machine too).
    bool runUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Counts the posts of a notification on the default centre until the test ends.
    std::shared_ptr<int> countNotifications(const std::string& name);

private:
    std::unique_ptr<TempDir> root_;
    std::shared_ptr<dispatch::ManualClock> clock_;
    std::vector<std::shared_ptr<int>> observers_;  // owners of the counting observers
};

}  // namespace test
