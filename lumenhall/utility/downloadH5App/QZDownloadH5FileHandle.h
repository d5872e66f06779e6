#pragma once

// Downloads an H5 application's package from the company's file server and
// hands it to the H5 host, which unpacks and installs it. One package at a
// time; the caller hears the outcome through its completion.
//
// The request: GET "<fileServerAddr>?userId=..&companyCode=..&fId=<appFid>"
// (values percent-encoded), "Range: bytes=0-", "Authorization" the Base64
// HMAC-SHA1 under the company code of "<userId>\n<companyCode>\n<appFid>",
// 60-second timeout, the device's trust. The "Authorization" value is never
// logged.
//
// The package goes to caches "qrvH5AppZLA", which every download starts
// empty. A reply with a status outside 2xx, a transfer error, a write error
// or a package the H5 host refuses is a failure: the file is closed and
// removed. On a 2xx reply the announced "Content-Length" (0 when missing) is
// written under "qrvH5AppZLA" into documents "totalLength.plist" (shared with
// the skin tool, written whole).
//
// One shared instance (sharedInstance()). Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/foundation/WritableFile.h"
#include "platform/net/HttpClient.h"

class QZModelAppCommonInfo;

class QZDownloadH5FileHandle : public std::enable_shared_from_this<QZDownloadH5FileHandle> {
public:
    // (information of the installed package, YES) after a successful
    // unpacking; (nothing, NO) after any failure.
    using Completion = std::function<void(const foundation::Value& information, bool success)>;

    static std::shared_ptr<QZDownloadH5FileHandle> sharedInstance();

    // The application being downloaded; null when idle.
    std::shared_ptr<QZModelAppCommonInfo> appModel() const { return appModel_; }
    // YES while a download is under way.
    bool isDownLoad() const { return isDownLoad_; }
    // YES while the package of the application `pkgName` is being downloaded.
    bool isDownloading(const std::string& pkgName) const;
    // The "Content-Length" of the current (or last) reply.
    std::int64_t totalLength() const { return totalLength_; }

    // Starts downloading the application's package (its `appFid`). The
    // completion runs once, on the main thread. While a download runs, the
    // call is answered (nothing, NO) at once and the running one goes on.
    void downloadResourceFile(const std::shared_ptr<QZModelAppCommonInfo>& app, Completion completed);

    // Unpacks the package file through the H5 host: its information answer,
    // nothing when the file is missing or the package refused. The argument
    // is not used; the fixed package path is.
    foundation::Value checkTheFileisComplete(const std::string& path);

    // caches "qrvH5AppZLA"
    static std::filesystem::path packagePath();

    // The transfer's steps (the session callbacks), for the transfer `id`.
    void didReceiveResponse(std::uint64_t id, const net::Response& head);
    void didReceiveData(std::uint64_t id, std::string_view chunk);
    void didCompleteWithError(std::uint64_t id, const net::Response& response);

private:
    void openStream();
    void closeStream();
    // Closes the stream, removes the package file, answers (nothing, NO) and goes idle.
    void fail(const char* why);
    void finish(const foundation::Value& information, bool success);

    std::shared_ptr<QZModelAppCommonInfo> appModel_;
    Completion downLoadBlock_;
    bool isDownLoad_ = false;
    std::int64_t totalLength_ = 0;
    std::uint64_t transferId_ = 0;
    bool refused_ = false;  // a status outside 2xx or a write error: the body is not the package
    std::optional<foundation::files::WritableFile> stream_;  // the package file while a reply streams
    net::Task task_;
};
