#pragma once

// The framework's own log file: one process-wide file, opened once, each line
// "<year>-<month>-<day> <hh>:<mm>:<ss> <tag> <message>\n" in local time, the
// hour, minute and second padded with a blank to two characters. A line is
// written with one write call, so concurrent lines never interleave. Engines
// written in C call both functions through veskit/VeskitC.h.

#include <string>

#include "veskit/VeskitExport.h"

namespace veskit {

// Opens "<directory>/<fileName>" afresh (an earlier file is deleted; the new
// one is mode 0600) when the log is not open yet; otherwise does nothing. A
// file that cannot be made leaves the log closed, and a later call tries again.
// `fileName` must be one path component.
VESKIT_EXPORT void qz_log_init(const std::string& directory, const std::string& fileName);

// Formats one line (printf-style) and writes it. `level` does not enter the
// line. A message that does not fit a 1024-byte line is cut. Lost when the
// log is not open.
VESKIT_EXPORT void qz_log_print(int level, const char* tag, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The line header for a local time and tag, as qz_log_print writes it.
std::string qzLogHeader(int year, int month, int day, int hour, int minute, int second, const char* tag);

}  // namespace veskit
