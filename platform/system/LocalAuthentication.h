#pragma once

// Local authentication: whether the device can evaluate biometric
// authentication (Touch ID / Face ID), which kind it has, and the evaluations
// themselves. The stand-in device has no sensor of its own: its state and
// kind are settable (device settings, tests), and an evaluation is answered
// by a scripted answer, else held until someone answers it (the console's
// "biometry" command, a test). An answer that locks the biometry out (-8)
// leaves the device locked out until its state is set again.
//
// LAContext is one evaluation's context, as the platform gives it: a
// fallback title, a can-evaluate question and one evaluation whose reply
// comes on the local-authentication queue (never the main thread).
//
// Safe from any thread.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace dispatch {
class Queue;
}

namespace sys {

enum class BiometryState {
    Available,       // biometry can be evaluated
    PasscodeNotSet,  // the device has no passcode
    NotAvailable,    // the device has no biometry
    NotEnrolled,     // no finger or face is enrolled
    OtherError,
    LockedOut,       // too many failed attempts; the device passcode unlocks it
};

enum class BiometryType { None, TouchID, FaceID };

// The platform's local-authentication error codes.
namespace laerror {
inline constexpr int AuthenticationFailed = -1;  // finger or face did not match
inline constexpr int UserCancel = -2;
inline constexpr int UserFallback = -3;          // the user chose the fallback button
inline constexpr int SystemCancel = -4;
inline constexpr int PasscodeNotSet = -5;
inline constexpr int BiometryNotAvailable = -6;
inline constexpr int BiometryNotEnrolled = -7;
inline constexpr int BiometryLockout = -8;
inline constexpr int NotInteractive = -1004;
}  // namespace laerror

// Device owner authentication by biometrics, the one policy in use.
inline constexpr int kPolicyDeviceOwnerAuthenticationWithBiometrics = 1;

// The answer of one evaluation: success, or failure with its error code.
struct EvaluationAnswer {
    bool success = false;
    int code = 0;  // 0 with success
    static EvaluationAnswer succeeded() { return {true, 0}; }
    static EvaluationAnswer failed(int code) { return {false, code}; }
};

// An evaluation that waits for its answer: what the system prompt shows.
struct PendingEvaluation {
    std::uint64_t id = 0;
    std::string reason;
    std::string fallbackTitle;
};

class LAContext {
public:
    using Reply = std::function<void(bool success, int errorCode)>;

    const std::string& localizedFallbackTitle() const { return fallbackTitle_; }
    // The fallback button's title; the empty text hides the button.
    void setLocalizedFallbackTitle(std::string title) { fallbackTitle_ = std::move(title); }

    // Whether the policy can be evaluated now; otherwise false with the error
    // code (when asked). Another policy than biometrics answers -6.
    bool canEvaluatePolicy(int policy, int* errorCode = nullptr) const;
    // Starts the evaluation and returns at once; `reply` runs exactly once, on
    // the local-authentication queue.
    void evaluatePolicy(int policy, const std::string& localizedReason, Reply reply);

private:
    std::string fallbackTitle_;
};

class LocalAuthentication {
public:
    static LocalAuthentication& shared();

    // True when biometric authentication can be evaluated; otherwise false
    // and, when `reason` is given, why.
    bool canEvaluateBiometrics(BiometryState* reason = nullptr) const;

    BiometryState biometryState() const;
    void setBiometryState(BiometryState state);
    BiometryType biometryType() const;
    void setBiometryType(BiometryType type);

    // The error code of a state that cannot evaluate (0 for Available).
    static int errorCodeOf(BiometryState state);

    // The next evaluation is answered at once with this (answers are used in order).
    void enqueueAnswer(EvaluationAnswer answer);
    // The evaluation waiting for an answer, if any.
    std::optional<PendingEvaluation> pendingEvaluation() const;
    // Answers the waiting evaluation; false when none waits.
    bool answerPending(EvaluationAnswer answer);
    // Evaluations started so far.
    std::uint64_t evaluationCount() const;

    // The queue on which evaluation replies run.
    std::shared_ptr<dispatch::Queue> replyQueue();

private:
    friend class LAContext;
    void startEvaluation(const std::string& reason, const std::string& fallbackTitle, LAContext::Reply reply);
    void deliver(LAContext::Reply reply, EvaluationAnswer answer);

    std::atomic<BiometryState> state_{BiometryState::NotAvailable};  // a fresh device has no biometry
    std::atomic<BiometryType> type_{BiometryType::None};

    mutable std::mutex mutex_;  // guards the fields below
    std::deque<EvaluationAnswer> scripted_;
    std::optional<PendingEvaluation> pending_;
    LAContext::Reply pendingReply_;
    std::uint64_t evaluations_ = 0;
    std::shared_ptr<dispatch::Queue> queue_;
};

}  // namespace sys
