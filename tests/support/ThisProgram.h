#pragma once

// This test program started again as a process of its own: for tests that
// need other processes doing the same work at once. A fresh program, never a
// child of fork(): a test process already runs threads (a server's, the
// closers of replaced files), and a child of a process with threads may call
// only what is safe after fork, which leaves out allocating memory.

#include <sys/types.h>

#include <string>
#include <vector>

namespace test {

// Starts this program with `variable` set to `value` in its environment (the
// rest of the environment as it is here) and `arguments` after its name, say
// "--gtest_filter=Suite.Case" naming the case that does the process's work
// when it finds the variable set. Its process id, or -1. The case ends the
// worker through main, as any test does, so that the sanitizer's checks at
// exit run (std::_Exit would skip the leak check).
pid_t startThisProgram(const std::string& variable, const std::string& value,
                       const std::vector<std::string>& arguments = {});

// Waits for the process to end: its exit status, or -1 when it did not exit by
// itself (a signal ended it) or could not be waited for.
int exitStatusOf(pid_t process);

}  // namespace test
