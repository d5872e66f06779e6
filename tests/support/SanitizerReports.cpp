#include "tests/support/SanitizerReports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

// GCC names the sanitizers with macros, clang answers __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define TEST_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TEST_THREAD_SANITIZER 1
#endif
#endif

namespace test {
namespace {

namespace fs = std::filesystem;

// The reports in `folder`, by file name, each taken out of the folder.
std::vector<std::pair<std::string, std::string>> takeReports(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<std::pair<std::string, std::string>> reports;
    for (const auto& file : files) {
        reports.emplace_back(file.filename().string(), readFileBytes(file));
        fs::remove(file, ec);
    }
    return reports;
}

class ReportWatch : public ::testing::EmptyTestEventListener {
public:
    explicit ReportWatch(fs::path folder) : folder_(std::move(folder)) {}

    // Runs while the test is still the current one, so the failure is its own.
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const auto& [name, text] : takeReports(folder_))
            ADD_FAILURE() << "a process that this test started (or one still running from an earlier test) left a "
                          << "sanitizer report (" << name << "):\n" << text;
    }

private:
    fs::path folder_;
};

}  // namespace

SanitizerReports::SanitizerReports() {
#if defined(TEST_ADDRESS_SANITIZER) || defined(TEST_THREAD_SANITIZER)
    folder_ = std::make_unique<TempDir>("lumenhall-sanitizer-reports");
    if (folder_->path().empty()) {
        std::cerr << "no folder for the sanitizer reports of child processes under "
                  << fs::temp_directory_path() << "\n";
        std::exit(1);
    }
    // The last log_path given wins, and the leak and undefined-behaviour checks
    // read their variables after ASAN_OPTIONS: each variable gets it.
    const std::string logPath = "log_path=\"" + (folder_->path() / "report").string() + "\"";
    for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        const char* now = std::getenv(variable);
        const std::string options = now && *now ? std::string(now) + ":" + logPath : logPath;
        ::setenv(variable, options.c_str(), 1);
    }
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReportWatch(folder_->path()));
#endif
}

SanitizerReports::~SanitizerReports() = default;

bool SanitizerReports::noneLeft() const {
    if (!folder_) return true;
    const auto reports = takeReports(folder_->path());
    for (const auto& [name, text] : reports)
        std::cerr << "a process that outlived its test left a sanitizer report (" << name << "):\n" << text << "\n";
    return reports.empty();
}

}  // namespace test
