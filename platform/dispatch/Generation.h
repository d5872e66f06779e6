#pragma once

// dispatch::Generation: which run of some repeatable asynchronous work is the
// live one. Each run takes a token from next(); its replies, time-outs and
// completions carry the token and are acted on only while isCurrent(token).
// A later next() supersedes every earlier token, and invalidate() ends the
// live run without starting another, so late replies are dropped.
//
//   const auto token = downloads_.next();
//   client.send(request, [weak, token](net::Response r) {
//       auto self = weak.lock();
//       if (!self || !self->downloads_.isCurrent(token)) return;   // superseded: dropped
//       ...
//   });
//
// Token 0 is never current. Not synchronised: use one Generation from one
// thread (its owner's; the main run loop for every service).

#include <cstdint>

namespace dispatch {

class Generation {
public:
    using Token = std::uint64_t;

    // Starts a new run: earlier tokens stop being current. Returns its token.
    Token next() {
        live_ = ++counter_;
        return live_;
    }
    // The live run's token; 0 when none is live.
    Token current() const { return live_; }
    bool isCurrent(Token token) const { return token != 0 && token == live_; }
    // Ends the live run: no token is current until the next next().
    void invalidate() { live_ = 0; }

private:
    Token counter_ = 0;  // tokens ever handed out
    Token live_ = 0;     // the live run's token, 0 for none
};

}  // namespace dispatch
