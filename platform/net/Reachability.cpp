/*
 * Keeps a settable network status and a monitoring flag under one mutex. Starting to monitor, and
 * each real change while monitoring, posts a report to the main loop that calls the handler and
 * then posts a notification. stopMonitoring bumps a generation, so a report posted before a stop
 * drops itself even if monitoring has restarted.
 */
#include "platform/net/Reachability.h"

#include <memory>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"

namespace net {

Reachability& Reachability::shared() { return foundation::SharedInstances::get<Reachability>(); }

ReachabilityStatus Reachability::status() const {
    std::lock_guard lock(mutex_);
    return monitoring_ ? network_ : ReachabilityStatus::Unknown;
}

bool Reachability::isReachable() const {
    auto current = status();
    return current == ReachabilityStatus::ReachableViaWWAN || current == ReachabilityStatus::ReachableViaWiFi;
}

bool Reachability::deviceHasNetwork() const {
    std::lock_guard lock(mutex_);
    // Ignores monitoring and reads the stored network, so Unknown never shows here.
    return network_ != ReachabilityStatus::NotReachable;
}

bool Reachability::isMonitoring() const {
    std::lock_guard lock(mutex_);
    return monitoring_;
}

void Reachability::startMonitoring() {
    ReachabilityStatus current;
    {
        std::lock_guard lock(mutex_);
        // A second start is a no-op and sends no second report.
        if (monitoring_) return;
        monitoring_ = true;
        current = network_;
    }
    report(current);
}

void Reachability::stopMonitoring() {
    std::lock_guard lock(mutex_);
    monitoring_ = false;
    ++generation_;
}

void Reachability::setStatusChangeHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void Reachability::setNetworkStatus(ReachabilityStatus status) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        // The stored value changes in every case, but a report goes out only while monitoring and
        // only when the value differs. A status set before monitoring is what startMonitoring
        // reports.
        changed = monitoring_ && network_ != status;
        network_ = status;
    }
    if (changed) report(status);
}

void Reachability::report(ReachabilityStatus status) {
    std::uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        generation = generation_;
    }
    // The monitor may go away (a test reset) before the report runs: hold it weakly.
    std::weak_ptr<Reachability> weak = weak_from_this();
    dispatch::mainloop::post([weak, status, generation] {
        auto self = weak.lock();
        if (!self) return;
        Handler handler;
        {
            std::lock_guard lock(self->mutex_);
            // Rechecked when the report runs. The handler is copied so it runs without the lock
            // and may replace itself.
            if (!self->monitoring_ || self->generation_ != generation) return;
            handler = self->handler_;
        }
        if (handler) handler(status);
        // The status travels as its int, so ReachableViaWiFi gives {"status": 2}. The notification
        // is posted even when there is no handler.
        auto userInfo = foundation::Value::dict({{kStatusKey, foundation::Value(static_cast<int>(status))}});
        foundation::NotificationCenter::defaultCenter().post(kDidChangeNotification, {}, userInfo);
    });
}

}  // namespace net
