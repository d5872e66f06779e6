/*
 * Holds armed faults in a mutex-guarded list inside a singleton that lives until the process ends,
 * with an atomic count mirroring the list's size so that an unarmed check skips the lock. failNext
 * appends faults, and injectedFailure scans them in arming order. It counts down those matching
 * the operation and path and fires the first that reaches zero. The singleton's first use
 * registers a reset hook that clears the list.
 */
#include "platform/foundation/FileFaults.h"

#include <atomic>
#include <list>
#include <mutex>

#include "platform/foundation/SharedInstances.h"

namespace foundation::files {

namespace {

struct Fault {
    FileOp op;
    testing::PathMatch matches;
    int callsLeft;  // matching calls until this one fails
    int error;
};

std::atomic<std::size_t> armedFaults{0};  // the count of faults, read without the lock

struct FaultState {
    std::mutex mutex;
    std::list<Fault> faults;  // guarded by mutex
};

FaultState& state() {
    static FaultState* s = [] {
        auto* made = new FaultState;  // lives until the process ends
        // Registered once, on the first use of the state, so that a reset of the shared instances
        // drops every armed fault.
        SharedInstances::addResetHook([] { testing::clearFaults(); });
        return made;
    }();
    return *s;
}

}  // namespace

namespace testing {

void failNext(FileOp op, PathMatch matches, int nth, int error) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // An nth below 1 is clamped to 1, so the next matching call fails.
    s.faults.push_back(Fault{op, std::move(matches), nth < 1 ? 1 : nth, error});
    armedFaults.store(s.faults.size(), std::memory_order_release);
}

PathMatch fileNameEndsWith(std::string suffix) {
    return [suffix = std::move(suffix)](const std::filesystem::path& path) {
        std::string name = path.filename().string();
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
}

std::size_t pendingFaults() { return armedFaults.load(std::memory_order_acquire); }

void clearFaults() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.faults.clear();
    armedFaults.store(0, std::memory_order_release);
}

const char* opName(FileOp op) {
    switch (op) {
        case FileOp::Create: return "create";
        case FileOp::Open: return "open";
        case FileOp::Write: return "write";
        case FileOp::Sync: return "sync";
        case FileOp::SyncDirectory: return "sync directory";
        case FileOp::Rename: return "rename";
        case FileOp::Remove: return "remove";
        case FileOp::CreateDirectory: return "create directory";
    }
    return "other";
}

}  // namespace testing

namespace detail {

bool injectedFailure(FileOp op, const std::filesystem::path& path) {
    if (armedFaults.load(std::memory_order_relaxed) == 0) return false;
    auto& s = state();
    std::lock_guard lock(s.mutex);
    for (auto it = s.faults.begin(); it != s.faults.end(); ++it) {
        if (it->op != op || (it->matches && !it->matches(path))) continue;
        // Each matching fault met is counted down even when it does not fire: with faults armed at
        // nth 2 and then nth 1, the first call fires the second fault and the next call fires the
        // first.
        if (--it->callsLeft > 0) continue;
        errno = it->error;
        s.faults.erase(it);
        armedFaults.store(s.faults.size(), std::memory_order_release);
        return true;
    }
    return false;
}

}  // namespace detail

}  // namespace foundation::files
