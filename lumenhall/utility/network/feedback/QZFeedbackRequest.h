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
// last log file by name and Documents "crash.log". Each file is opened once,
// without waiting and without following a link, and packed from that open
// file, never held in memory whole. What cannot go in is left out with a log
// line and the rest is packed: links, named pipes, sockets, devices, folders,
// files that cannot be read, a file over the size bounds below, and a second
// file of the same entry name. A name the archive cannot hold as it is (not
// UTF-8, control characters, a drive form such as "C:x") goes in under the
// name foundation::zip::entryNameForFile makes of it.
//
// After an accepted save only what went out is deleted, on a global queue: the
// zip and, when it was sent, the crash-folder files it holds that are still as
// they were when packed. Files that arrived or changed since stay, and so do
// files left out of the zip, the log files and Documents "crash.log". A
// refused or failed save deletes nothing.
//
// Threads: main thread, except the deletion and the zip of a save, which is
// made on a global queue; the save request starts on the main thread once it
// is made. The delegate is held weakly and hears on the main thread; a reply
// that arrives after it went is not passed on (the deletion after an accepted
// save still runs).

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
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

    // Bounds of the diagnostics zip, so that one save stays a request the
    // server takes within the request timeout: a file larger than
    // kMaxDiagnosticFileBytes is left out, and so is one that would take the
    // files packed before it past kMaxDiagnosticsBytes (each entry counted
    // with its size plus kEntryOverheadBytes and twice its name, for its
    // headers) or past kMaxDiagnosticFiles. What is left out stays in place.
    static constexpr std::uintmax_t kMaxDiagnosticFileBytes = 8u << 20;
    static constexpr std::uintmax_t kMaxDiagnosticsBytes = 16u << 20;
    static constexpr std::uintmax_t kEntryOverheadBytes = 128;
    static constexpr std::size_t kMaxDiagnosticFiles = 256;

    // A crash-folder file as it was when packed.
    struct PackedFile {
        std::filesystem::path path;
        foundation::files::FileIdentity identity;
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
    // Returns at once: the zip is made on a global queue, and the request
    // starts on the main thread when it is done (allCrashZipPath changes then).
    // This object stays alive until the reply.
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
    // Makes the diagnostics zip now, on the main thread, and returns its path;
    // nullopt when there is nothing to pack or the zip could not be written
    // (no file is left then).
    std::optional<std::string> allCrashDataZipPath();
    // Deletes what `sent` lists, on a global queue. A zip that a later save
    // made again at the same place stays.
    void clearDataAfterSuccess(SentDiagnostics sent);

private:
    // Where the diagnostics are and where the zip goes, read on the main thread.
    struct DiagnosticsSources;
    DiagnosticsSources diagnosticsSources();
    // Makes the zip of what `sources` names; any thread, touches no member.
    static SentDiagnostics packDiagnostics(const DiagnosticsSources& sources);
    // The rest of a save once its zip is made (main thread).
    void startSave(const std::shared_ptr<QZRequest>& request, const std::string& time, bool isLog,
                   SentDiagnostics packed);

    std::weak_ptr<QZFeedbackRequestDelegate> delegate_;
    std::optional<std::string> allCrashZipPath_;
    std::optional<std::string> logPath_;
    // What each save in flight sent, by its request.
    std::map<const QZRequest*, SentDiagnostics> pendingSaves_;
};
