/*
 * Serves skin lookups and installs new skin packages. Lookups merge the groups of the bundle's
 * "skinConfig" defaults (built lazily) and of a loaded skin's "config.xml" into flat tables behind
 * mutex_, preferring the skin's value. A fetch runs in order: requestSkinResource, then
 * finishDidRequest, which may start downloadResourceFile. The download streams chunks into caches
 * "checkFile" through id-checked callbacks. didCompleteWithError then trial-unpacks the package
 * (checkTheFileisComplete), swaps in its "skin" folder (readDocumentsSkinFileWriteZip) and stores
 * the timestamp. Transfer state lives only in transfer_, whose id lets a newer download silence
 * the callbacks of an older one.
 */
#include "utility/skin/QZHandleSkinTool.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZBundle.h"
#include "common/QZUserNotice.h"
#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/net/Request.h"
#include "platform/ui/Image.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/projectInfo/QZProjectInfo.h"

namespace fs = std::filesystem;
using foundation::Value;

namespace {

// The package lands in caches, while the trial, staging and previous folders and the skin itself
// live in documents.
constexpr const char* kCheckFile = "checkFile";
constexpr const char* kCheckFileTemp = "checkFileTemp";
constexpr const char* kSkinFolder = "skin";
constexpr const char* kTotalLengthFile = "totalLength.plist";
constexpr const char* kStagingFolder = ".skin.incoming";
constexpr const char* kPreviousFolder = ".skin.previous";

// Absent identifiers become the text "(null)" in both the download URL and the signed string.
std::string orNull(const std::optional<std::string>& text) { return text ? *text : std::string("(null)"); }

// A leftover that cannot be removed is only logged, and the caller carries on.
void removeQuietly(const fs::path& path) {
    if (!foundation::files::removeAll(path)) QZLOGF("skin: %s could not be removed", path.filename().c_str());
}

// A relative path without ".." components: it stays inside the folder it is joined to.
bool staysInside(const std::string& relative) { return foundation::zip::isSafeEntryName(relative); }

// The text of a stored value: a text as is, a number as decimal text; nothing otherwise.
std::optional<std::string> textOf(const Value& value) {
    if (value.isString() || value.isNumber()) return value.stringValue();
    return std::nullopt;
}

// Merges the dictionary groups of a skin or default document into one flat table.
// Values of other kinds at the top level are skipped.
void mergeGroups(const Value& document, Value& table, std::optional<std::string>* version) {
    // A document that is not a dictionary leaves the table untouched.
    const auto* root = document.asDict();
    if (!root) return;
    for (const auto& [name, group] : *root) {
        if (name == "version") {
            // A version that is neither text nor number leaves *version empty.
            if (version) *version = textOf(group);
            continue;
        }
        const auto* entries = group.asDict();
        if (!entries) {
            QZLOGF("skin: top-level entry %s is no dictionary; skipped", name.c_str());
            continue;
        }
        // A key found in several groups keeps the value of the group visited last.
        for (const auto& [key, value] : *entries) table.set(key, value);
    }
}

// A missing file, unparsable bytes and a non-dictionary root all give nothing.
std::optional<Value> readDictionaryPlist(const fs::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return std::nullopt;
    auto value = Value::fromPlist(*bytes);
    if (!value || !value->isDictionary()) return std::nullopt;
    return value;
}

}  // namespace

QZHandleSkinTool::QZHandleSkinTool() { readDocumentsSkinFile(); }

QZHandleSkinTool::~QZHandleSkinTool() {
    // Callbacks still queued hold only weak pointers, so they do nothing once the tool is gone.
    if (transfer_) transfer_->task.cancel();
}

QZHandleSkinTool& QZHandleSkinTool::sharedInstance() { return foundation::SharedInstances::get<QZHandleSkinTool>(); }

fs::path QZHandleSkinTool::checkFilePath() { return foundation::sandbox::caches() / kCheckFile; }
fs::path QZHandleSkinTool::checkFileTempPath() { return foundation::sandbox::documents() / kCheckFileTemp; }
fs::path QZHandleSkinTool::skinFolderPath() { return foundation::sandbox::documents() / kSkinFolder; }
fs::path QZHandleSkinTool::totalLengthPath() { return foundation::sandbox::documents() / kTotalLengthFile; }

// ---- lookups

// Reads the bundle's defaults on first use. Called with mutex_ not held: the
// bundle lookup and the log reach other shared instances, whose locks must
// never be taken under the skin's lock.
void QZHandleSkinTool::ensureDefaultConfig() const {
    {
        // The table is built outside the lock. Two threads may both build it, and the first to
        // store it wins.
        std::lock_guard lock(mutex_);
        if (defaultConfig_) return;
    }
    Value table = Value::dict();
    const auto path = QZBundle::pathForPortalResource("skinConfig", "plist");
    if (auto document = path ? readDictionaryPlist(*path) : std::nullopt) {
        mergeGroups(*document, table, nullptr);
    } else {
        QZLOG("skin: the default resource skinConfig is missing or unreadable");
    }
    std::lock_guard lock(mutex_);
    // A table built by another thread meanwhile is kept, and this one is discarded.
    if (!defaultConfig_) defaultConfig_ = std::move(table);
}

std::optional<std::string> QZHandleSkinTool::colorFromConfigFileWithKey(const std::string& key) const {
    ensureDefaultConfig();
    std::lock_guard lock(mutex_);
    // The skin's value counts only while a skin is loaded and the key is present and non-nil;
    // otherwise the default's value answers.
    if (isSkin_ && configDictionary_.has(key) && !configDictionary_[key].isNil()) return textOf(configDictionary_[key]);
    return textOf((*defaultConfig_)[key]);
}

std::optional<std::string> QZHandleSkinTool::titleFromConfigFileWithKey(const std::string& key) const {
    return colorFromConfigFileWithKey(key);
}

double QZHandleSkinTool::fontFromConfigFileWithKey(const std::string& key) const {
    ensureDefaultConfig();
    double points = 0;
    {
        std::lock_guard lock(mutex_);
        const bool fromSkin = isSkin_ && configDictionary_.has(key) && !configDictionary_[key].isNil();
        points = (fromSkin ? configDictionary_[key] : (*defaultConfig_)[key]).doubleValue();
    }
    // NaN or infinity read from either table is logged and answered as 0.
    if (std::isfinite(points)) return points;
    QZLOGF("skin: font size %s is not a finite number; no size", key.c_str());
    return 0;
}

std::shared_ptr<ui::Image> QZHandleSkinTool::imageFromConfigFileWithKey(const std::string& key) const {
    std::optional<std::string> skinPath;
    std::optional<std::string> defaultName;
    bool skinLoaded = false;
    ensureDefaultConfig();
    {
        std::lock_guard lock(mutex_);
        skinLoaded = isSkin_ && configDictionary_.has(key) && !configDictionary_[key].isNil();
        // The skin path is read even without a skin. The image it yields is returned only when
        // skinLoaded holds.
        skinPath = textOf(configDictionary_[key]);
        defaultName = textOf((*defaultConfig_)[key]);
    }
    std::shared_ptr<ui::Image> image;
    // Paths with ".." components are never joined to the documents folder.
    if (skinPath && staysInside(*skinPath)) image = ui::Image::fromFile(foundation::sandbox::documents() / *skinPath);
    if (skinLoaded && image) return image;
    // An empty or missing default name gives no image rather than a lookup of "".
    if (!defaultName || defaultName->empty()) return nullptr;
    return ui::Image::named(*defaultName);
}

bool QZHandleSkinTool::isSkin() const {
    std::lock_guard lock(mutex_);
    return isSkin_;
}

Value QZHandleSkinTool::configDictionary() const {
    std::lock_guard lock(mutex_);
    return configDictionary_;
}

Value QZHandleSkinTool::defaultConfig() const {
    ensureDefaultConfig();
    std::lock_guard lock(mutex_);
    return *defaultConfig_;
}

std::optional<std::string> QZHandleSkinTool::skinVersion() const {
    std::lock_guard lock(mutex_);
    return skinVersion_;
}

// ---- loading

void QZHandleSkinTool::loadSkinConfig(const fs::path& configPath) {
    // An unreadable config still marks a skin as loaded, with an empty table, so every lookup
    // falls through to the defaults.
    Value table = Value::dict();
    std::optional<std::string> version;
    if (auto document = readDictionaryPlist(configPath)) {
        mergeGroups(*document, table, &version);
    } else {
        QZLOG("skin: config.xml is missing or no dictionary property list; the defaults answer");
    }
    std::lock_guard lock(mutex_);
    configDictionary_ = std::move(table);
    isSkin_ = true;
    // A config without "version" keeps the version of the skin loaded before.
    if (version) skinVersion_ = version;
}

void QZHandleSkinTool::readDocumentsSkinFile() {
    // Without the folder only isSkin_ is cleared, and configDictionary_ keeps its old contents.
    if (!foundation::files::isDirectory(skinFolderPath())) {
        std::lock_guard lock(mutex_);
        isSkin_ = false;
        return;
    }
    QZLOG("unzip is success");
    loadSkinConfig(skinFolderPath() / "config.xml");
}

bool QZHandleSkinTool::checkTheFileisComplete(const std::string& path) {
    std::string archive = path;
    for (auto at = archive.find("file://"); at != std::string::npos; at = archive.find("file://")) archive.erase(at, 7);

    const fs::path trial = checkFileTempPath();
    std::string error;
    bool complete = foundation::zip::unpackArchive(archive, trial, &error);
    if (!complete) QZLOGF("skin: the package does not unpack: %s", error.c_str());

    std::optional<Value> config;
    if (complete) {
        config = readDictionaryPlist(trial / "skin/config.xml");
        // Both the dictionary config and the image folder are required before the image entries
        // are checked.
        complete = config.has_value() && foundation::files::isDirectory(trial / "skin/image");
    }
    if (complete) {
        // Without an "imgSource" dictionary no image file is checked.
        if (const auto* sources = (*config)["imgSource"].asDict()) {
            for (const auto& [key, value] : *sources) {
                const auto* file = value.asString();
                // Non-text entries and paths without "image" are not checked at all.
                if (!file || file->find("image") == std::string::npos) continue;
                if (!staysInside(*file) || !foundation::files::exists(trial / *file)) {
                    QZLOGF("skin: image %s of the package is missing", key.c_str());
                    complete = false;
                    break;
                }
            }
        }
    }
    // Reached on every outcome, so the trial folder never survives the check.
    removeQuietly(trial);
    return complete;
}

bool QZHandleSkinTool::readDocumentsSkinFileWriteZip() {
    const fs::path documents = foundation::sandbox::documents();
    const fs::path staging = documents / kStagingFolder;
    const fs::path previous = documents / kPreviousFolder;
    const fs::path skin = skinFolderPath();

    std::string error;
    // The package is unpacked a second time, now into staging, so nothing half-written reaches
    // documents "skin".
    if (!foundation::zip::unpackArchive(checkFilePath(), staging, &error) ||
        !foundation::files::isDirectory(staging / kSkinFolder)) {
        QZLOGF("skin: the package could not be applied: %s", error.empty() ? "no skin folder" : error.c_str());
        removeQuietly(staging);
        return false;
    }

    // Swap the new skin folder in whole; put the old one back when that fails.
    removeQuietly(previous);
    std::error_code ec;
    const bool hadSkin = foundation::files::exists(skin);
    // A failed first rename sets ec, which skips the second rename.
    if (hadSkin) (void)foundation::files::renameFile(skin, previous, ec);
    if (!ec) (void)foundation::files::renameFile(staging / kSkinFolder, skin, ec);
    if (ec) {
        QZLOGF("skin: the new skin could not be put in place: %s", ec.message().c_str());
        std::error_code restore;
        // The old skin is moved back only when the first rename worked and the second did not,
        // leaving no skin folder.
        if (hadSkin && !foundation::files::exists(skin)) (void)foundation::files::renameFile(previous, skin, restore);
        removeQuietly(staging);
        // If even the restore failed, no skin folder exists, so lookups switch to the defaults.
        if (!foundation::files::isDirectory(skin)) {
            std::lock_guard lock(mutex_);
            isSkin_ = false;
        }
        return false;
    }
    // After a successful swap the old skin and any staging remnants are discarded.
    removeQuietly(previous);
    removeQuietly(staging);

    // The new table is in place under the lock before the notification, so observers read the new
    // values.
    loadSkinConfig(skin / "config.xml");
    foundation::NotificationCenter::defaultCenter().post(kSkinWriteFinishNotification);
    return true;
}

void QZHandleSkinTool::localFile() const {
    const fs::path documents = foundation::sandbox::documents();
    std::error_code ec;
    // The walk stops silently at the first directory error.
    for (auto it = fs::recursive_directory_iterator(documents, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        QZLOGF("----------FielName : %s", it->path().lexically_relative(documents).c_str());
        QZLOGF("-----------------FileFullPath : %s", it->path().c_str());
    }
}

// ---- the skin request

std::int64_t QZHandleSkinTool::storedTimestamp() {
    const auto stored = QZLocalPersistenceUtil::sharedInstance().SkinResourceTimestamp();
    // A stored timestamp is read as an integer, and without one the request sends 0.
    return stored ? Value(*stored).intValue() : 0;
}

void QZHandleSkinTool::requestSkinResource() {
    try {
        const std::int64_t timestamp = storedTimestamp();
        auto request = QZRequest::requestWithName("skinResource");
        if (!request) {
            QZLOG("exception:the request skinResource is unknown");
            return;
        }
        request->setHttpBody({{"timestamp", Value(static_cast<long long>(timestamp))}});
        // shared_from_this needs the tool to be owned by a shared_ptr; otherwise std::bad_weak_ptr
        // is thrown and caught below.
        request->setDelegate(shared_from_this(), &QZHandleSkinTool::finishDidRequest,
                             &QZHandleSkinTool::failDidRequest);
        request->start();
    } catch (const std::exception& exception) {
        QZLOGF("exception:%s", exception.what());
    }
}

void QZHandleSkinTool::finishDidRequest(QZRequest& request) {
    std::string error;
    auto model = QZModel::modelWithDictionary<QZModelSkinResource>(request.result(), &error);
    const auto reply = request.result().toJson().value_or("(unprintable)");
    // resTimestamp starts at 0, so a reply with no timestamp passes the check below. Only a
    // timestamp that does not convert empties it.
    std::optional<std::int64_t> code, resTimestamp = 0;
    if (model) {
        // A code that integerFromReal does not convert leaves code empty, and the check below then
        // rejects the reply.
        if (model->code) code = foundation::integerFromReal(*model->code);
        if (model->resTimestamp) resTimestamp = Value(*model->resTimestamp).checkedIntValue();
        if ((model->code && !code) || !resTimestamp) {
            error = "a code or timestamp that is no 64-bit integer";
            model.reset();
        }
    }
    if (!model) {
        QZLOGF("skin reply unusable (%s): %s", error.c_str(), reply.c_str());
        return;
    }
    // A reply without a code leaves code empty, which never equals 10.
    const bool offered = code == kSkinOfferedCode;
    // Kept even when nothing is downloaded.
    offeredTimestamp_ = model->resTimestamp;
    // A reply whose timestamp matches the stored one downloads nothing. For example, stored 1700
    // with offered 1700 only logs.
    if (offered && storedTimestamp() != *resTimestamp) {
        // Chunks are appended to checkFile, so a leftover file would be prepended to the new
        // package.
        if (foundation::files::exists(checkFilePath())) removeQuietly(checkFilePath());
        downloadResourceFile(*model);
    } else {
        QZLOGF("%s", reply.c_str());
    }
}

void QZHandleSkinTool::failDidRequest(QZRequest& request) {
    QZLOGF("%s", request.error() ? request.error()->description().c_str() : "(null)");
}

// ---- the download

void QZHandleSkinTool::downloadResourceFile(const QZModelSkinResource& reply) {
    // Clearing transfer_ makes the old transfer's callbacks, whose id no longer matches, do
    // nothing.
    if (transfer_) {  // a newer offer replaces a transfer still running
        transfer_->task.cancel();
        closeStream();
    }
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const std::string userId = orNull(store.clientUserId());
    const std::string companyCode = orNull(store.loginCompanyCode());
    const std::string fileId = orNull(reply.skinFid);
    const auto server = store.fileServerAddr();
    // A missing server address returns after any earlier transfer was already cancelled, so no
    // transfer runs.
    if (!server || server->empty()) {
        QZLOG("换肤失败: no file server address");
        return;
    }

    net::Request request = net::Request::get(QZDatabaseOperation::fileDownloadURL(*server, userId, companyCode, fileId));
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Range", "bytes=0-");
    request.setHeader("Authorization",
                      QZDatabaseOperation::hmac_sha1(companyCode, userId + "\n" + companyCode + "\n" + fileId));
    request.trust = QZProjectInfo::sharedInstance().trust();

    // Pre-increment makes the first id 1. Each callback carries its own id and compares it with
    // transfer_.
    const std::uint64_t id = ++nextTransfer_;
    // The weak capture keeps the HTTP client's callbacks from owning the tool.
    std::weak_ptr<QZHandleSkinTool> weak = weak_from_this();
    request.onResponse = [weak, id](const net::Response& head) {
        if (auto self = weak.lock()) self->didReceiveResponse(id, head);
    };
    request.onData = [weak, id](std::string_view chunk) {
        if (auto self = weak.lock()) self->didReceiveData(id, chunk);
    };
    Transfer transfer;
    transfer.id = id;
    transfer.timestamp = offeredTimestamp_;
    // transfer_ is in place before send so that any callback finds its id. Its timestamp is copied
    // now because a later reply may change offeredTimestamp_.
    transfer_ = std::move(transfer);
    auto task = net::HttpClient::shared().send(std::move(request), [weak, id](net::Response response) {
        if (auto self = weak.lock()) self->didCompleteWithError(id, response);
    });
    // By the time send returns, transfer_ may be cleared or replaced, so the task handle goes only
    // to the same transfer.
    if (transfer_ && transfer_->id == id) transfer_->task = task;
}

void QZHandleSkinTool::didReceiveResponse(std::uint64_t id, const net::Response& head) {
    if (!transfer_ || transfer_->id != id) return;
    // A non-2xx response marks the transfer refused, so its body is never written and completion
    // reports failure.
    if (!head.isSuccessStatus()) {
        transfer_->refused = true;
        return;
    }
    transfer_->streamOpen = true;
    const fs::path file = checkFilePath();
    // The total is the announced length plus any bytes already on disk. For example,
    // Content-Length 4096 with no file gives 4096.
    const std::int64_t contentLength = head.header("Content-Length") ? Value(*head.header("Content-Length")).intValue() : 0;
    const auto existing = foundation::files::fileSize(file);
    transfer_->totalLength = contentLength + static_cast<std::int64_t>(existing.value_or(0));

    // Other keys in totalLength.plist are kept, and only "checkFile" is replaced.
    Value lengths = readDictionaryPlist(totalLengthPath()).value_or(Value::dict());
    lengths.set(kCheckFile, Value(static_cast<long long>(transfer_->totalLength)));
    const auto bytes = lengths.toXmlPlist();
    if (!bytes || !foundation::files::writeFileAtomic(totalLengthPath(), *bytes))
        QZLOG("skin: totalLength.plist could not be written");
}

void QZHandleSkinTool::didReceiveData(std::uint64_t id, std::string_view chunk) {
    // Chunks are written only for the current transfer after a successful response and before any
    // refusal.
    if (!transfer_ || transfer_->id != id || transfer_->refused || !transfer_->streamOpen) return;
    const fs::path file = checkFilePath();
    const auto before = static_cast<std::int64_t>(foundation::files::fileSize(file).value_or(0));
    if (!foundation::files::appendFile(file, chunk)) {
        QZLOG("skin: the package could not be written");
        transfer_->refused = true;
        // Cancelling leads to a completion call that sees refused and reports failure.
        transfer_->task.cancel();
        return;
    }
    // Without a known length the progress is unknown: nothing is shown.
    if (transfer_->totalLength <= 0) return;
    // For example, 1024 bytes already written plus a 1024-byte chunk over a total of 4096 gives
    // 0.5.
    const double progress =
        static_cast<double>(before + static_cast<std::int64_t>(chunk.size())) / static_cast<double>(transfer_->totalLength);
    if (progress == 0) return;
    QZUserNotice::shared().showProgress(progress);
    // Once the file reaches or passes the total, the window hides two seconds later.
    if (progress >= 1) removeProgressWindowSoon();
}

void QZHandleSkinTool::removeProgressWindowSoon() {
    dispatch::mainloop::after(std::chrono::seconds(2), [] { QZUserNotice::shared().hideProgress(); });
}

void QZHandleSkinTool::closeStream() { transfer_.reset(); }

void QZHandleSkinTool::didCompleteWithError(std::uint64_t id, const net::Response& response) {
    if (!transfer_ || transfer_->id != id) return;  // replaced by a newer transfer
    // Copied first because closeStream empties transfer_.
    const Transfer transfer = *transfer_;
    closeStream();

    // Transport failure, refusal, a failed write and a non-2xx status all end the same way, with
    // nothing applied.
    if (!response.ok() || transfer.refused || !response.isSuccessStatus()) {
        QZUserNotice::shared().hideProgress();
        QZLOGF("换肤失败 (%s, status %ld)", net::errorName(response.error), response.status);
        return;
    }

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A package that fails the check is left in checkFile until the next offer removes it before
    // downloading.
    if (checkTheFileisComplete(checkFilePath().string())) {
        store.setSkinZipFileName(response.suggestedFilename());
        const bool applied = readDocumentsSkinFileWriteZip();
        // Removed after the apply attempt, whether or not it succeeded.
        removeQuietly(checkFilePath());
        // The timestamp marks the skin in use: stored only for a package that was applied.
        if (applied && transfer.timestamp) store.setSkinResourceTimestamp(*transfer.timestamp);
    } else {
        QZLOG("本地存在相同文件");
    }
    QZUserNotice::shared().hideProgress();
}

namespace qzcolor {

ui::Color skinColor(const std::string& key, double alpha) {
    const auto text = QZHandleSkinTool::sharedInstance().colorFromConfigFileWithKey(key);
    // Parsed with strtoull base 16, which accepts "0x". For example, "0xFF8800" gives 0xFF8800,
    // and "12345678" is masked down to 0x345678.
    const unsigned long long value = text ? std::strtoull(text->c_str(), nullptr, 16) : 0;
    return ui::Color::fromHex(static_cast<std::uint32_t>(value & 0xFFFFFF), alpha);
}

// The alpha defaults to 1, so the colour is opaque.
ui::Color navigationBarBackgroundColor() { return skinColor("navBarBackGroundColor"); }

}  // namespace qzcolor
