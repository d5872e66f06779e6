#include "utility/network/QZStatisticRequest.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/ZipArchive.h"
#include "utility/date/NSStringDateFormat.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/rsa/CRSA.h"
#include "utility/settings/QZKeySettings.h"
#include "veskit/QZAppUtil.h"
#include "veskit/QZSandboxSDK.h"

namespace files = foundation::files;
using foundation::Value;

namespace {

constexpr const char* kPendingRowsPrefix = "tavrixAppInfoTimeDic";
constexpr const char* kDocumentName = "tavrixAppInfo";
constexpr const char* kArchiveName = "tavrixAppInfo.zip";
// The statistics public key is the build's RSA public key (CRSA's).
constexpr const char* kStatisticsPublicKey = "RSAPublicKey";

// One monitor record as a statistic row: id, package, name, type, start and
// end time, then the version name twice. A record without a version name
// (six values or fewer) gives no row. The record's values are moved.
std::optional<Value> statisticRow(Value::Array&& record) {
    if (record.size() <= 6) return std::nullopt;
    record.resize(7);
    Value versionName = record[6];
    record.push_back(std::move(versionName));
    return Value(std::move(record));
}

// The monitor records of the framework's answer, {"content": {"column": [...]}}.
Value::Array* monitorRecords(Value& answer) {
    auto* top = answer.asDict();
    auto content = top ? top->find("content") : Value::Dictionary::iterator();
    auto* inner = top && content != top->end() ? content->second.asDict() : nullptr;
    auto column = inner ? inner->find("column") : Value::Dictionary::iterator();
    return inner && column != inner->end() ? column->second.asArray() : nullptr;
}

// The upload document {"content": {"column": rows}} exactly as
// Value::toJsonPretty() writes it, UTF-8, encrypted block by block (modulus
// size less 11 bytes in, one modulus-size block out), blocks concatenated.
// The text is made a row at a time and encrypted as it grows, so neither the
// whole document as values nor its whole text is ever held.
std::optional<std::string> encryptedDocument(const Value::Array& rows) {
    auto key = CRSA::shareInstance().openssl_publicKeyFromBase64(QZKeySettings::text(kStatisticsPublicKey));
    if (!key || key->modulusSize() <= 11) return std::nullopt;
    const std::size_t block = key->modulusSize() - 11;
    std::string out, plain;
    bool failed = false;
    auto encrypt = [&](std::string_view piece) {
        auto cipher = key->publicEncrypt(foundation::Data(piece.begin(), piece.end()));
        if (!cipher) failed = true;
        else out.append(cipher->begin(), cipher->end());
    };
    auto emit = [&](std::string_view text) {
        plain.append(text);
        if (plain.size() < block) return;
        std::size_t at = 0;
        for (; !failed && plain.size() - at >= block; at += block) encrypt(std::string_view(plain).substr(at, block));
        plain.erase(0, at);
    };

    // Pretty JSON indents two spaces a level; a row sits three levels deep.
    constexpr std::string_view kRowIndent = "      ";
    emit("{\n  \"content\": {\n    \"column\": [");
    for (std::size_t i = 0; i < rows.size() && !failed; ++i) {
        auto json = rows[i].toJsonPretty();
        if (!json) return std::nullopt;
        emit(i == 0 ? "\n" : ",\n");
        emit(kRowIndent);
        // A JSON text has no raw line breaks inside strings: every one starts a line.
        std::size_t from = 0;
        for (std::size_t nl = json->find('\n'); nl != std::string::npos; nl = json->find('\n', from)) {
            emit(std::string_view(*json).substr(from, nl + 1 - from));
            emit(kRowIndent);
            from = nl + 1;
        }
        emit(std::string_view(*json).substr(from));
    }
    emit(rows.empty() ? "]\n  }\n}" : "\n    ]\n  }\n}");
    if (!failed && !plain.empty()) encrypt(plain);
    if (failed) return std::nullopt;
    return out;
}

// Writes the pending rows; `digest`, when given, gets the MD5 of the bytes
// written. The rows are lent to a value for the writing (not copied) and given back.
bool writeRows(const std::filesystem::path& path, Value::Array& rows, std::string* digest = nullptr) {
    Value lent(std::move(rows));
    auto plist = lent.toXmlPlist();
    rows = std::move(*lent.asArray());
    if (!plist || !files::writeFileAtomic(path, *plist)) return false;
    if (digest) *digest = QZMd5Tool::getMD5WithData(*plist);
    return true;
}

// Moves an unreadable pending-rows file aside, keeping its bytes.
void moveAside(const std::filesystem::path& path) {
    auto target = path;
    target += ".corrupt";
    for (int n = 1; files::exists(target); ++n) {
        target = path;
        target += ".corrupt-" + std::to_string(n);
    }
    std::error_code ec;
    std::filesystem::rename(path, target, ec);
    if (ec) QZLOGF("cannot move the unreadable pending rows aside: %s", ec.message().c_str());
}

// `rows` less one occurrence of each of `sent`. The file holds the sent rows
// in the order they were sent, so the search goes on from the last match.
Value::Array withoutRows(Value::Array rows, const Value::Array& sent) {
    std::vector<bool> removed(rows.size(), false);
    std::size_t cursor = 0;
    auto find = [&](const Value& row, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            if (!removed[i] && rows[i] == row) return i;
        return to;
    };
    for (const auto& row : sent) {
        std::size_t at = find(row, cursor, rows.size());
        if (at == rows.size()) {
            at = find(row, 0, cursor);
            if (at == cursor) continue;
        }
        removed[at] = true;
        if (at >= cursor) cursor = at + 1;
    }
    Value::Array left;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!removed[i]) left.push_back(std::move(rows[i]));
    return left;
}

std::string textOf(const Value& value) { return value.isNil() ? std::string("(null)") : value.stringValue(); }

}  // namespace

QZStatisticRequest::QZStatisticRequest() : queue_(dispatch::Queue::serial("com.tavrix.statistic.upload")) {}

std::optional<std::filesystem::path> QZStatisticRequest::pendingRowsPath() {
    auto userId = QZLocalPersistenceUtil::sharedInstance().clientUserId();
    if (!userId || userId->empty()) return std::nullopt;
    const std::string name = kPendingRowsPrefix + *userId;
    if (!files::isSinglePathComponent(name)) return std::nullopt;
    return foundation::sandbox::documents() / name;
}

std::filesystem::path QZStatisticRequest::documentPath() { return foundation::sandbox::documents() / kDocumentName; }
std::filesystem::path QZStatisticRequest::archivePath() { return foundation::sandbox::documents() / kArchiveName; }

bool QZStatisticRequest::isUploading() const {
    std::lock_guard lock(mutex_);
    return running_;
}

bool QZStatisticRequest::isCurrent(std::uint64_t id) const {
    std::lock_guard lock(mutex_);
    return current_ && current_->id == id;
}

std::shared_ptr<QZStatisticRequest::Upload> QZStatisticRequest::currentUpload() const {
    std::lock_guard lock(mutex_);
    return current_;
}

void QZStatisticRequest::requestUploadStatisticFile(const std::vector<Value>& identifiers) {
    std::vector<std::string> names;
    for (const auto& identifier : identifiers)
        if (const auto* text = identifier.asString()) names.push_back(*text);
    auto self = weak_from_this().lock();
    if (!self) {
        QZLOG("requestUploadStatisticFile: the statistics object must be owned by a shared pointer");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (running_) {
            // Run after the current upload, merged with other waiting calls.
            for (auto& name : names)
                if (std::find(waiting_.begin(), waiting_.end(), name) == waiting_.end()) waiting_.push_back(name);
            hasWaiting_ = true;
            QZLOG("an upload of usage statistics is under way; this one follows it");
            return;
        }
        running_ = true;
    }
    queue_->async([self, names = std::move(names)]() mutable { self->runUpload(std::move(names)); });
}

std::optional<Value::Array> QZStatisticRequest::appInfoToUpload(const std::vector<Value>& identifiers) {
    auto path = pendingRowsPath();
    if (!path) {
        QZLOG("appInfoToUpload: no signed-in user; no rows");
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const auto& identifier : identifiers)
        if (const auto* text = identifier.asString()) names.push_back(*text);
    return collectRows(*path, names, nullptr);
}

std::optional<Value::Array> QZStatisticRequest::collectRows(const std::filesystem::path& pendingPath,
                                                            const std::vector<std::string>& identifiers,
                                                            std::string* digest) {
    Value::Array list;
    if (digest) digest->clear();
    if (files::exists(pendingPath)) {
        auto bytes = files::readFile(pendingPath);
        if (!bytes) {
            QZLOG("the pending usage rows cannot be read; nothing collected");
            return std::nullopt;
        }
        if (!bytes->empty()) {
            auto stored = Value::fromPlist(*bytes);
            if (!stored || !stored->isArray()) {
                QZLOGF("the pending usage rows (%zu bytes) are no list; kept aside, nothing collected", bytes->size());
                moveAside(pendingPath);
                return std::nullopt;
            }
            list = std::move(*stored->asArray());
            if (digest) *digest = QZMd5Tool::getMD5WithData(*bytes);
        }
    }
    const std::size_t pendingCount = list.size();

    for (const auto& identifier : identifiers) {
        Value answer = veskit::QZAppUtil::appMonitorTimeAnalyses(identifier);
        auto* records = monitorRecords(answer);
        QZLOGF("bundleId = %s ___ dicdic == %zu records", identifier.c_str(), records ? records->size() : 0);
        if (!records) continue;
        for (auto& record : *records) {
            auto* values = record.asArray();
            if (!values) {
                QZLOGF("a monitor record of %s is no list; skipped", identifier.c_str());
            } else if (auto row = statisticRow(std::move(*values))) {
                list.push_back(std::move(*row));
            } else {
                QZLOGF("a monitor record of %s has no version name; not uploaded", identifier.c_str());
            }
        }
    }

    if (list.size() > pendingCount) {
        if (digest) digest->clear();  // known again only when the rows are written
        if (!writeRows(pendingPath, list, digest)) {
            QZLOG("cannot write the pending usage rows; trying again in one second");
            dispatch::mainloop::after(std::chrono::seconds(1), [pendingPath, list]() mutable {
                if (!writeRows(pendingPath, list)) QZLOG("cannot write the pending usage rows");
            });
        }
    }
    return list;
}

void QZStatisticRequest::runUpload(std::vector<std::string> identifiers) {
    std::uint64_t id;
    {
        std::lock_guard lock(mutex_);
        id = ++nextId_;
    }
    if (!veskit::QZSandboxSDK::isNeedForegroundMonitor()) {
        const bool switched = veskit::QZSandboxSDK::setForegroundMonitor(true);
        QZLOGF("QZSandboxSDK setForegroundMonitor = %s", switched ? "YES" : "NO");
    }

    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto pendingPath = pendingRowsPath();
    auto companyCode = store.loginCompanyCode();
    if (!pendingPath || !companyCode || companyCode->empty()) {
        // Without a user there is no pending-rows file, without a company code no signing key.
        QZLOG("usage statistics need a signed-in user and a company code; nothing collected");
        reportToSandBoxForFailAtFlag();
        finishUpload(0);
        return;
    }
    std::string digest;
    auto rows = collectRows(*pendingPath, identifiers, &digest);
    if (!rows) {
        reportToSandBoxForFailAtFlag();
        finishUpload(0);
        return;
    }
    if (rows->empty()) {
        QZLOG("暂时没有应用使用数据需要上报");
        finishUpload(0);
        return;
    }

    auto upload = std::make_shared<Upload>();
    upload->id = id;
    upload->pendingPath = *pendingPath;
    upload->rows = std::move(*rows);
    upload->pendingDigest = std::move(digest);
    {
        std::lock_guard lock(mutex_);
        current_ = upload;
    }
    dispatch::mainloop::after(kUploadTimeout, [weak = weak_from_this(), id] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(id)) return;
        QZLOG("the usage-statistics upload got no answer; given up, rows kept");
        self->reportToSandBoxForFailAtFlag();
        self->finishUpload(id);
    });
    if (!sendRows(upload)) {
        reportToSandBoxForFailAtFlag();
        finishUpload(id);
    }
}

bool QZStatisticRequest::sendRows(const std::shared_ptr<Upload>& upload) {
    // The document, encrypted.
    (void)files::removeAll(documentPath());
    auto cipher = encryptedDocument(upload->rows);
    if (!cipher) {
        QZLOG("the usage document cannot be encrypted; not sent");
        return false;
    }
    if (!files::writeFileAtomic(documentPath(), *cipher)) {
        QZLOG("cannot write the encrypted usage document; not sent");
        return false;
    }
    // The zip.
    (void)files::removeAll(archivePath());
    std::string error;
    if (!foundation::zip::writeArchive(archivePath(), {{kDocumentName, std::move(*cipher)}}, &error) ||
        !files::exists(archivePath())) {
        QZLOGF("cannot make the usage archive: %s", error.c_str());
        return false;
    }
    // The upload.
    auto md5 = QZMd5Tool::md5WithFilePath(archivePath());
    auto size = files::fileSize(archivePath());
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    auto request = QZRequest::requestWithName("requestStatistic");
    if (!md5 || !size || !request) return false;

    const auto now = std::chrono::duration<double>(dispatch::Clock::current().wallNow().time_since_epoch()).count();
    const std::string fileName =
        "appStatistic_" + NSStringDateFormat::dateToString(foundation::Date{now}, "yyyyMMddHHmmss") + ".zip";
    request->setParameters({{"md5", Value(*md5)},
                            {"offset", Value(0)},
                            {"totalSize", Value(static_cast<std::int64_t>(*size))},
                            {"userId", Value(store.clientUserId().value_or(std::string()))},
                            {"companyCode", Value(store.loginCompanyCode().value_or(std::string()))}});
    request->setHttpBody({{"file", Value::dict({{"fileName", Value(fileName)},
                                                {"mimeType", Value("multipart/form-data")},
                                                {"dataType", Value("appStatic")},
                                                {"data", Value(archivePath().string())}})}});
    std::weak_ptr<QZStatisticRequest> weak = weak_from_this();
    const std::uint64_t id = upload->id;
    request->setDelegate(std::weak_ptr<void>(weak));
    request->setDidFinishSelector([weak, id](QZRequest& r) {
        if (auto self = weak.lock(); self && self->isCurrent(id)) self->requestSaveSucceed(r);
    });
    request->setDidFailSelector([weak, id](QZRequest& r) {
        if (auto self = weak.lock(); self && self->isCurrent(id)) self->requestSaveFail(r);
    });
    request->start();
    return true;
}

void QZStatisticRequest::requestSaveSucceed(QZRequest& request) {
    auto upload = currentUpload();
    if (!upload) return;
    const Value& result = request.result();
    QZLOGF("%s %s %s", "file upload", result.toJson().value_or("?").c_str(), "md5 offset totalSize userId companyCode");
    if (!result.isDictionary()) {
        QZLOG("上报首页文件数据返回数据格式有误");
        reportToSandBoxForFailAtFlag();
        finishUpload(upload->id);
        return;
    }
    auto code = request.resultCode();
    if (!code) {
        QZLOG("the file upload was answered without a code; rows kept");
        reportToSandBoxForFailAtFlag();
        finishUpload(upload->id);
        return;
    }
    if (*code != 0) {
        QZLOGF("the file upload was refused with code %lld; rows kept", static_cast<long long>(*code));
        finishUpload(upload->id);
        return;
    }
    const Value& fid = result["fId"];
    const Value& fullPath = result["fullPath"];
    if (fid.isNil() || fid.isNull() || fullPath.isNil() || fullPath.isNull()) {
        QZLOG("上报首页文件数据返回数据格式有误: no fId or fullPath; rows kept");
        reportToSandBoxForFailAtFlag();
        finishUpload(upload->id);
        return;
    }
    requestReportUploadResultFid(textOf(fid), textOf(fullPath));
}

void QZStatisticRequest::requestSaveFail(QZRequest& request) {
    auto upload = currentUpload();
    if (!upload) return;
    QZLOGF("%s, %s", "file upload", request.error() ? request.error()->description().c_str() : "(null)");
    QZLOG("上报首页文件信息失败");
    reportToSandBoxForFailAtFlag();
    finishUpload(upload->id);
}

void QZStatisticRequest::requestReportUploadResultFid(const std::string& fid, const std::string& fullPath) {
    auto upload = currentUpload();
    if (!upload) return;
    auto request = QZRequest::requestWithName("requestStatisticClient");
    if (!request) {
        reportToSandBoxForFailAtFlag();
        finishUpload(upload->id);
        return;
    }
    request->setParameters({{"fileId", Value(fid)}, {"filePath", Value(fullPath)}});
    std::weak_ptr<QZStatisticRequest> weak = weak_from_this();
    const std::uint64_t id = upload->id;
    request->setDelegate(std::weak_ptr<void>(weak));
    request->setDidFinishSelector([weak, id](QZRequest& r) {
        if (auto self = weak.lock(); self && self->isCurrent(id)) self->requestReportSucceed(r);
    });
    request->setDidFailSelector([weak, id](QZRequest& r) {
        if (auto self = weak.lock(); self && self->isCurrent(id)) self->requestReportFail(r);
    });
    request->start();
}

void QZStatisticRequest::requestReportSucceed(QZRequest& request) {
    auto upload = currentUpload();
    if (!upload) return;
    const Value& result = request.result();
    QZLOGF("%s %s %s", "report", result.toJson().value_or("?").c_str(), "fileId filePath");
    if (!result.isDictionary()) {
        QZLOG("上报首页文件信息数据格式有误");
        reportToSandBoxForFailAtFlag();
        finishUpload(upload->id);
        return;
    }
    auto code = request.resultCode();
    if (!code || *code != 0) {
        QZLOGF("the report was answered with %s; rows kept", code ? std::to_string(*code).c_str() : "no code");
        finishUpload(upload->id);
        return;
    }
    QZLOG("上报成功");
    // Exactly the rows of this upload leave the pending-rows file.
    queue_->async([self = shared_from_this(), upload] {
        auto bytes = files::readFile(upload->pendingPath);
        if (bytes && !upload->pendingDigest.empty() && QZMd5Tool::getMD5WithData(*bytes) == upload->pendingDigest) {
            // The file is as this upload left it: it holds this upload's rows and no others.
            if (!files::removeAll(upload->pendingPath)) QZLOG("cannot remove the pending usage rows");
            self->finishUpload(upload->id);
            return;
        }
        auto stored = bytes && !bytes->empty() ? Value::fromPlist(*bytes) : std::nullopt;
        Value::Array left = stored && stored->isArray() ? std::move(*stored->asArray()) : Value::Array();
        left = withoutRows(std::move(left), upload->rows);
        if (left.empty()) {
            if (!files::removeAll(upload->pendingPath)) QZLOG("cannot remove the pending usage rows");
        } else if (!writeRows(upload->pendingPath, left)) {
            QZLOG("cannot write the pending usage rows");
        }
        self->finishUpload(upload->id);
    });
}

void QZStatisticRequest::requestReportFail(QZRequest& request) {
    auto upload = currentUpload();
    if (!upload) return;
    QZLOGF("%s, %s", "report", request.error() ? request.error()->description().c_str() : "(null)");
    QZLOG("上报首页信息失败");
    reportToSandBoxForFailAtFlag();
    finishUpload(upload->id);
}

void QZStatisticRequest::reportToSandBoxForFailAtFlag() {}

void QZStatisticRequest::finishUpload(std::uint64_t id) {
    std::vector<std::string> next;
    {
        std::lock_guard lock(mutex_);
        if (id != 0) {
            if (!current_ || current_->id != id) return;  // already ended
            current_.reset();
        }
        if (!hasWaiting_) {
            running_ = false;
            return;
        }
        next = std::exchange(waiting_, {});
        hasWaiting_ = false;
    }
    queue_->async([self = shared_from_this(), next = std::move(next)]() mutable { self->runUpload(std::move(next)); });
}
