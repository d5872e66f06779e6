/*
 * A shared hub keeps weak pointers to every registry made by create, plus the one VoIP token for
 * the process. Each registry keeps its wanted types and a weak delegate under its own mutex.
 * Changes to the types, and incoming pushes, become delegate calls posted to the main loop through
 * post. post drops the call when the registry or the delegate has gone. Only the VoIP type gets a
 * token.
 */
#include "platform/system/PushRegistry.h"

#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstances.h"

namespace sys {

namespace {

// The live registries and the VoIP token: the system's side.
struct PushRegistryHub {
    std::mutex mutex;
    std::vector<std::weak_ptr<PushRegistry>> registries;  // guarded by mutex
    foundation::Data voipToken;                           // guarded by mutex
};

PushRegistryHub& hub() { return foundation::SharedInstances::get<PushRegistryHub>(); }

foundation::Data defaultVoipToken() {
    foundation::Data token(32);
    for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(0x10 + i);
    return token;
}

}  // namespace

std::shared_ptr<PushRegistry> PushRegistry::create() {
    auto registry = std::make_shared<PushRegistry>();
    auto& h = hub();
    std::lock_guard lock(h.mutex);
    // Expired entries are pruned only here, when a registry is made; deliverIncomingPush just
    // skips them.
    std::erase_if(h.registries, [](const auto& weak) { return weak.expired(); });
    h.registries.push_back(registry);
    return registry;
}

void PushRegistry::setDelegate(std::weak_ptr<PushRegistryDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

void PushRegistry::post(std::function<void(PushRegistryDelegate&, PushRegistry&)> call) {
    // The task holds a weak pointer, so a queued call does not keep the registry alive. A registry
    // not owned by a shared_ptr has an empty weak pointer, and every call to it is dropped.
    dispatch::mainloop::post([weak = weak_from_this(), call = std::move(call)] {
        auto self = weak.lock();
        if (!self) return;
        std::shared_ptr<PushRegistryDelegate> target;
        {
            std::lock_guard lock(self->mutex_);
            // The delegate is looked up when the task runs, not when it was posted, and the call
            // itself runs outside the lock.
            target = self->delegate_.lock();
        }
        if (target) call(*target, *self);
    });
}

void PushRegistry::setDesiredPushTypes(std::set<std::string> types) {
    std::set<std::string> added, dropped;
    {
        std::lock_guard lock(mutex_);
        // Diffs the new set against the old: going from {A,B} to {B,C} adds C and drops A, and B
        // gets no callback.
        for (const auto& t : types)
            if (!types_.count(t)) added.insert(t);
        for (const auto& t : types_)
            if (!types.count(t)) dropped.insert(t);
        types_ = std::move(types);
    }
    for (const auto& type : added) {
        // Other added types stay in types_ but only log a warning and get no token.
        if (type != kPushTypeVoIP) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "push registry: unsupported push type");
            continue;
        }
        // The token is read when posting, so a later setVoIPToken does not change this callback.
        auto token = voipToken();
        post([token, type](PushRegistryDelegate& d, PushRegistry& r) { d.didUpdatePushCredentials(r, token, type); });
    }
    for (const auto& type : dropped)
        post([type](PushRegistryDelegate& d, PushRegistry& r) { d.didInvalidatePushTokenForType(r, type); });
}

std::set<std::string> PushRegistry::desiredPushTypes() const {
    std::lock_guard lock(mutex_);
    return types_;
}

std::optional<foundation::Data> PushRegistry::pushTokenForType(const std::string& type) const {
    {
        std::lock_guard lock(mutex_);
        // A wanted VoIP type gets the shared token; an unwanted VoIP type, or any other type, gets
        // nothing.
        if (type != kPushTypeVoIP || !types_.count(type)) return std::nullopt;
    }
    return voipToken();
}

void PushRegistry::setVoIPToken(foundation::Data token) {
    auto& h = hub();
    std::lock_guard lock(h.mutex);
    h.voipToken = std::move(token);
}

foundation::Data PushRegistry::voipToken() {
    auto& h = hub();
    std::lock_guard lock(h.mutex);
    // An empty stored token falls back to the default, so setVoIPToken with empty bytes restores
    // it.
    return h.voipToken.empty() ? defaultVoipToken() : h.voipToken;
}

int PushRegistry::deliverIncomingPush(const foundation::Value& payload, const std::string& type) {
    std::vector<std::shared_ptr<PushRegistry>> targets;
    {
        auto& h = hub();
        std::lock_guard lock(h.mutex);
        // Strong pointers are taken under the hub lock and used after it is released, because
        // desiredPushTypes and post take each registry's own lock.
        for (const auto& weak : h.registries)
            if (auto r = weak.lock()) targets.push_back(std::move(r));
    }
    int count = 0;
    for (const auto& registry : targets) {
        if (!registry->desiredPushTypes().count(type)) continue;
        registry->post([payload, type](PushRegistryDelegate& d, PushRegistry& r) {
            // The completion passed is a no-op, so a delegate that calls it or drops it changes
            // nothing.
            d.didReceiveIncomingPushWithPayload(r, payload, type, [] {});
        });
        ++count;
    }
    // Counted when posting, so a registry whose delegate has gone by the time the task runs still
    // counts.
    return count;
}

}  // namespace sys
