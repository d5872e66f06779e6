/*
 * Opens the logging kit's file appender in one folder for the life of the object and reads back
 * what was written there; text() flushes first so that queued lines have reached the files.
 */
#include "tests/support/LogCapture.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/system/Xlog.h"

namespace test {

LogCapture::LogCapture(const std::filesystem::path& directory) : directory_(directory) {
    sys::xlog::setLevel(sys::xlog::kInfo);
    sys::xlog::setConsoleLogOpen(false);
    EXPECT_TRUE(sys::xlog::appenderOpen(directory_.string(), "capture")) << "no log appender in " << directory_;
}

LogCapture::~LogCapture() { sys::xlog::appenderClose(); }

std::string LogCapture::text() const {
    sys::xlog::flush();
    std::string all;
    std::error_code ec;
    // Joins the files of the folder in directory order; a folder that cannot be listed ends the
    // loop, and the result is then whatever was read before, possibly nothing.
    for (std::filesystem::directory_iterator it(directory_, ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        all += bytes.str();
    }
    return all;
}

}  // namespace test
