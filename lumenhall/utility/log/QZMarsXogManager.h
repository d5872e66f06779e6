#pragma once

// Sets the logging kit up at launch and closes it at termination, and looks
// after the log directory. Class operations; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

class QZMarsXogManager {
public:
    // A shared instance without state (kept for callers that want one).
    static QZMarsXogManager& shareInstance();

    // The log directory: in the app-group container
    // "<container>/group/dir/<bundle identifier>/log/xLog", or "<Documents>/xLog"
    // when there is no app group. Computed on the first call and then reused for
    // the life of the process (a shared-instance reset computes it again).
    static std::string logPathInGroup();

    // Level 2 (information), console off, asynchronous file appender in the log
    // directory with the prefix "QZLOG".
    static void initXlogerFilePath();
    // Writes out what is queued and closes the appender.
    static void appenderclose();

    // Does nothing.
    static void writeLogWithModule(std::string_view module, std::string_view function, int lineNumber,
                                   const foundation::Value& parameters);

    // The newest log file: the directory's entries sorted by name (case- and
    // width-insensitive, numbers by value) and the last one taken. nullopt when
    // the directory is missing or empty.
    static std::optional<std::string> filteLastestLogFilePath();
    // The same for any folder: its last entry by that order, joined to the
    // folder's path; nullopt when the folder is missing or empty.
    static std::optional<std::string> lastEntryByName(const std::string& directory);

    // Removes the log directory when its files add up to more than 5 MB
    // (5 x 1024 x 1024 bytes; exactly that much is kept). Errors are ignored.
    static void whetherDeleteLogFileBySize();
};
