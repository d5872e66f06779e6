#pragma once

// QZFeedbackRequest: the service behind the feedback screen. It fetches the
// problem tags the user can tick ("requestGetFeedback"), sends the user's
// feedback with an optional zip of diagnostics ("requestSaveFeedback"),
// deletes the diagnostics that went out once the server accepted them, and
// tells the screen through its delegate. It also names the log directory and
// the last log file, which the screen clears and exports.
//
// The diagnostics zip, Documents "/tavrixcrashInfo.zip", holds under their own
// names, in this order: the regular files of the framework's crash folder, the
// last log file by name and Documents "crash.log". Links, folders, files that
// cannot be read and names that are not one path component are left out with
// a log line, so nothing outside those places rides along. The files are read
// as the zip is written, never held in memory whole.
//
// After an accepted save only what went out is deleted, on a global queue: the
// zip and, when it was sent, the crash-folder files it holds that are still as
// they were when packed. Files that arrived or changed since stay, and so do
// the log files and Documents "crash.log". A refused or failed save deletes
// nothing.
//
// Threads: main thread, except the deletion. The delegate is held weakly and
// hears on the main thread; a reply that arrives after it went is not passed
// on (the deletion after an accepted save still runs).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "utility/network/QZRequest.h"

class QZModelGetFeedbackData;

// The feedback screen. Both messages are optional: the defaults do nothing.
class QZFeedbackRequestDelegate {
public:
    virtual ~QZFeedbackRequestDelegate() = default;
    // The tags of a tag reply with code 10.
    virtual void didGetFeedbackData(const std::shared_ptr<QZModelGetFeedbackData>& data) { (void)data; }
    // YES when the server accepted the feedback (code 10), NO otherwise.
    virtual void didCommitDataSucees(bool succeeded) { (void)succeeded; }
};

class QZFeedbackRequest : public QZRequestDelegate, public std::enable_shared_from_this<QZFeedbackRequest> {
public:
    // The zip's place under Documents, the problem separator and the file part.
    static constexpr const char* kZipFileName = "tavrixcrashInfo.zip";
    static constexpr const char* kCrashLogName = "crash.log";
    static constexpr const char* kFilePartName = "file";
    static constexpr const char* kFileNamePrefix = "QZLOG_";  // then the time and ".zip"

    // A crash-folder file as it was when packed.
    struct PackedFile {
        std::filesystem::path path;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type modified;
    };
    // What one save sent: the zip and the crash-folder files it holds (empty
    // when the zip was made but not sent).
    struct SentDiagnostics {
        std::optional<std::string> zipPath;
        std::uint64_t zipGeneration = 0;
        std::vector<PackedFile> crashFiles;
    };

    std::shared_ptr<QZFeedbackRequestDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QZFeedbackRequestDelegate> delegate) { delegate_ = std::move(delegate); }
    // The zip made for the last save; nullopt when none was made.
    const std::optional<std::string>& allCrashZipPath() const { return allCrashZipPath_; }
    void setAllCrashZipPath(std::optional<std::string> path) { allCrashZipPath_ = std::move(path); }
    // The log directory, fixed by the first rynLogPath().
    const std::optional<std::string>& logPath() const { return logPath_; }
    void setLogPath(std::optional<std::string> path) { logPath_ = std::move(path); }

    // Asks for the problem tags ({} as the JSON body).
    void requestGet();
    // Sends the comment, the ticked problems (joined with ",") and the time
    // (Unix seconds x 1000) as the "attrValArr" parameters. The zip is made
    // whatever `isLog` says; with `isLog` and a zip it goes as the file part
    // "QZLOG_<time>.zip", otherwise the form carries file="". No "version" header.
    void requestSave(const std::string& comment, const std::vector<std::string>& problems, bool isLog);

    void requestGetSucceed(QZRequest& request);
    void requestGetFail(QZRequest& request);
    void requestSaveSucceed(QZRequest& request);
    void requestSaveFail(QZRequest& request);

    // The log directory (the logging kit's), worked out once.
    std::string rynLogPath();
    // The last entry of the log directory by name (digit runs by value, case
    // and width ignored); nullopt when the directory is missing or empty.
    std::optional<std::string> cachePath();
    // Documents "crash.log" when it exists.
    static std::optional<std::string> rynCrashPath();
    // Makes the diagnostics zip and returns its path; nullopt when there is
    // nothing to pack or the zip could not be written (no file is left then).
    std::optional<std::string> allCrashDataZipPath();
    // Deletes what `sent` lists, on a global queue. A zip that a later save
    // made again at the same place stays.
    void clearDataAfterSuccess(SentDiagnostics sent);

private:
    // The crash-folder files packed into the zip that allCrashDataZipPath made last.
    std::vector<PackedFile> lastPackedCrashFiles_;
    std::uint64_t lastZipGeneration_ = 0;
    std::weak_ptr<QZFeedbackRequestDelegate> delegate_;
    std::optional<std::string> allCrashZipPath_;
    std::optional<std::string> logPath_;
    // What each save in flight sent, by its request.
    std::map<const QZRequest*, SentDiagnostics> pendingSaves_;
};
