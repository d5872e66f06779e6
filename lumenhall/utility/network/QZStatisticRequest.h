#pragma once

// QZStatisticRequest uploads the foreground times that the managed
// applications' sandbox engines record (the framework's monitor store):
//
//   1. the rows of the given applications are read from the framework (which
//      then forgets them) and added to the current user's pending-rows file
//      "tavrixAppInfoTimeDic<clientUserId>" in the documents folder;
//   2. every pending row goes, as the JSON document
//      {"content": {"column": rows}} encrypted block by block with the
//      statistics public key (the built-in RSA public key of CRSA), into
//      "tavrixAppInfo" and the zip "tavrixAppInfo.zip" in the documents folder;
//   3. the zip goes to the file-manager service ("requestStatistic", a
//      multipart upload signed with HMAC-SHA1 under the company code);
//   4. the stored file's "fId" and "fullPath" are reported to the application
//      server ("requestStatisticClient").
//
// Rows leave the pending-rows file only when the report is answered with
// "code" 0; then exactly the rows that went with that upload are removed. A
// reply without "code" is never success: the rows stay for the next upload.
// A monitor record without a version name (six values) is left out.
//
// Uploads never overlap: a call while an upload is under way is kept and run
// when that upload has ended (calls that wait are merged into one, with all
// their identifiers). An upload that no callback ends (a reply taken by the
// result-code registry) is given up after kUploadTimeout.
//
// Threads: requestUploadStatisticFile may be called from any thread; the
// framework reads, file work and encryption run on the object's serial
// queue; request callbacks run on the main thread. Keep the object alive
// (it is the requests' delegate, held weakly) while uploads run.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/Queue.h"
#include "platform/foundation/Value.h"
#include "utility/network/QZRequest.h"

class QZStatisticRequest : public QZRequestDelegate, public std::enable_shared_from_this<QZStatisticRequest> {
public:
    static constexpr std::chrono::seconds kUploadTimeout{300};

    // Create it owned by a std::shared_ptr (std::make_shared).
    QZStatisticRequest();

    // Runs the upload for these application identifiers (elements that are no
    // text are skipped). Returns at once.
    void requestUploadStatisticFile(const std::vector<foundation::Value>& identifiers);

    // The rows to upload, pending and new together, for these identifiers;
    // also adds the new ones to the pending-rows file. Nothing (and no rows
    // read from the framework) when the pending-rows file cannot be read: it
    // is then moved aside as "<name>.corrupt" and kept. Runs on the caller's thread.
    std::optional<foundation::Value::Array> appInfoToUpload(const std::vector<foundation::Value>& identifiers);

    // Callbacks of "requestStatistic" and "requestStatisticClient" (main thread).
    void requestSaveSucceed(QZRequest& request);
    void requestSaveFail(QZRequest& request);
    void requestReportUploadResultFid(const std::string& fid, const std::string& fullPath);
    void requestReportSucceed(QZRequest& request);
    void requestReportFail(QZRequest& request);
    // Called at every failure point; does nothing else.
    void reportToSandBoxForFailAtFlag();

    std::shared_ptr<void> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }

    // The files of the current user and of the upload, in the documents folder.
    // Nothing when the client user id cannot name a file.
    static std::optional<std::filesystem::path> pendingRowsPath();
    static std::filesystem::path documentPath();  // "tavrixAppInfo"
    static std::filesystem::path archivePath();   // "tavrixAppInfo.zip"

    // Whether an upload is under way (tests).
    bool isUploading() const;

private:
    struct Upload {
        std::uint64_t id = 0;
        std::filesystem::path pendingPath;
        foundation::Value::Array rows;  // what this upload carries
        std::string pendingDigest;      // MD5 of the pending-rows file holding just these rows; empty if unknown
    };

    // `digest` (when given) gets the MD5 of the pending-rows file when it holds
    // exactly the rows answered, else is emptied.
    std::optional<foundation::Value::Array> collectRows(const std::filesystem::path& pendingPath,
                                                        const std::vector<std::string>& identifiers,
                                                        std::string* digest);
    void runUpload(std::vector<std::string> identifiers);
    bool sendRows(const std::shared_ptr<Upload>& upload);
    void finishUpload(std::uint64_t id);
    bool isCurrent(std::uint64_t id) const;
    std::shared_ptr<Upload> currentUpload() const;

    std::weak_ptr<void> delegate_;
    std::shared_ptr<dispatch::Queue> queue_;

    mutable std::mutex mutex_;
    bool running_ = false;                    // guarded by mutex_
    std::vector<std::string> waiting_;        // guarded by mutex_; identifiers of the next upload
    bool hasWaiting_ = false;                 // guarded by mutex_
    std::uint64_t nextId_ = 0;                // guarded by mutex_
    std::shared_ptr<Upload> current_;         // guarded by mutex_
};
