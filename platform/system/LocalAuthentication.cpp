/*
 * Keeps the device's biometry state and kind in atomics and runs evaluations. startEvaluation
 * answers at once when the state cannot evaluate or a scripted answer is queued; otherwise it
 * holds the evaluation as pending until answerPending. Every reply goes through deliver, which
 * records a lockout answer in the state and posts the reply onto a serial queue made on first use.
 * LAContext routes its policy questions and evaluations to the shared instance. Replies are never
 * run under mutex_, so a reply may call back into this class.
 */
#include "platform/system/LocalAuthentication.h"

#include "platform/dispatch/Queue.h"
#include "platform/foundation/SharedInstances.h"

namespace sys {

LocalAuthentication& LocalAuthentication::shared() { return foundation::SharedInstances::get<LocalAuthentication>(); }

bool LocalAuthentication::canEvaluateBiometrics(BiometryState* reason) const {
    const BiometryState state = state_.load();
    if (reason) *reason = state;
    return state == BiometryState::Available;
}

BiometryState LocalAuthentication::biometryState() const { return state_.load(); }

void LocalAuthentication::setBiometryState(BiometryState state) { state_.store(state); }

BiometryType LocalAuthentication::biometryType() const { return type_.load(); }

void LocalAuthentication::setBiometryType(BiometryType type) { type_.store(type); }

// Maps each state to the error code that canEvaluatePolicy reports. OtherError falls out of the
// switch to NotInteractive (-1004), and so does any value outside the enum.
int LocalAuthentication::errorCodeOf(BiometryState state) {
    switch (state) {
        case BiometryState::Available: return 0;
        case BiometryState::PasscodeNotSet: return laerror::PasscodeNotSet;
        case BiometryState::NotAvailable: return laerror::BiometryNotAvailable;
        case BiometryState::NotEnrolled: return laerror::BiometryNotEnrolled;
        case BiometryState::LockedOut: return laerror::BiometryLockout;
        case BiometryState::OtherError: break;
    }
    return laerror::NotInteractive;
}

void LocalAuthentication::enqueueAnswer(EvaluationAnswer answer) {
    std::lock_guard lock(mutex_);
    scripted_.push_back(answer);
}

std::optional<PendingEvaluation> LocalAuthentication::pendingEvaluation() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::uint64_t LocalAuthentication::evaluationCount() const {
    std::lock_guard lock(mutex_);
    return evaluations_;
}

std::shared_ptr<dispatch::Queue> LocalAuthentication::replyQueue() {
    std::lock_guard lock(mutex_);
    // Created on first use under the lock, so concurrent first callers share one queue.
    if (!queue_) queue_ = dispatch::Queue::serial("local-authentication");
    return queue_;
}

void LocalAuthentication::deliver(LAContext::Reply reply, EvaluationAnswer answer) {
    // A failed answer with code -8 turns the state to LockedOut, even when there is no reply.
    // Later evaluations then fail at once with -8 until setBiometryState changes the state.
    if (!answer.success && answer.code == laerror::BiometryLockout) state_.store(BiometryState::LockedOut);
    if (!reply) return;
    // Success always reports code 0, whatever the answer's code holds. The reply is moved into the
    // task and runs later on the serial queue.
    replyQueue()->async([reply = std::move(reply), answer] { reply(answer.success, answer.success ? 0 : answer.code); });
}

void LocalAuthentication::startEvaluation(const std::string& reason, const std::string& fallbackTitle,
                                          LAContext::Reply reply) {
    LAContext::Reply cancelled;
    std::optional<EvaluationAnswer> now;
    {
        std::lock_guard lock(mutex_);
        ++evaluations_;
        // The state is checked first. With NotEnrolled the evaluation fails with -7 and leaves the
        // scripted answers untouched, but it still counts.
        if (const int code = errorCodeOf(state_.load()); code != 0) {
            now = EvaluationAnswer::failed(code);
        } else if (!scripted_.empty()) {
            now = scripted_.front();
            scripted_.pop_front();
        } else {
            // A new prompt replaces one still on screen: the system cancels the older one.
            cancelled = std::exchange(pendingReply_, nullptr);
            // The pending id is the evaluation count, so the third evaluation started shows id 3.
            pending_ = PendingEvaluation{evaluations_, reason, fallbackTitle};
            pendingReply_ = std::move(reply);
        }
    }
    // Both deliveries run after the lock is released, because deliver takes mutex_ again through
    // replyQueue. The replaced reply gets SystemCancel (-4).
    if (cancelled) deliver(std::move(cancelled), EvaluationAnswer::failed(laerror::SystemCancel));
    if (now) deliver(std::move(reply), *now);
}

bool LocalAuthentication::answerPending(EvaluationAnswer answer) {
    LAContext::Reply reply;
    {
        std::lock_guard lock(mutex_);
        // With nothing pending, the answer is dropped and no reply runs.
        if (!pending_) return false;
        pending_.reset();
        reply = std::exchange(pendingReply_, nullptr);
    }
    deliver(std::move(reply), answer);
    return true;
}

bool LAContext::canEvaluatePolicy(int policy, int* errorCode) const {
    // Any policy other than biometrics reports -6, whatever the state.
    int code = laerror::BiometryNotAvailable;
    if (policy == kPolicyDeviceOwnerAuthenticationWithBiometrics)
        code = LocalAuthentication::errorCodeOf(LocalAuthentication::shared().biometryState());
    if (errorCode) *errorCode = code;
    return code == 0;
}

void LAContext::evaluatePolicy(int policy, const std::string& localizedReason, Reply reply) {
    auto& device = LocalAuthentication::shared();
    if (policy != kPolicyDeviceOwnerAuthenticationWithBiometrics) {
        device.deliver(std::move(reply), EvaluationAnswer::failed(laerror::BiometryNotAvailable));
        return;
    }
    device.startEvaluation(localizedReason, fallbackTitle_, std::move(reply));
}

}  // namespace sys
