/*
 * Runs one package download at a time on the shared instance. downloadResourceFile builds the
 * signed GET, empties the package file, resets the transfer state, increments transferId_ and
 * hands the request to the HTTP client with callbacks that hold the instance weakly. Each of the
 * three session callbacks first checks that a download is active and that its id equals
 * transferId_, so late steps of an earlier transfer are dropped. didReceiveResponse opens the
 * append stream and records the announced length, didReceiveData appends chunks, and
 * didCompleteWithError ends in fail or, after unpacking, finish.
 */
#include "utility/downloadH5App/QZDownloadH5FileHandle.h"

#include <chrono>

#include "common/DataManager/QZH5Applications.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/skin/QZHandleSkinTool.h"

using foundation::Value;
namespace fs = std::filesystem;

namespace {

constexpr const char* kPackageFile = "qrvH5AppZLA";

// The instance is created once, inside the holder that SharedInstances keeps, and sharedInstance
// hands out that same pointer.
struct Holder {
    std::shared_ptr<QZDownloadH5FileHandle> instance = std::make_shared<QZDownloadH5FileHandle>();
};

// An absent value becomes the literal text "(null)", which then goes into the file URL and the
// signed text as it is.
std::string orNull(const std::optional<std::string>& text) { return text ? *text : std::string("(null)"); }

void removePackage() {
    const fs::path path = QZDownloadH5FileHandle::packagePath();
    // A file that is not there is skipped; a failed removal is only logged and the caller carries
    // on.
    if (foundation::files::exists(path) && !foundation::files::removeFile(path))
        QZLOG("logInfo:H5 download: the package file could not be removed");
}

// Sets "qrvH5AppZLA" in the lengths file, keeping the other entries.
void recordTotalLength(std::int64_t length) {
    const fs::path path = QZHandleSkinTool::totalLengthPath();
    Value lengths = Value::dict();
    // A missing or unreadable file, or one that is not a dictionary, starts from an empty
    // dictionary, so the write below replaces it.
    if (auto bytes = foundation::files::readFile(path))
        if (auto read = Value::fromPlist(*bytes); read && read->isDictionary()) lengths = std::move(*read);
    lengths.set(kPackageFile, Value(static_cast<long long>(length)));
    const auto bytes = lengths.toXmlPlist();
    if (!bytes || !foundation::files::writeFileAtomic(path, *bytes))
        QZLOG("logInfo:H5 download: totalLength.plist could not be written");
}

}  // namespace

std::shared_ptr<QZDownloadH5FileHandle> QZDownloadH5FileHandle::sharedInstance() {
    return foundation::SharedInstances::get<Holder>().instance;
}

bool QZDownloadH5FileHandle::isDownloading(const std::string& pkgName) const {
    // An empty pkgName never matches, even if the record's own name is empty.
    return appModel_ && !pkgName.empty() && appModel_->pkgName == pkgName;
}

fs::path QZDownloadH5FileHandle::packagePath() { return foundation::sandbox::caches() / kPackageFile; }

void QZDownloadH5FileHandle::downloadResourceFile(const std::shared_ptr<QZModelAppCommonInfo>& app,
                                                  Completion completed) {
    // The busy check comes before anything is stored, so the running download keeps its completion
    // and model.
    if (isDownLoad_) {
        QZLOG("logInfo:H5 download: one is under way; this call is answered with failure");
        if (completed) completed(Value(), false);
        return;
    }
    downLoadBlock_ = std::move(completed);
    appModel_ = app;

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const std::string userId = orNull(store.clientUserId());
    const std::string companyCode = orNull(store.loginCompanyCode());
    const std::string fileId = orNull(app ? app->appFid : std::nullopt);
    net::Request request = net::Request::get(QZDatabaseOperation::sharedInstance().packageFileURL(Value(fileId)));
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Range", "bytes=0-");
    // The HMAC key is the company code and the message is three lines; for user "u1", company "c1"
    // and file "f1" it signs "u1\nc1\nf1".
    request.setHeader("Authorization",
                      QZDatabaseOperation::hmac_sha1(companyCode, userId + "\n" + companyCode + "\n" + fileId));
    request.trust = QZProjectInfo::sharedInstance().trust();

    // Each download starts with an empty file.
    closeStream();
    removePackage();
    refused_ = false;
    totalLength_ = 0;
    // After the increment, every callback of an earlier request carries a smaller id and returns
    // early.
    const std::uint64_t id = ++transferId_;
    std::weak_ptr<QZDownloadH5FileHandle> weak = weak_from_this();
    request.onResponse = [weak, id](const net::Response& head) {
        if (auto self = weak.lock()) self->didReceiveResponse(id, head);
    };
    request.onData = [weak, id](std::string_view chunk) {
        if (auto self = weak.lock()) self->didReceiveData(id, chunk);
    };
    // Set before sending, because every callback ignores its input while this flag is false.
    isDownLoad_ = true;
    QZLOGF("logInfo:H5 download of %s started", orNull(app ? app->pkgName : std::nullopt).c_str());
    task_ = net::HttpClient::shared().send(std::move(request), [weak, id](net::Response response) {
        if (auto self = weak.lock()) self->didCompleteWithError(id, response);
    });
}

void QZDownloadH5FileHandle::openStream() {
    // The stream is opened once per transfer and reused for every chunk; Append works because the
    // file was removed at the start.
    if (stream_) return;
    stream_ = foundation::files::WritableFile::open(packagePath(), foundation::files::WritableFile::Creation::Append);
    // On a failed open the stream is dropped, so the caller sees null and cancels the transfer.
    if (!stream_->isOpen()) {
        QZLOGF("logInfo:H5 download: the package file could not be opened (error %d)", stream_->error());
        stream_.reset();
    }
}

void QZDownloadH5FileHandle::closeStream() {
    if (stream_ && !stream_->close()) QZLOG("logInfo:H5 download: closing the package file reported an error");
    stream_.reset();
}

void QZDownloadH5FileHandle::didReceiveResponse(std::uint64_t id, const net::Response& head) {
    if (!isDownLoad_ || id != transferId_) return;
    // A non-2xx reply only marks refused_; the body still arrives but is ignored, and completion
    // reports a "reply" failure.
    if (!head.isSuccessStatus()) {
        QZLOGF("logInfo:H5 download: the file server answered status %ld", head.status);
        refused_ = true;
        return;
    }
    openStream();
    if (!stream_) {
        refused_ = true;
        // The transfer is cancelled; its completion then goes through didCompleteWithError, where
        // the error or refused_ makes it a failure.
        task_.cancel();
        return;
    }
    const auto length = head.header("Content-Length");
    // A missing header gives 0; a header of "2048" gives 2048.
    totalLength_ = length ? Value(*length).intValue() : 0;
    recordTotalLength(totalLength_);
}

void QZDownloadH5FileHandle::didReceiveData(std::uint64_t id, std::string_view chunk) {
    // Chunks are dropped after a refusal or when no stream was opened.
    if (!isDownLoad_ || id != transferId_ || refused_ || !stream_) return;
    if (!stream_->append(chunk)) {
        QZLOGF("logInfo:H5 download: the package could not be written (error %d)", stream_->error());
        refused_ = true;
        task_.cancel();
    }
}

void QZDownloadH5FileHandle::didCompleteWithError(std::uint64_t id, const net::Response& response) {
    if (!isDownLoad_ || id != transferId_) return;
    task_ = {};
    if (!response.ok()) {
        QZLOGF("logInfo:H5 download failed: %s %s", net::errorName(response.error), response.errorMessage.c_str());
        fail("transfer");
        return;
    }
    // No stream here means no 2xx response callback ever opened one, so the body was not stored.
    if (refused_ || !response.isSuccessStatus() || !stream_) {
        fail("reply");
        return;
    }
    // The stream is closed before unpacking, so every appended byte is in the file the H5 host
    // reads.
    closeStream();
    const Value information = checkTheFileisComplete(packagePath().string());
    // A nil answer and an empty dictionary both count as a refused package.
    if (information.isNil() || (information.isDictionary() && information.asDict()->empty())) {
        fail("unpacking");
        return;
    }
    removePackage();
    finish(information, true);
}

void QZDownloadH5FileHandle::fail(const char* why) {
    QZLOGF("logInfo:H5 download: %s failed; the partial package is removed", why);
    closeStream();
    removePackage();
    finish(Value(), false);
}

void QZDownloadH5FileHandle::finish(const Value& information, bool success) {
    // The completion is moved out and the state cleared before the call, so the completion may
    // start the next download.
    auto block = std::move(downLoadBlock_);
    downLoadBlock_ = nullptr;
    appModel_ = nullptr;
    isDownLoad_ = false;
    if (block) block(information, success);
}

Value QZDownloadH5FileHandle::checkTheFileisComplete(const std::string& /*path*/) {
    const fs::path path = packagePath();
    // A missing file gives nil, which didCompleteWithError treats as an unpacking failure.
    if (!foundation::files::exists(path)) return {};
    Value information = QZH5Applications::unzipFileAtPath(path.string());
    QZLOGF("logInfo:H5 package unpacked: %s", information.isNil() ? "(null)" : information.toJson().value_or("?").c_str());
    return information;
}
