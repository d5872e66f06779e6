#pragma once

// Fetches the company's CA certificate package (a zip archive) from the
// directory service, unpacks it into Documents "cert" and checks
// "cert/cacertNet.cer" against the MD5 of the company-code lookup reply. The
// answer is kept as the settings store's isCertCorrect; while it is set, the
// request layer pins the unpacked certificate.
//
// The package is downloaded into a fresh temporary file (removed afterwards),
// so nothing of an earlier download is ever read again; only a 2xx reply is
// unpacked. Unpacking refuses unsafe entries and goes to a staging folder
// first: "cert" is replaced only by a package whose certificate matches.
//
// Completion: runs exactly once per download, on the main thread: YES when
// the certificate matched; NO on every failure (no address, transport error,
// an HTTP status outside 2xx, an archive that does not unpack, a certificate
// that does not match), and NO when the download is replaced by another or
// its instance goes away first (a dispatch::OnceCompletion: the last case
// also logs a "lost completion" line).
//
// Owned through std::shared_ptr (std::make_shared, or sharedInstance()); one
// download at a time per instance: a second call answers the first NO at
// once and replaces its lookup reply; the first transfer's reply is then
// dropped (logged).

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Generation.h"
#include "platform/dispatch/OnceCompletion.h"
#include "platform/net/HttpClient.h"

class QZRequest;
class QZModelURLCloud;
class QZCertificateDownloadModel;

class QZCertificateDownload : public std::enable_shared_from_this<QZCertificateDownload> {
public:
    using Completion = std::function<void(bool verified)>;

    static QZCertificateDownload& sharedInstance();

    // Starts one download of the lookup reply's `certificatePath` and checks it
    // against its `cacertNetCer` (see above). Main thread.
    void downloadResourceFile(std::shared_ptr<QZModelURLCloud> lookup, Completion completed);

    // MD5 of the file's bytes, 32 lower-case hex digits, read 256 bytes at a
    // time; nullopt when the file cannot be opened.
    static std::optional<std::string> md5WithFilePath(const std::filesystem::path& path);

    // Unpacks the archive at `path` ("file://" removed) and checks the
    // certificate; calls the completion. Answers YES in every case.
    bool checkTheFileisComplete(const std::string& path);

    // The encrypted Authorization record:
    // "userId|iOS|deviceId|token|seconds|appVersion|companyCode", the user id
    // "-1" when missing or empty.
    std::string authorizationEnc() const;

    // Asks for the certificate information (push credential); its reply
    // replaces cdModel. Logs only, whatever happens.
    void requestGetCertificate();
    // Logs the name and path of every file below Documents.
    void localFile() const;

    const std::shared_ptr<QZCertificateDownloadModel>& cdModel() const { return cdModel_; }
    void setCdModel(std::shared_ptr<QZCertificateDownloadModel> model) { cdModel_ = std::move(model); }
    const std::shared_ptr<QZModelURLCloud>& URLCloudModel() const { return URLCloudModel_; }

    // The directory service's base address; by default QZProjectInfo's
    // serverURL() (tests point it at a loopback server).
    std::string serverURL() const;
    void setServerURL(std::optional<std::string> url) { serverURL_ = std::move(url); }

    // Certificate-information callbacks.
    void requestSucceedGetCertificate(QZRequest& request);
    void requestFailGetCertificate(QZRequest& request);

private:
    void finish(bool verified);
    void completeDownload(dispatch::Generation::Token download, const std::filesystem::path& archive,
                          const net::Response& response);

    std::shared_ptr<QZCertificateDownloadModel> cdModel_;
    std::shared_ptr<QZModelURLCloud> URLCloudModel_;
    dispatch::OnceCompletion<bool> blockCertificate_;
    std::optional<std::string> serverURL_;
    net::Task task_;
    dispatch::Generation downloads_;  // the download a reply belongs to
};
