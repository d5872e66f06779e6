// The stand-in local authentication: evaluations answered on a queue of their
// own (scripted, or held until answered), the codes of a device that cannot
// evaluate, one prompt at a time, and the lockout that a -8 leaves behind.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/system/LocalAuthentication.h"
#include "tests/support/LumenhallTest.h"

namespace {

namespace la = sys::laerror;

// device() hands back the one shared instance, so each test sets the biometry state it needs
// before evaluating instead of relying on what an earlier test left.
class LocalAuthenticationTest : public test::LumenhallTest {
protected:
    sys::LocalAuthentication& device() { return sys::LocalAuthentication::shared(); }

    // One callback's outcome and the thread it ran on, so a test can check that replies arrive off
    // the test thread.
    struct Reply {
        bool success = false;
        int code = 0;
        std::thread::id thread;
    };
    // Evaluates on a fresh context and collects the replies.
    void evaluate(std::vector<Reply>& replies, std::mutex& m, const std::string& fallback = "") {
        // The context ends when evaluate returns, yet the first test still finds the evaluation
        // pending, so a held evaluation outlives its context. replies and m are captured by
        // reference and must outlive the reply, which is why each caller waits for background work
        // before they go out of scope.
        sys::LAContext context;
        context.setLocalizedFallbackTitle(fallback);
        context.evaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics, "reason",
                               [&](bool success, int code) {
                                   // Replies are pushed from the answering queue, so each push
                                   // takes m.
                                   std::lock_guard lock(m);
                                   replies.push_back({success, code, std::this_thread::get_id()});
                               });
    }
};

// With nothing scripted, the evaluation is held. It shows its reason and fallback title and stays
// silent until answerPending. A second answer finds nothing pending and returns false.
TEST_F(LocalAuthenticationTest, AHeldEvaluationWaitsForItsAnswerAndRepliesOffTheMainThread) {
    device().setBiometryState(sys::BiometryState::Available);
    std::vector<Reply> replies;
    std::mutex m;
    evaluate(replies, m, "验证登录密码");
    auto pending = device().pendingEvaluation();
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->reason, "reason");
    EXPECT_EQ(pending->fallbackTitle, "验证登录密码");
    // Waiting first proves that the held evaluation does not reply on its own.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_TRUE(replies.empty());
    ASSERT_TRUE(device().answerPending(sys::EvaluationAnswer::succeeded()));
    EXPECT_FALSE(device().answerPending(sys::EvaluationAnswer::succeeded()));  // answered once
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].success);
    EXPECT_NE(replies[0].thread, std::this_thread::get_id());
}

// Trace: the one scripted answer goes to the first evaluation (AuthenticationFailed), and the
// second is held. The third arrives while the second is held, so the second replies SystemCancel
// and the third is held until answerPending gives UserFallback. All three count as evaluations.
TEST_F(LocalAuthenticationTest, ScriptedAnswersComeInOrderAndANewPromptCancelsTheOlder) {
    device().setBiometryState(sys::BiometryState::Available);
    device().enqueueAnswer(sys::EvaluationAnswer::failed(la::AuthenticationFailed));
    std::vector<Reply> replies;
    std::mutex m;
    evaluate(replies, m);  // scripted
    evaluate(replies, m);  // held
    evaluate(replies, m);  // held; the one before is cancelled by the system
    ASSERT_TRUE(device().answerPending(sys::EvaluationAnswer::failed(la::UserFallback)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].code, la::AuthenticationFailed);
    EXPECT_EQ(replies[1].code, la::SystemCancel);
    EXPECT_EQ(replies[2].code, la::UserFallback);
    EXPECT_EQ(device().evaluationCount(), 3u);
}

// For each state that cannot evaluate, canEvaluatePolicy returns false and writes the code through
// its out pointer. evaluatePolicy then replies with that same code without leaving anything
// pending.
TEST_F(LocalAuthenticationTest, ADeviceThatCannotEvaluateAnswersWithItsCode) {
    const std::pair<sys::BiometryState, int> rows[] = {{sys::BiometryState::PasscodeNotSet, la::PasscodeNotSet},
                                                       {sys::BiometryState::NotAvailable, la::BiometryNotAvailable},
                                                       {sys::BiometryState::NotEnrolled, la::BiometryNotEnrolled},
                                                       {sys::BiometryState::LockedOut, la::BiometryLockout}};
    for (auto [state, code] : rows) {
        device().setBiometryState(state);
        int asked = 0;
        EXPECT_FALSE(sys::LAContext().canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics, &asked));
        EXPECT_EQ(asked, code);
        std::vector<Reply> replies;
        std::mutex m;
        evaluate(replies, m);
        EXPECT_FALSE(device().pendingEvaluation());
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        ASSERT_EQ(replies.size(), 1u);
        EXPECT_EQ(replies[0].code, code);
    }
}

// The lockout answer makes the same context refuse with BiometryLockout, although the state was
// Available. It evaluates again only after the state is set anew.
TEST_F(LocalAuthenticationTest, ALockoutAnswerLeavesTheSameContextUnableToEvaluate) {
    device().setBiometryState(sys::BiometryState::Available);
    sys::LAContext context;
    EXPECT_TRUE(context.canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics));
    // Atomic because the callback writes from the reply queue while this thread reads after
    // waiting.
    std::atomic<int> code{0};
    context.evaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics, "r",
                           [&](bool, int c) { code = c; });
    ASSERT_TRUE(device().answerPending(sys::EvaluationAnswer::failed(la::BiometryLockout)));
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    EXPECT_EQ(code.load(), la::BiometryLockout);
    int asked = 0;
    EXPECT_FALSE(context.canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics, &asked));
    EXPECT_EQ(asked, la::BiometryLockout);
    device().setBiometryState(sys::BiometryState::Available);  // the device passcode unlocks it
    EXPECT_TRUE(context.canEvaluatePolicy(sys::kPolicyDeviceOwnerAuthenticationWithBiometrics));
}

}  // namespace
