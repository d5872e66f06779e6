#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "platform/foundation/SharedInstances.h"

namespace {

// A constructor that waits for another thread which registers a reset hook:
// the shape of a shared instance whose constructor reaches a static
// initialiser that another thread is running. It must not deadlock.
struct WaitsForHookThread {
    WaitsForHookThread() {
        std::thread other([] { foundation::SharedInstances::addResetHook([] {}); });
        other.join();
    }
};

struct Counter {
    int value = 0;
};

TEST(SharedInstances, ConstructorMayWaitForAThreadAddingAResetHook) {
    auto first = foundation::SharedInstances::getShared<WaitsForHookThread>();
    EXPECT_EQ(first, foundation::SharedInstances::getShared<WaitsForHookThread>());
}

TEST(SharedInstances, ResetGivesFreshInstancesAndRunsHooks) {
    // Hooks stay for the process: the count lives as long as the hook.
    auto resets = std::make_shared<int>(0);
    foundation::SharedInstances::addResetHook([resets] { ++*resets; });
    foundation::SharedInstances::get<Counter>().value = 5;
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(foundation::SharedInstances::get<Counter>().value, 0);
    EXPECT_EQ(*resets, 1);
    foundation::SharedInstances::resetAll();
    EXPECT_EQ(*resets, 2);
}

}  // namespace
