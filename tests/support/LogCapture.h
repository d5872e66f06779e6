#pragma once

#include <filesystem>
#include <string>

namespace test {

// Opens the logging kit's file appender in `directory` (level information,
// console off) for the life of the object, so a test can read back the log
// lines that the code under test wrote.
class LogCapture {
public:
    explicit LogCapture(const std::filesystem::path& directory);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything written so far (waits for the asynchronous writer).
    std::string text() const;

private:
    std::filesystem::path directory_;
};

}  // namespace test
