/*
 * Downloads the certificate package named by a lookup reply, unpacks it into a staging folder and
 * moves it to Documents "cert" only when its CA certificate's MD5 matches the lookup; the outcome
 * goes to the settings store and to a once-only completion. downloadResourceFile takes a new
 * download generation, and completeDownload checks it, so the reply of a replaced transfer only
 * removes its temporary file. checkTheFileisComplete unpacks, compares and calls finish. The
 * certificate-information request fills cdModel_, which later decides whether Documents
 * "server.crt" is kept.
 */
#include "utility/certificateDownload/QZCertificateDownload.h"

#include <chrono>
#include <system_error>

#include "model/reply/QZReplyModels.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/Uuid.h"
#include "platform/foundation/ZipArchive.h"
#include "platform/net/Request.h"
#include "platform/ui/Device.h"
#include "utility/encrypt/QZMd5Tool.h"
#include "utility/encrypt/XrEncrypt.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "utility/uuid/QZGlobalValue.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kCertFolder = "cert";
constexpr const char* kStagingFolder = ".cert.incoming";
constexpr const char* kCaCertificate = "cacertNet.cer";
constexpr const char* kServerCertificate = "server.crt";

// Writes a missing company code as "(null)" rather than leaving that field of the record empty.
std::string orNull(const std::optional<std::string>& text) { return text ? *text : std::string("(null)"); }

// Empty text and both null spellings count alike; authorizationEnc turns any of them into the user
// id "-1".
bool isNullMarker(const std::string& text) { return text.empty() || text == "(null)" || text == "<null>"; }

// A failed removal is only logged; callers go on as if the path were gone.
void removeQuietly(const fs::path& path) {
    if (!foundation::files::removeAll(path)) QZLOG("QZCertificateDownload: a file could not be removed");
}

}  // namespace

QZCertificateDownload& QZCertificateDownload::sharedInstance() {
    return foundation::SharedInstances::get<QZCertificateDownload>();
}

std::string QZCertificateDownload::serverURL() const {
    return serverURL_ ? *serverURL_ : QZProjectInfo::sharedInstance().serverURL();
}

void QZCertificateDownload::downloadResourceFile(std::shared_ptr<QZModelURLCloud> lookup, Completion completed) {
    // Must run before the next line overwrites the completion: a still-pending earlier download is
    // answered NO here.
    finish(false);  // an earlier download of this instance is replaced: it answers NO now
    blockCertificate_ = dispatch::OnceCompletion<bool>("certificate package download", std::move(completed), false);
    URLCloudModel_ = std::move(lookup);
    // The new generation token makes every reply of an earlier transfer fail isCurrent in
    // completeDownload.
    const auto download = downloads_.next();
    task_.cancel();

    const std::string base = serverURL();
    const std::string path = URLCloudModel_ && URLCloudModel_->certificatePath ? *URLCloudModel_->certificatePath : "";
    // With no base address or no package path nothing is sent; the NO is posted to the main loop
    // rather than given at once, and is skipped if another download has started since (which
    // already answered this one NO) or the instance is gone.
    if (base.empty() || path.empty()) {
        QZLOG("QZCertificateDownload: no address for the certificate package");
        dispatch::mainloop::post([weak = weak_from_this(), download] {
            auto self = weak.lock();
            if (self && self->downloads_.isCurrent(download)) self->finish(false);
        });
        return;
    }

    net::Request request = net::Request::get(base + path);
    request.timeout = std::chrono::seconds(60);
    request.setHeader("Authorization", authorizationEnc());
    // The RYN header gives the device class: "2|0|0" on an iPad-idiom device, "1|0|0" otherwise,
    // encrypted like the Authorization record.
    const bool tablet = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
    request.setHeader("RYN", XrEncrypt::doEncryptStr(tablet ? "2|0|0" : "1|0|0"));
    auto& info = QZProjectInfo::sharedInstance();
    // The URL-cloud flag is set only while trust() is read, so just this request takes the
    // directory-service trust and later requests get the default again.
    info.setIsURLCloud(true);  // the directory service: pin the shipped certificate, if pinning
    request.trust = info.trust();
    info.setIsURLCloud(false);

    // A fresh file per download: nothing of an earlier package is read again.
    const fs::path archive = foundation::sandbox::caches() / ("checkFile." + foundation::makeUuidString());
    task_ = net::HttpClient::shared().download(
        std::move(request), archive,
        [weak = weak_from_this(), download, archive](net::Response response) {
            auto self = weak.lock();
            if (!self) {
                (void)foundation::files::removeAll(archive);
                return;
            }
            self->completeDownload(download, archive, response);
        });
}

void QZCertificateDownload::completeDownload(dispatch::Generation::Token download, const fs::path& archive,
                                             const net::Response& response) {
    // A replaced transfer's reply only deletes its file; its completion was already answered NO by
    // the call that replaced it.
    if (!downloads_.isCurrent(download)) {
        QZLOG("QZCertificateDownload: the reply of a replaced download is dropped");
        removeQuietly(archive);
        return;
    }
    if (!response.ok()) {
        QZLOGF("QZCertificateDownload: download failed: %s, status %ld", net::errorName(response.error),
               response.status);
        removeQuietly(archive);
        finish(false);
        return;
    }
    // The answer of checkTheFileisComplete is always true and is ignored, since it has already
    // called finish; the archive is removed after unpacking whatever the outcome.
    checkTheFileisComplete(archive.string());
    removeQuietly(archive);
}

bool QZCertificateDownload::checkTheFileisComplete(const std::string& path) {
    std::string archive = path;
    for (auto at = archive.find("file://"); at != std::string::npos; at = archive.find("file://"))
        archive.erase(at, 7);

    const fs::path documents = foundation::sandbox::documents();
    const fs::path staging = documents / kStagingFolder;
    const fs::path cert = documents / kCertFolder;
    std::string error;
    // Unpacking into the staging folder keeps a bad package away from "cert"; a partly filled
    // staging folder is removed.
    if (!foundation::zip::unpackArchive(archive, staging, &error)) {
        QZLOGF("QZCertificateDownload: the package does not unpack: %s", error.c_str());
        removeQuietly(staging);
        finish(false);
        return true;
    }

    // A missing certificate file gives nullopt, so a package without cacertNet.cer counts as a
    // mismatch, as does a lookup without cacertNetCer.
    const auto actual = md5WithFilePath(staging / kCaCertificate);
    const auto* expected = URLCloudModel_ && URLCloudModel_->cacertNetCer ? &*URLCloudModel_->cacertNetCer : nullptr;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    if (actual && expected && *actual == *expected) {
        std::error_code ec;
        // The old "cert" folder is removed before the rename, so a failed rename leaves no
        // certificate folder at all and the flag is set false.
        removeQuietly(cert);
        (void)foundation::files::renameFile(staging, cert, ec);
        if (ec) {
            QZLOGF("QZCertificateDownload: the package could not be put in place: %s", ec.message().c_str());
            removeQuietly(staging);
            store.setIsCertCorrect(false);
            finish(false);
            return true;
        }
        store.setIsCertCorrect(true);
        finish(true);
    } else {
        QZLOG("QZCertificateDownload: the CA certificate does not match the lookup");
        removeQuietly(staging);
        // On a mismatch the previously installed CA certificate is deleted as well, and the flag
        // is cleared.
        removeQuietly(cert / kCaCertificate);
        store.setIsCertCorrect(false);
        finish(false);
    }

    // Reached after a YES or a mismatch NO: Documents "server.crt" is deleted unless its MD5
    // equals cdModel_'s serverMd5, so with no certificate information yet it is always deleted.
    const fs::path serverCertificate = documents / kServerCertificate;
    const auto serverMd5 = md5WithFilePath(serverCertificate);
    if (!serverMd5 || !cdModel_ || !cdModel_->serverMd5 || *serverMd5 != *cdModel_->serverMd5)
        removeQuietly(serverCertificate);
    return true;
}

// finish may be called more than once for one download; the OnceCompletion passes only the first
// answer on.
void QZCertificateDownload::finish(bool verified) { blockCertificate_(verified); }

std::optional<std::string> QZCertificateDownload::md5WithFilePath(const fs::path& path) {
    return QZMd5Tool::md5WithFilePath(path);
}

std::string QZCertificateDownload::authorizationEnc() const {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    std::string userId = store.clientUserId().value_or(std::string());
    if (isNullMarker(userId)) userId = "-1";
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(dispatch::Clock::current().wallNow().time_since_epoch())
            .count();
    const std::string token = store.sessionToken();
    // Without a session the token is empty, as in the server requests' record.
    const std::string record = userId + "|iOS|" + QZGlobalValue::uuid() + "|" + token + "|" +
                               std::to_string(static_cast<long long>(seconds)) + "|" + QZGlobalValue::appVersion() +
                               "|" + orNull(store.loginCompanyCode());
    return XrEncrypt::doEncryptStr(record);
}

void QZCertificateDownload::requestGetCertificate() {
    auto request = QZRequest::requestWithName("getCertificateRequest");
    if (!request) {
        QZLOG("getCertificateRequest: no such request");
        return;
    }
    request->setIsPush(true);
    // shared_from_this requires that the instance is already owned by a std::shared_ptr.
    request->setDelegate(shared_from_this(), &QZCertificateDownload::requestSucceedGetCertificate,
                         &QZCertificateDownload::requestFailGetCertificate);
    request->start();
}

void QZCertificateDownload::requestSucceedGetCertificate(QZRequest& request) {
    // The reply carries a password: log its shape, not its values.
    QZLOGF("getCertificate reply with %zu members", request.result().count());
    std::string error;
    // A reply that does not parse leaves cdModel_ empty, which later makes the server-certificate
    // check delete server.crt.
    cdModel_ = QZModel::modelWithDictionary<QZCertificateDownloadModel>(request.result(), &error);
    if (!cdModel_) QZLOGF("getCertificate: unreadable reply: %s", error.c_str());
}

void QZCertificateDownload::requestFailGetCertificate(QZRequest& request) {
    QZLOGF("getCertificate failed: %s", request.error() ? request.error()->description().c_str() : "(null)");
}

void QZCertificateDownload::localFile() const {
    std::error_code ec;
    // Any iteration error ends the walk silently; an unreadable Documents folder logs nothing.
    for (auto it = fs::recursive_directory_iterator(foundation::sandbox::documents(), ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        QZLOGF("----------FielName : %s", it->path().filename().string().c_str());
        QZLOGF("-----------------FileFullPath : %s", it->path().string().c_str());
    }
}
