/*
 * Sends the feedback requests: the tag list ("requestGetFeedback") and a save
 * ("requestSaveFeedback") that carries a comment, the chosen problems, a time and, optionally, a
 * zip of diagnostics. For a save, the source paths are resolved on the caller's thread, the zip is
 * packed on the global queue, and the request starts back on the main thread. pendingSaves_ keeps
 * what each request packed until its reply. Only an accepted save (code 10) triggers the
 * background deletion of the zip and of the crash files it carried. All objects in the process
 * share the zip location through gZipMutex and gZipGeneration.
 */
#include "utility/network/feedback/QZFeedbackRequest.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

#include "model/base/QZModel.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/log/LogHelper.h"
#include "utility/log/QZMarsXogManager.h"
#include "veskit/QZSandboxSDK.h"

namespace fs = std::filesystem;
using foundation::Value;

namespace {

// The only "code" a feedback reply counts as success, for both the tag list and the save.
constexpr std::int64_t kSuccessCode = 10;

// The zip has one place for every save of the process: a deletion may remove
// it only while no later save made it again. Guarded by gZipMutex.
std::mutex gZipMutex;
// Raised by every pack that gets as far as writing, even a failed write. A sent zip is removed
// only while the generation recorded at its packing is still the latest.
std::uint64_t gZipGeneration = 0;

std::string describe(const QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("(no error)");
}

// True when the reply built the model and its code is 10.
template <class Model>
bool acceptedReply(const QZRequest& request, std::shared_ptr<Model>* built = nullptr) {
    // The reply dictionary is turned into the model; a build failure is logged with its reason and
    // counts as not accepted.
    std::string error;
    auto model = QZModel::modelWithDictionary<Model>(request.result(), &error);
    if (!model) {
        QZLOGF("feedback reply not usable: %s", error.c_str());
        return false;
    }
    // The model is handed out before the code check, so callers that ignore a rejected reply must
    // test the return value themselves.
    if (built) *built = model;
    // A reply without "code" is never a success.
    return model->code && *model->code == static_cast<double>(kSuccessCode);
}

// True when the file is still the one that was packed.
bool unchangedSincePacked(const QZFeedbackRequest::PackedFile& file) {
    // Compares the file's current regular-file identity with the one recorded when it was opened
    // for packing. A file that is replaced, gone or changed no longer matches.
    return foundation::files::regularFileIdentity(file.path) == file.identity;
}

}  // namespace

// Filled on the calling thread, then copied into the worker. packDiagnostics reads only these
// paths and no state of the object.
struct QZFeedbackRequest::DiagnosticsSources {
    std::optional<fs::path> crashFolder;
    fs::path logDirectory;
    fs::path crashLog;
    fs::path zip;
};

// ---- the tags

void QZFeedbackRequest::requestGet() {
    auto request = QZRequest::requestWithName("requestGetFeedback");
    // An unknown request name ends the call after a log line; the delegate hears nothing.
    if (!request) {
        QZLOG("feedback: no request \"requestGetFeedback\"");
        return;
    }
    request->setHttpBody({});
    request->setDelegate(shared_from_this(), &QZFeedbackRequest::requestGetSucceed,
                         &QZFeedbackRequest::requestGetFail);
    request->start();
}

void QZFeedbackRequest::requestGetSucceed(QZRequest& request) {
    QZLOGF("feedback tags: body %s reply %s", QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str());
    std::shared_ptr<QZModelGetFeedback> model;
    // A reply that is not accepted is logged and dropped; the delegate is told only on success.
    if (!acceptedReply(request, &model)) return;
    if (auto delegate = delegate_.lock()) delegate->didGetFeedbackData(model->data);
}

void QZFeedbackRequest::requestGetFail(QZRequest& request) {
    // A failed tag request is only logged; the delegate is not told.
    QZLOGF("feedback tags failed: body %s error %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(), describe(request).c_str());
}

// ---- the save

void QZFeedbackRequest::requestSave(const std::string& comment, const std::vector<std::string>& problems,
                                    bool isLog) {
    std::string problem;
    // Joins the problems with commas, e.g. {"a","b"} gives "a,b"; no problems give "".
    for (std::size_t i = 0; i < problems.size(); ++i) problem += (i ? "," : "") + problems[i];
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             dispatch::Clock::current().wallNow().time_since_epoch())
                             .count();
    // Whole seconds scaled to milliseconds: 12 s gives "12000". The same text also names the
    // uploaded zip.
    const std::string time = LogHelper::format("%lld", static_cast<long long>(seconds) * 1000LL);

    auto request = QZRequest::requestWithName("requestSaveFeedback");
    // Returning here happens before any packing, so no zip is made for a request that cannot be
    // built.
    if (!request) {
        QZLOG("feedback: no request \"requestSaveFeedback\"");
        return;
    }
    request->setParameters({{"DeviceFeedback.Comment", Value(comment)},
                            {"DeviceFeedback.Problem", Value(problem)},
                            {"DeviceFeedback.Time", Value(time)}});

    // The zip is made off the main thread (a large crash folder takes a
    // while); the request starts back on the main thread once it is there.
    auto self = shared_from_this();
    // diagnosticsSources() runs here, in the capture, on the caller's thread; only the copy
    // reaches the global queue.
    dispatch::Queue::global().async([self, sources = diagnosticsSources(), request, time, isLog] {
        SentDiagnostics packed = packDiagnostics(sources);
        dispatch::mainloop::post([self, request, time, isLog, packed = std::move(packed)]() mutable {
            self->startSave(request, time, isLog, std::move(packed));
        });
    });
}

void QZFeedbackRequest::startSave(const std::shared_ptr<QZRequest>& request, const std::string& time, bool isLog,
                                  SentDiagnostics packed) {
    // Recorded even when isLog is false, since the zip is packed either way.
    allCrashZipPath_ = packed.zipPath;
    // The zip goes out only for a log save that produced a non-empty path.
    if (isLog && allCrashZipPath_ && !allCrashZipPath_->empty()) {
        request->setHttpBody({{kFilePartName, Value(Value::Dictionary{
                                                  {"data", Value(*allCrashZipPath_)},
                                                  {"fileName", Value(kFileNamePrefix + time + ".zip")},
                                                  {"mimeType", Value("application/octet-stream")},
                                                  {"dataType", Value("localFile")},
                                              })}});
    } else {
        packed.crashFiles.clear();  // the zip stays here: no crash file went out
    }
    // Keyed by the request's address. The save callbacks take the entry out again, so each reply
    // uses it at most once.
    pendingSaves_[request.get()] = std::move(packed);

    // The callbacks hold this object until the reply, so that the deletion
    // after an accepted save runs even when the screen has gone.
    request->setDelegate(std::weak_ptr<void>(shared_from_this()));
    request->setDidFinishSelector([self = shared_from_this()](QZRequest& r) { self->requestSaveSucceed(r); });
    request->setDidFailSelector([self = shared_from_this()](QZRequest& r) { self->requestSaveFail(r); });
    // Set before start() so the request is configured before it runs.
    request->setIsUploadPhoto(true);
    request->start();
}

void QZFeedbackRequest::requestSaveSucceed(QZRequest& request) {
    QZLOGF("feedback saved: body %s reply %s parameters %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str(),
           QZLoginMethond::redactedForLog(Value(request.parameters())).c_str());
    // Taken out on every reply, accepted or not; the node is empty if this request has no entry.
    auto node = pendingSaves_.extract(&request);
    const bool accepted = acceptedReply<QZModelSaveFeedback>(request);
    // Deletion needs both an accepted reply and the packed record of this request.
    if (accepted && node) clearDataAfterSuccess(std::move(node.mapped()));
    if (auto delegate = delegate_.lock()) delegate->didCommitDataSucees(accepted);
}

void QZFeedbackRequest::requestSaveFail(QZRequest& request) {
    QZLOGF("feedback save failed: body %s error %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(), describe(request).c_str());
    // A failed save keeps the zip and crash files on disk for a later attempt.
    pendingSaves_.erase(&request);
    if (auto delegate = delegate_.lock()) delegate->didCommitDataSucees(false);
}

// ---- the diagnostics

std::string QZFeedbackRequest::rynLogPath() {
    // The group log path is looked up once and then cached in logPath_.
    if (!logPath_) logPath_ = QZMarsXogManager::logPathInGroup();
    return *logPath_;
}

std::optional<std::string> QZFeedbackRequest::cachePath() { return QZMarsXogManager::lastEntryByName(rynLogPath()); }

std::optional<std::string> QZFeedbackRequest::rynCrashPath() {
    const fs::path path = foundation::sandbox::documents() / kCrashLogName;
    // Nothing when Documents holds no crash log.
    if (!foundation::files::exists(path)) return std::nullopt;
    return path.string();
}

QZFeedbackRequest::DiagnosticsSources QZFeedbackRequest::diagnosticsSources() {
    DiagnosticsSources sources;
    if (auto folder = veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder()) sources.crashFolder = *folder;
    sources.logDirectory = rynLogPath();
    sources.crashLog = foundation::sandbox::documents() / kCrashLogName;
    sources.zip = foundation::sandbox::documents() / kZipFileName;
    return sources;
}

// Packs synchronously on the caller's thread. This raises the generation, so a deletion still owed
// for an earlier zip is skipped.
std::optional<std::string> QZFeedbackRequest::allCrashDataZipPath() {
    return packDiagnostics(diagnosticsSources()).zipPath;
}

QZFeedbackRequest::SentDiagnostics QZFeedbackRequest::packDiagnostics(const DiagnosticsSources& sources) {
    // The candidates in the zip's order: the crash folder's entries by name,
    // the last log file by name, Documents "crash.log".
    struct Candidate {
        fs::path path;
        std::string entryName;
        bool crashFile;
    };
    std::vector<Candidate> candidates;
    auto consider = [&](const fs::path& path, bool crashFile) {
        candidates.push_back({path, foundation::zip::entryNameForFile(path.filename().string()), crashFile});
    };
    if (sources.crashFolder) {
        std::vector<std::string> listed = foundation::files::listDirectory(*sources.crashFolder);
        // Sorted so that the zip's order, and which duplicate wins, do not depend on the listing
        // order.
        std::sort(listed.begin(), listed.end());
        for (const auto& name : listed)
            if (!name.empty()) consider(*sources.crashFolder / name, true);
    }
    if (auto last = QZMarsXogManager::lastEntryByName(sources.logDirectory.string()); last && !last->empty())
        consider(*last, false);
    if (foundation::files::exists(sources.crashLog)) consider(sources.crashLog, false);

    // A name the archive takes as it is goes first: a file whose name had to
    // be changed never pushes out one that is really called so.
    std::set<std::string> names;
    // Collects the names that files really carry. Example: if file X can only be stored as "Y" and
    // another file is really named "Y", X is dropped wherever it stands in the order.
    for (const auto& c : candidates)
        if (c.entryName == c.path.filename().string()) names.insert(c.entryName);

    std::vector<foundation::zip::Entry> entries;
    std::vector<PackedFile> crashFiles;
    std::set<std::string> packedNames;
    std::uintmax_t total = 0;
    for (const auto& c : candidates) {
        // Log lines name a file by its entry name: no control character gets into the log.
        const char* name = c.entryName.c_str();
        const bool renamed = c.entryName != c.path.filename().string();
        // Among files with the same entry name, the first in candidate order wins.
        if (packedNames.count(c.entryName)) {
            QZLOGF("feedback: a second file named %s is left out of the zip", name);
            continue;
        }
        if (renamed && names.count(c.entryName)) {
            QZLOGF("feedback: a file whose name the zip holds only as %s, a name another file has, is left out", name);
            continue;
        }
        std::string why;
        auto opened = foundation::files::openRegularFile(c.path, false, why);
        if (!opened) {
            QZLOGF("feedback: %s %s; left out of the zip", name, why.c_str());
            continue;
        }
        const std::uintmax_t size = opened->identity.size;
        // The cost adds a fixed overhead and the entry name counted twice: a 1000-byte file named
        // "a.log" costs 1000 + kEntryOverheadBytes + 10.
        const std::uintmax_t cost = size + kEntryOverheadBytes + 2 * c.entryName.size();
        if (size > kMaxDiagnosticFileBytes) {
            QZLOGF("feedback: %s holds %ju bytes, over %ju for one file; left out of the zip", name, size,
                   kMaxDiagnosticFileBytes);
            continue;
        }
        // total never exceeds kMaxDiagnosticsBytes, so the subtraction cannot wrap. A file too
        // large for the remaining room is skipped, but later smaller files may still fit.
        if (entries.size() == kMaxDiagnosticFiles || cost > kMaxDiagnosticsBytes - total) {
            QZLOGF("feedback: %s (%ju bytes) does not fit the zip's bounds (%zu files, %ju bytes); left out", name,
                   size, kMaxDiagnosticFiles, kMaxDiagnosticsBytes);
            continue;
        }
        if (renamed) QZLOGF("feedback: a file goes into the zip as %s, a name the zip can hold", name);
        total += cost;
        packedNames.insert(c.entryName);
        // Only crash-folder files are recorded for deletion; the log file and "crash.log" are
        // never removed.
        if (c.crashFile) crashFiles.push_back({c.path, opened->identity});
        foundation::zip::Entry entry{c.entryName, {}};
        // The entry keeps the handle opened here, so the archive writes the same file that was
        // measured.
        entry.opened = std::make_shared<const foundation::files::OpenedFile>(std::move(*opened));
        entries.push_back(std::move(entry));
    }
    // With nothing to pack, no zip path is returned, the generation stays the same and any old zip
    // is left alone.
    if (entries.empty()) return {};

    // Held across removal, writing and the generation bump, so a deletion on another thread cannot
    // run in between.
    std::lock_guard lock(gZipMutex);
    // A failed removal is only logged; the write is still tried.
    if (foundation::files::exists(sources.zip) && !foundation::files::removeAll(sources.zip))
        QZLOG("feedback: the old diagnostics zip cannot be removed");
    std::string error;
    const bool written = foundation::zip::writeArchive(sources.zip, entries, &error);
    SentDiagnostics packed;
    packed.zipGeneration = ++gZipGeneration;
    if (!written || !foundation::files::exists(sources.zip)) {
        QZLOGF("feedback: the diagnostics zip was not written: %s", error.c_str());
        // Without a zip path or crash files, a later accepted reply deletes nothing.
        return packed;
    }
    packed.zipPath = sources.zip.string();
    packed.crashFiles = std::move(crashFiles);
    return packed;
}

void QZFeedbackRequest::clearDataAfterSuccess(SentDiagnostics sent) {
    // Runs on the global queue, off the main thread; sent is moved into the task.
    dispatch::Queue::global().async([sent = std::move(sent)] {
        if (sent.zipPath && !sent.zipPath->empty()) {
            std::lock_guard lock(gZipMutex);
            // Example: save A packs generation 1 and save B packs generation 2. When A is
            // accepted, 1 ≠ 2, so B's zip at the same path stays.
            if (sent.zipGeneration == gZipGeneration && !foundation::files::removeAll(*sent.zipPath))
                QZLOG("feedback: the sent diagnostics zip cannot be removed");
        }
        for (const auto& file : sent.crashFiles) {
            // A crash file is removed only if it is still exactly the file that was packed; a
            // rewritten one is kept.
            if (!unchangedSincePacked(file)) {
                QZLOGF("feedback: %s changed after it was sent; kept", file.path.filename().c_str());
                continue;
            }
            if (!foundation::files::removeFile(file.path))
                QZLOGF("feedback: %s cannot be removed", file.path.filename().c_str());
        }
    });
}
