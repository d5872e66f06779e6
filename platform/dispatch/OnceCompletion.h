#pragma once

// dispatch::OnceCompletion: the answer of one piece of asynchronous work. It
// answers exactly once, with success or with failure:
//
//   dispatch::OnceCompletion<bool> done("certificate download", [](bool ok) { ... }, false);
//   ...
//   done(true);    // runs the function; any later answer does nothing
//
// A completion that is destroyed while it still owes its answer (the work
// was abandoned, an owner went away, a path forgot to answer) answers with
// the failure arguments given at construction and logs one line naming the
// work ("lost completion"), so nobody waits for ever on a lost callback.
// A moved-from or default-constructed completion owes nothing.
//
// Threads: an explicit answer runs the function at once, on the answering
// thread; work whose callbacks belong to the main run loop (request and
// service callbacks) answers there. A dropped completion posts its failure
// answer to the main run loop, so the code that dropped it is never
// re-entered from a destructor and the answer never runs on a worker thread.
// One completion is answered from one thread at a time; destroying it is safe
// from any thread.
//
// To hand one completion to several continuations (std::function needs
// copies), share it: std::make_shared<OnceCompletion<...>>(...). The last
// owner to go away drops it.

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace dispatch {

namespace detail {
// Logs the loss of `what` and posts `answer` to the main run loop.
void answerDropped(const std::string& what, std::function<void()> answer);
}  // namespace detail

template <class... Args>
class OnceCompletion {
public:
    using Fn = std::function<void(Args...)>;

    OnceCompletion() = default;
    // `what` names the work in the log line of a dropped completion;
    // `failure` are the arguments of the answer a dropped completion gives.
    OnceCompletion(std::string what, Fn fn, Args... failure)
        : state_(fn ? std::make_unique<State>(State{std::move(what), std::move(fn), {std::move(failure)...}})
                    : nullptr) {}

    OnceCompletion(OnceCompletion&& other) noexcept = default;
    // Drops what this completion still owed (failure answer, one log line),
    // then takes over `other`.
    OnceCompletion& operator=(OnceCompletion&& other) noexcept {
        if (this != &other) {
            drop();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    OnceCompletion(const OnceCompletion&) = delete;
    OnceCompletion& operator=(const OnceCompletion&) = delete;
    ~OnceCompletion() { drop(); }

    // Answers now. Returns false, and runs nothing, when the answer was
    // already given (or nothing is owed).
    bool operator()(Args... args) {
        auto state = std::move(state_);
        if (!state) return false;
        state->fn(std::forward<Args>(args)...);
        return true;
    }
    // Answers now with the failure arguments, without a log line: for work
    // that knows it failed.
    bool fail() {
        auto state = std::move(state_);
        if (!state) return false;
        std::apply(state->fn, std::move(state->failure));
        return true;
    }

    // Whether the answer is still owed.
    bool pending() const { return state_ != nullptr; }
    explicit operator bool() const { return pending(); }

private:
    struct State {
        std::string what;
        Fn fn;
        std::tuple<Args...> failure;
    };

    void drop() noexcept {
        auto state = std::move(state_);
        if (!state) return;
        detail::answerDropped(state->what, [fn = std::move(state->fn), failure = std::move(state->failure)]() mutable {
            std::apply(fn, std::move(failure));
        });
    }

    std::unique_ptr<State> state_;
};

}  // namespace dispatch
