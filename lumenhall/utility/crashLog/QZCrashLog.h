#pragma once

// The crash log: a handler for uncaught C++ exceptions that appends a record
// to "crash.log" in the documents folder before the process ends. A new file
// starts with "开始了:\r"; each record is
//   "Exception reason：<what>\n<yyyy-MM-dd HH:mm:ss>\nException name：<type>\nException stack：<symbols>\n"
// (full-width colons), in UTF-8. The file goes into the feedback upload.

class QZCrashLog {
public:
    static QZCrashLog& sharedInstance();

    // Installs the handler (std::set_terminate) for the life of the process.
    // The handler runs on the thread whose exception went uncaught, writes the
    // record, then hands over to the handler that was installed before (which
    // ends the process). Installing twice keeps one handler.
    void writeCrashLog();
};
