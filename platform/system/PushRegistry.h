#pragma once

// VoIP push registration. The application creates a registry, makes itself
// its delegate and names the push types it wants; the registry then hands out
// the push token of each type and delivers incoming pushes of those types.
// Tests drive deliveries with PushRegistry::deliverIncomingPush().
//
// Threads: members are safe from any thread; delegate callbacks run on the
// main run loop, posted, never under a lock of this class.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

inline constexpr const char* kPushTypeVoIP = "PKPushTypeVoIP";

class PushRegistry;

class PushRegistryDelegate {
public:
    virtual ~PushRegistryDelegate() = default;
    virtual void didUpdatePushCredentials(PushRegistry& registry, const foundation::Data& token,
                                          const std::string& type) = 0;
    // `completion` may be called once, from any thread (or dropped).
    virtual void didReceiveIncomingPushWithPayload(PushRegistry& registry, const foundation::Value& payload,
                                                   const std::string& type, std::function<void()> completion) = 0;
    virtual void didInvalidatePushTokenForType(PushRegistry& registry, const std::string& type) {}
};

class PushRegistry : public std::enable_shared_from_this<PushRegistry> {
public:
    // A registry whose callbacks run on the main run loop. The system keeps
    // track of every live registry (weakly) for deliveries.
    static std::shared_ptr<PushRegistry> create();

    void setDelegate(std::weak_ptr<PushRegistryDelegate> delegate);
    // Sets the wanted types; each newly wanted type gets its token (on the
    // main loop), each dropped one is invalidated.
    void setDesiredPushTypes(std::set<std::string> types);
    std::set<std::string> desiredPushTypes() const;
    // The token of a wanted type; nothing for another type.
    std::optional<foundation::Data> pushTokenForType(const std::string& type) const;

    // ---- the system (tests)
    // The VoIP token handed out; default: 32 fixed bytes.
    static void setVoIPToken(foundation::Data token);
    static foundation::Data voipToken();
    // Delivers the payload to every live registry that wants `type`, on the
    // main loop. Answers how many registries it went to.
    static int deliverIncomingPush(const foundation::Value& payload, const std::string& type = kPushTypeVoIP);

    PushRegistry() = default;

private:
    void post(std::function<void(PushRegistryDelegate&, PushRegistry&)> call);

    mutable std::mutex mutex_;
    std::weak_ptr<PushRegistryDelegate> delegate_;  // guarded by mutex_
    std::set<std::string> types_;                   // guarded by mutex_
};

}  // namespace sys
