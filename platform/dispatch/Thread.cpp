/*
 * Gives threads numeric ids by hashing std::thread::id, and compares the current thread against
 * the one recorded at load.
 */
#include "platform/dispatch/Thread.h"

#include <functional>
#include <thread>

namespace dispatch {

namespace {
std::uint64_t idOf(std::thread::id id) { return static_cast<std::uint64_t>(std::hash<std::thread::id>{}(id)); }
// Recorded during static initialisation, so it names the thread that loaded this code.
const std::thread::id kMainThread = std::this_thread::get_id();
}  // namespace

std::uint64_t currentThreadId() { return idOf(std::this_thread::get_id()); }
std::uint64_t mainThreadId() { return idOf(kMainThread); }
bool isMainThread() { return std::this_thread::get_id() == kMainThread; }

}  // namespace dispatch
