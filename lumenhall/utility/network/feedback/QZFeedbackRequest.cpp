#include "utility/network/feedback/QZFeedbackRequest.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <mutex>
#include <set>

#include "model/base/QZModel.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Queue.h"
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

constexpr std::int64_t kSuccessCode = 10;

// The zip has one place for every save of the process: a deletion may remove
// it only while no later save made it again. Guarded by gZipMutex.
std::mutex gZipMutex;
std::uint64_t gZipGeneration = 0;

std::string describe(const QZRequest& request) {
    return request.error() ? request.error()->description() : std::string("(no error)");
}

// True when the reply built the model and its code is 10.
template <class Model>
bool acceptedReply(const QZRequest& request, std::shared_ptr<Model>* built = nullptr) {
    std::string error;
    auto model = QZModel::modelWithDictionary<Model>(request.result(), &error);
    if (!model) {
        QZLOGF("feedback reply not usable: %s", error.c_str());
        return false;
    }
    if (built) *built = model;
    // A reply without "code" is never a success.
    return model->code && *model->code == static_cast<double>(kSuccessCode);
}

// A file that may go into the zip: a regular file (a link is not followed)
// that can be opened for reading. Logs why not.
std::optional<QZFeedbackRequest::PackedFile> packable(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::is_regular_file(status)) {
        QZLOGF("feedback: %s is not a regular file; left out of the zip", path.filename().c_str());
        return std::nullopt;
    }
    std::ifstream probe(path, std::ios::binary);
    const auto size = fs::file_size(path, ec);
    const auto modified = ec ? fs::file_time_type() : fs::last_write_time(path, ec);
    if (!probe || ec) {
        QZLOGF("feedback: %s cannot be read; left out of the zip", path.filename().c_str());
        return std::nullopt;
    }
    return QZFeedbackRequest::PackedFile{path, size, modified};
}

// True when the file is still the one that was packed.
bool unchangedSincePacked(const QZFeedbackRequest::PackedFile& file) {
    std::error_code ec;
    const auto status = fs::symlink_status(file.path, ec);
    if (ec || !fs::is_regular_file(status)) return false;
    const auto size = fs::file_size(file.path, ec);
    if (ec || size != file.size) return false;
    const auto modified = fs::last_write_time(file.path, ec);
    return !ec && modified == file.modified;
}

}  // namespace

// ---- the tags

void QZFeedbackRequest::requestGet() {
    auto request = QZRequest::requestWithName("requestGetFeedback");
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
    if (!acceptedReply(request, &model)) return;
    if (auto delegate = delegate_.lock()) delegate->didGetFeedbackData(model->data);
}

void QZFeedbackRequest::requestGetFail(QZRequest& request) {
    QZLOGF("feedback tags failed: body %s error %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(), describe(request).c_str());
}

// ---- the save

void QZFeedbackRequest::requestSave(const std::string& comment, const std::vector<std::string>& problems,
                                    bool isLog) {
    std::string problem;
    for (std::size_t i = 0; i < problems.size(); ++i) problem += (i ? "," : "") + problems[i];
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             dispatch::Clock::current().wallNow().time_since_epoch())
                             .count();
    const std::string time = LogHelper::format("%lld", static_cast<long long>(seconds) * 1000LL);

    auto request = QZRequest::requestWithName("requestSaveFeedback");
    if (!request) {
        QZLOG("feedback: no request \"requestSaveFeedback\"");
        return;
    }
    request->setParameters({{"DeviceFeedback.Comment", Value(comment)},
                            {"DeviceFeedback.Problem", Value(problem)},
                            {"DeviceFeedback.Time", Value(time)}});

    allCrashZipPath_ = allCrashDataZipPath();
    SentDiagnostics sent;
    sent.zipPath = allCrashZipPath_;
    sent.zipGeneration = lastZipGeneration_;
    if (isLog && allCrashZipPath_ && !allCrashZipPath_->empty()) {
        request->setHttpBody({{kFilePartName, Value(Value::Dictionary{
                                                  {"data", Value(*allCrashZipPath_)},
                                                  {"fileName", Value(kFileNamePrefix + time + ".zip")},
                                                  {"mimeType", Value("application/octet-stream")},
                                                  {"dataType", Value("localFile")},
                                              })}});
        sent.crashFiles = lastPackedCrashFiles_;
    }
    pendingSaves_[request.get()] = std::move(sent);

    // The callbacks hold this object until the reply, so that the deletion
    // after an accepted save runs even when the screen has gone.
    request->setDelegate(std::weak_ptr<void>(shared_from_this()));
    request->setDidFinishSelector([self = shared_from_this()](QZRequest& r) { self->requestSaveSucceed(r); });
    request->setDidFailSelector([self = shared_from_this()](QZRequest& r) { self->requestSaveFail(r); });
    request->setIsUploadPhoto(true);
    request->start();
}

void QZFeedbackRequest::requestSaveSucceed(QZRequest& request) {
    QZLOGF("feedback saved: body %s reply %s parameters %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(),
           QZLoginMethond::redactedForLog(request.result()).c_str(),
           QZLoginMethond::redactedForLog(Value(request.parameters())).c_str());
    auto node = pendingSaves_.extract(&request);
    const bool accepted = acceptedReply<QZModelSaveFeedback>(request);
    if (accepted && node) clearDataAfterSuccess(std::move(node.mapped()));
    if (auto delegate = delegate_.lock()) delegate->didCommitDataSucees(accepted);
}

void QZFeedbackRequest::requestSaveFail(QZRequest& request) {
    QZLOGF("feedback save failed: body %s error %s",
           QZLoginMethond::redactedForLog(Value(request.httpBody())).c_str(), describe(request).c_str());
    pendingSaves_.erase(&request);
    if (auto delegate = delegate_.lock()) delegate->didCommitDataSucees(false);
}

// ---- the diagnostics

std::string QZFeedbackRequest::rynLogPath() {
    if (!logPath_) logPath_ = QZMarsXogManager::logPathInGroup();
    return *logPath_;
}

std::optional<std::string> QZFeedbackRequest::cachePath() { return QZMarsXogManager::lastEntryByName(rynLogPath()); }

std::optional<std::string> QZFeedbackRequest::rynCrashPath() {
    const fs::path path = foundation::sandbox::documents() / kCrashLogName;
    if (!foundation::files::exists(path)) return std::nullopt;
    return path.string();
}

std::optional<std::string> QZFeedbackRequest::allCrashDataZipPath() {
    std::vector<foundation::zip::Entry> entries;
    std::vector<PackedFile> crashFiles;
    std::set<std::string> names;
    // Each file goes in under its own name, once.
    auto add = [&](const fs::path& path) -> std::optional<PackedFile> {
        const std::string name = path.filename().string();
        if (!foundation::files::isSinglePathComponent(name)) {
            QZLOG("feedback: an entry whose name is not one path component is left out of the zip");
            return std::nullopt;
        }
        if (names.count(name)) {
            QZLOGF("feedback: a second file named %s is left out of the zip", name.c_str());
            return std::nullopt;
        }
        auto file = packable(path);
        if (!file) return std::nullopt;
        names.insert(name);
        entries.push_back({name, {}, path});
        return file;
    };

    if (auto folder = veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder()) {
        std::vector<std::string> listed = foundation::files::listDirectory(*folder);
        std::sort(listed.begin(), listed.end());
        for (const auto& name : listed) {
            if (name.empty()) continue;
            if (auto file = add(fs::path(*folder) / name)) crashFiles.push_back(std::move(*file));
        }
    }
    if (auto last = cachePath(); last && !last->empty()) add(*last);
    if (auto crash = rynCrashPath(); crash && !crash->empty()) add(*crash);

    lastPackedCrashFiles_.clear();
    if (entries.empty()) return std::nullopt;

    const fs::path zip = foundation::sandbox::documents() / kZipFileName;
    std::lock_guard lock(gZipMutex);
    if (foundation::files::exists(zip) && !foundation::files::removeAll(zip))
        QZLOG("feedback: the old diagnostics zip cannot be removed");
    std::string error;
    const bool written = foundation::zip::writeArchive(zip, entries, &error);
    lastZipGeneration_ = ++gZipGeneration;
    if (!written || !foundation::files::exists(zip)) {
        QZLOGF("feedback: the diagnostics zip was not written: %s", error.c_str());
        return std::nullopt;
    }
    lastPackedCrashFiles_ = std::move(crashFiles);
    return zip.string();
}

void QZFeedbackRequest::clearDataAfterSuccess(SentDiagnostics sent) {
    dispatch::Queue::global().async([sent = std::move(sent)] {
        if (sent.zipPath && !sent.zipPath->empty()) {
            std::lock_guard lock(gZipMutex);
            if (sent.zipGeneration == gZipGeneration && !foundation::files::removeAll(*sent.zipPath))
                QZLOG("feedback: the sent diagnostics zip cannot be removed");
        }
        for (const auto& file : sent.crashFiles) {
            if (!unchangedSincePacked(file)) {
                QZLOGF("feedback: %s changed after it was sent; kept", file.path.filename().c_str());
                continue;
            }
            if (!foundation::files::removeFile(file.path))
                QZLOGF("feedback: %s cannot be removed", file.path.filename().c_str());
        }
    });
}
