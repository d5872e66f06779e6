#pragma once

// Thread identities. The main thread is the thread that loaded the platform
// (the program's first thread); the main run loop runs there.

#include <cstdint>

namespace dispatch {

std::uint64_t currentThreadId();
std::uint64_t mainThreadId();
bool isMainThread();

}  // namespace dispatch
