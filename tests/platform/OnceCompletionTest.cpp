// The once-only completion and the generation token.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Generation.h"
#include "platform/dispatch/OnceCompletion.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/dispatch/Thread.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace {

using dispatch::Generation;
using dispatch::OnceCompletion;

// Counts non-overlapping matches by resuming the search after each one, so "aa" in "aaa" counts
// once.
std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

class OnceCompletionTest : public test::LumenhallTest {
protected:
    // Each test gets its own log capture under root(), so lost-completion lines are counted per
    // test. TearDown drops the capture before the base fixture tears down.
    void SetUp() override {
        LumenhallTest::SetUp();
        log_ = std::make_unique<test::LogCapture>(root() / "xlog");
    }
    void TearDown() override {
        log_.reset();
        LumenhallTest::TearDown();
    }
    std::unique_ptr<test::LogCapture> log_;
};

// What it answered, and on which thread.
struct Answers {
    std::vector<bool> values;
    bool offMain = false;
    // Each completion records what it answers and whether it ran off the main thread. false is the
    // value it gives when dropped unanswered.
    OnceCompletion<bool> make(const std::string& what) {
        return OnceCompletion<bool>(
            what,
            [this](bool ok) {
                values.push_back(ok);
                // |= keeps the flag set once any answer has run off the main thread.
                offMain |= !dispatch::isMainThread();
            },
            false);
    }
};

// Whichever comes first, a call or fail(), is the only answer, and every later call returns false.
TEST_F(OnceCompletionTest, AnswersOnceWhateverIsCalledAfter) {
    Answers answers;
    {
        auto done = answers.make("work");
        EXPECT_TRUE(done.pending());
        EXPECT_TRUE(done(true));
        EXPECT_FALSE(done.pending());
        EXPECT_FALSE(done(false));
        EXPECT_FALSE(done.fail());
    }  // answered: destroying it says nothing more
    {
        auto done = answers.make("work");
        EXPECT_TRUE(done.fail());  // a known failure answers at once, without the lost line
        EXPECT_FALSE(done(true));
    }
    // Nothing was dropped unanswered, so draining adds no answer and no lost-completion line.
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false}));
    EXPECT_EQ(log_->text().find("lost completion"), std::string::npos);
}

// A completion dropped unanswered does not answer at once. It queues false on the main loop and
// logs one lost-completion line naming it.
TEST_F(OnceCompletionTest, DroppedAnswersFailureOnTheMainLoopWithOneLogLine) {
    Answers answers;
    { auto done = answers.make("certificate package download"); }
    EXPECT_TRUE(answers.values.empty()) << "the dropper is not re-entered";
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values, (std::vector<bool>{false}));

    // Dropped on a worker thread: the answer still runs on the main loop.
    std::thread([&] { auto done = answers.make("worker job"); }).join();
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values, (std::vector<bool>{false, false}));
    EXPECT_FALSE(answers.offMain);

    const auto text = log_->text();
    // Two drops give two lost lines, and each line names its own description once.
    EXPECT_EQ(occurrences(text, "lost completion"), 2u) << text;
    EXPECT_EQ(occurrences(text, "certificate package download"), 1u);
    EXPECT_EQ(occurrences(text, "worker job"), 1u);
}

// Moving leaves the source empty: it is not pending and calling it returns false, while the target
// now owes the answer.
TEST_F(OnceCompletionTest, MovedFromAndEmptyOweNothing) {
    Answers answers;
    auto first = answers.make("moved");
    auto second = std::move(first);
    EXPECT_FALSE(first.pending());  // NOLINT(bugprone-use-after-move): moved-from is defined to be empty
    EXPECT_FALSE(first(true));
    EXPECT_TRUE(second.pending());

    // Assigning over a pending completion drops it: its owner hears failure.
    second = answers.make("replacement");
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values, (std::vector<bool>{false}));
    // second now holds the still-pending replacement, so this call answers true straight away.
    EXPECT_TRUE(second(true));
    EXPECT_EQ(answers.values, (std::vector<bool>{false, true}));

    // Default-built and function-less completions owe nothing, so they never call back or log.
    OnceCompletion<bool> empty;
    EXPECT_FALSE(empty(true));
    OnceCompletion<bool> noFunction("nothing to call", nullptr, false);
    EXPECT_FALSE(noFunction.pending());
    { auto gone = std::move(second); }
    dispatch::mainloop::drain();
    // second was answered, so dropping it adds nothing; the single lost line comes from the
    // overwritten "moved".
    EXPECT_EQ(answers.values.size(), 2u);
    EXPECT_EQ(occurrences(log_->text(), "lost completion"), 1u);
}

// Shared by several continuations, the first answer wins and the last owner drops it.
TEST_F(OnceCompletionTest, SharedByContinuations) {
    Answers answers;
    // A shared_ptr lets both continuations hold one completion. The first to run answers, and the
    // other's call does nothing.
    auto shared = std::make_shared<OnceCompletion<bool>>(answers.make("shared"));
    std::function<void()> onReply = [shared] { (*shared)(true); };
    std::function<void()> onTimeout = [shared] { (*shared)(false); };
    onReply();
    onTimeout();
    EXPECT_EQ(answers.values, (std::vector<bool>{true}));

    auto lost = std::make_shared<OnceCompletion<bool>>(answers.make("lost"));
    // Three owners hold lost, so the drop and its false come only when b, the last owner, lets go.
    std::function<void()> a = [lost] {}, b = [lost] {};
    lost.reset();
    a = nullptr;
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values.size(), 1u) << "still owned";
    b = nullptr;
    dispatch::mainloop::drain();
    EXPECT_EQ(answers.values, (std::vector<bool>{true, false}));
}

// 0 is never current, and next() issues a token that supersedes the one before. invalidate()
// returns current to 0, and tokens issued before it stay stale after later calls to next().
TEST(Generation, OnlyTheLatestTokenIsCurrent) {
    Generation generation;
    EXPECT_EQ(generation.current(), 0u);
    EXPECT_FALSE(generation.isCurrent(0));

    const auto first = generation.next();
    EXPECT_TRUE(generation.isCurrent(first));
    EXPECT_EQ(generation.current(), first);
    const auto second = generation.next();
    EXPECT_NE(first, second);
    EXPECT_FALSE(generation.isCurrent(first)) << "superseded";
    EXPECT_TRUE(generation.isCurrent(second));

    generation.invalidate();
    EXPECT_FALSE(generation.isCurrent(second));
    EXPECT_EQ(generation.current(), 0u);
    EXPECT_FALSE(generation.isCurrent(0));

    const auto third = generation.next();
    EXPECT_TRUE(generation.isCurrent(third));
    EXPECT_FALSE(generation.isCurrent(first));
    EXPECT_FALSE(generation.isCurrent(second)) << "an ended run never comes back";
}

}  // namespace
