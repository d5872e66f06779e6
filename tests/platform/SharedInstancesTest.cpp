#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/foundation/SharedInstances.h"

namespace sharedtest {
// Defined in SharedInstancesOtherHolder.cpp: the instance of a type named
// `Holder` in an anonymous namespace of that file.
int* otherFileHolderValue();
}  // namespace sharedtest

namespace {

using foundation::SharedInstances;

// Runs `work` on a thread of its own; when it has not finished within a
// generous time it is stuck for good, and the test program ends at once
// (a deadlocked thread cannot be stopped, and the suite must not hang).
template <class Work>
void finishesOrEndsTheProgram(const char* what, Work work) {
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread worker([&] {
        work();
        done.set_value();
    });
    if (finished.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fprintf(stderr, "FAILED: %s did not finish: deadlock\n", what);
        std::fflush(stderr);
        std::quick_exit(EXIT_FAILURE);
    }
    worker.join();
}

// A constructor that waits for another thread which registers a reset hook:
// the shape of a shared instance whose constructor reaches a static
// initialiser that another thread is running.
struct WaitsForHookThread {
    WaitsForHookThread() {
        std::thread other([] { SharedInstances::addResetHook([] {}); });
        other.join();
    }
};

struct Inner {
    int value = 7;
};

// A constructor that waits for another thread which fetches a shared instance.
struct FetchesOnAnotherThread {
    int inner = 0;
    FetchesOnAnotherThread() {
        std::thread other([this] { inner = SharedInstances::get<Inner>().value; });
        other.join();
    }
};

// A constructor that fetches one shared instance on its own thread and one
// whose constructor in turn waits for a second thread.
struct FetchesNested {
    int inner = 0;
    int viaThread = 0;
    FetchesNested() {
        inner = SharedInstances::get<Inner>().value;
        viaThread = SharedInstances::get<FetchesOnAnotherThread>().inner;
    }
};

TEST(SharedInstances, ConstructorsThatWaitForOtherThreadsDoNotDeadlock) {
    finishesOrEndsTheProgram("a constructor waiting for a thread that adds a reset hook", [] {
        auto first = SharedInstances::getShared<WaitsForHookThread>();
        EXPECT_EQ(first, SharedInstances::getShared<WaitsForHookThread>());
    });
    finishesOrEndsTheProgram("a constructor waiting for a thread that fetches a shared instance", [] {
        EXPECT_EQ(SharedInstances::get<FetchesOnAnotherThread>().inner, 7);
    });
    SharedInstances::resetAll();
    finishesOrEndsTheProgram("a constructor fetching shared instances on its own and a second thread", [] {
        auto& nested = SharedInstances::get<FetchesNested>();
        EXPECT_EQ(nested.inner, 7);
        EXPECT_EQ(nested.viaThread, 7);
    });
    SharedInstances::resetAll();
}

// Built once however many threads ask at the same time: the constructor
// holds on until every thread has set out to ask.
constexpr int kAskers = 8;
std::atomic<int> asking{0};
std::atomic<int> built{0};

struct BuiltWhileOthersAsk {
    BuiltWhileOthersAsk() {
        ++built;
        while (asking.load() < kAskers) std::this_thread::yield();
    }
};

TEST(SharedInstances, ThreadsAskingAtOnceGetOneObject) {
    finishesOrEndsTheProgram("threads asking for one type at once", [] {
        std::vector<std::shared_ptr<BuiltWhileOthersAsk>> got(kAskers);
        std::vector<std::thread> threads;
        for (int i = 0; i < kAskers; ++i)
            threads.emplace_back([&got, i] {
                ++asking;
                got[i] = SharedInstances::getShared<BuiltWhileOthersAsk>();
            });
        for (auto& t : threads) t.join();
        EXPECT_EQ(built.load(), 1);
        for (const auto& g : got) EXPECT_EQ(g, got.front());
    });
    SharedInstances::resetAll();
}

struct FetchesItself {
    FetchesItself() { SharedInstances::get<FetchesItself>(); }
};

TEST(SharedInstancesDeathTest, ConstructorFetchingItsOwnTypeEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SharedInstances::get<FetchesItself>(), "fetches its own type");
}

// A type named like one in SharedInstancesOtherHolder.cpp, each in an
// anonymous namespace: two types, two instances.
struct Holder {
    int value = 1;
};

TEST(SharedInstances, SameNamedTypesOfTwoFilesAreTwoInstances) {
    SharedInstances::get<Holder>().value = 10;
    *sharedtest::otherFileHolderValue() = 20;
    EXPECT_EQ(SharedInstances::get<Holder>().value, 10);
    EXPECT_EQ(*sharedtest::otherFileHolderValue(), 20);
    EXPECT_NE(static_cast<void*>(&SharedInstances::get<Holder>()), static_cast<void*>(sharedtest::otherFileHolderValue()));
    SharedInstances::resetAll();
}

struct Counter {
    int value = 0;
};

struct Destroyed {
    std::shared_ptr<std::vector<int>> order;
    int id = 0;
    ~Destroyed() {
        if (order) order->push_back(id);
    }
};
struct FirstMade : Destroyed {};
struct SecondMade : Destroyed {};

TEST(SharedInstances, ResetGivesFreshInstancesAndRunsHooks) {
    // Hooks stay for the process: the count lives as long as the hook.
    auto resets = std::make_shared<int>(0);
    SharedInstances::addResetHook([resets] { ++*resets; });
    SharedInstances::get<Counter>().value = 5;
    SharedInstances::resetAll();
    EXPECT_EQ(SharedInstances::get<Counter>().value, 0);
    EXPECT_EQ(*resets, 1);
    SharedInstances::resetAll();
    EXPECT_EQ(*resets, 2);
}

TEST(SharedInstances, ResetDropsInstancesNewestFirst) {
    auto order = std::make_shared<std::vector<int>>();
    auto& first = SharedInstances::get<FirstMade>();
    first.order = order;
    first.id = 1;
    auto& second = SharedInstances::get<SecondMade>();
    second.order = order;
    second.id = 2;
    SharedInstances::resetAll();
    EXPECT_EQ(*order, (std::vector<int>{2, 1}));
}

TEST(SharedInstances, HookRunsOnlyWhileItsOwnerLives) {
    int calls = 0;
    {
        auto owner = std::make_unique<foundation::ResetHookToken>(SharedInstances::addOwnedResetHook([&calls] { ++calls; }));
        SharedInstances::resetAll();
        EXPECT_EQ(calls, 1);
    }  // the owner dies with its token
    SharedInstances::resetAll();
    EXPECT_EQ(calls, 1);

    // A token handed on keeps the hook; an emptied one does not.
    foundation::ResetHookToken kept;
    {
        auto token = SharedInstances::addOwnedResetHook([&calls] { ++calls; });
        kept = std::move(token);
    }
    SharedInstances::resetAll();
    EXPECT_EQ(calls, 2);
    kept = {};
    SharedInstances::resetAll();
    EXPECT_EQ(calls, 2);
}

TEST(SharedInstances, HookMayDropItsOwnToken) {
    int calls = 0;
    auto token = std::make_shared<foundation::ResetHookToken>();
    *token = SharedInstances::addOwnedResetHook([&calls, token] {
        ++calls;
        *token = {};  // the owner goes away while its hook runs
    });
    SharedInstances::resetAll();
    SharedInstances::resetAll();
    EXPECT_EQ(calls, 1);
}

}  // namespace
