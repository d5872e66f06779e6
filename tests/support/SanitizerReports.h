#pragma once

// What a sanitizer finds in a process that a test starts fails that test. In a
// build with a sanitizer, every test program hands its children (workers of
// this program, the application, the demo server, the tools built here, and
// whatever they start in turn) the option log_path=<folder>/report in their
// environment, so that each of them writes its reports to a file
// report.<pid> of a folder of this process. After each test the folder is
// looked at: a report there fails the test, shown whole, and is removed.
// This process's own reports go to standard error as before and fail it by
// its exit status.

#include <memory>

namespace test {

class TempDir;

class SanitizerReports {
public:
    // In a sanitizer build: makes the folder, adds its log_path to the
    // sanitizer options of the environment, and watches the folder after
    // each test. Call it in main before the tests and before any thread
    // starts (it changes the environment). Does nothing in other builds.
    SanitizerReports();
    ~SanitizerReports();  // removes the folder
    SanitizerReports(const SanitizerReports&) = delete;
    SanitizerReports& operator=(const SanitizerReports&) = delete;

    // After the last test: prints to standard error the reports left by
    // processes that outlived their test; true when none was left.
    bool noneLeft() const;

private:
    std::unique_ptr<TempDir> folder_;
};

}  // namespace test
