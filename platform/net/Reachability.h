#pragma once

// net::Reachability: the network state the HTTP client reports. This machine
// has no radio, so the device's network is a setting (Wi-Fi unless told
// otherwise; tests set it). Before startMonitoring() the status reads Unknown.
// While monitoring, every change of the network is reported on the main run
// loop: first to the status-change handler, then as the notification
// kDidChangeNotification with the user info {"status": <int>}.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace net {

enum class ReachabilityStatus : int {
    Unknown = -1,
    NotReachable = 0,
    ReachableViaWWAN = 1,
    ReachableViaWiFi = 2,
};

// Owned by a std::shared_ptr (the shared instance, or std::make_shared in tests).
class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    using Handler = std::function<void(ReachabilityStatus)>;

    static constexpr const char* kDidChangeNotification = "net.reachability.didChange";
    static constexpr const char* kStatusKey = "status";

    // The process-wide monitor (foundation::SharedInstances).
    static Reachability& shared();

    // Unknown until monitoring starts, then the device's network. Any thread.
    ReachabilityStatus status() const;
    bool isReachable() const;

    // Starts reporting; the current state is reported once at start. Any thread.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;
    // Replaces the status-change handler (runs on the main run loop).
    void setStatusChangeHandler(Handler handler);

    // Whether the device has a network at all, monitored or not: the HTTP
    // client fails every request without one. Any thread.
    bool deviceHasNetwork() const;

    // Sets the device's network (tests; a program start-up may call it once).
    // A change is reported while monitoring. Any thread.
    void setNetworkStatus(ReachabilityStatus status);

private:
    void report(ReachabilityStatus status);  // called with mutex_ not held

    mutable std::mutex mutex_;
    ReachabilityStatus network_ = ReachabilityStatus::ReachableViaWiFi;  // guarded by mutex_
    bool monitoring_ = false;                                            // guarded by mutex_
    Handler handler_;                                                    // guarded by mutex_
    std::uint64_t generation_ = 0;  // guarded by mutex_; bumped by stop, so late reports are dropped
};

}  // namespace net
