#pragma once

// QZHandleSkinTool: the company's skin. Screens ask it for colours, font
// sizes, titles and images by key; a key the loaded skin does not define is
// answered from the defaults of the bundle's "skinConfig" resource.
//
// The tool also fetches new skins: requestSkinResource() asks the server for
// the current skin timestamp; when it differs from the stored one, the package
// is downloaded (signed, from the first byte) into caches "checkFile" with the
// progress window showing, checked for completeness, and applied:
//
//   - the package is unpacked into a staging folder (unsafe entries refused)
//     and its "skin" folder replaces documents "skin" whole, so a failed or
//     refused package leaves the skin in use as it was;
//   - only the "skin" folder of a package is taken: nothing else of it reaches
//     the documents folder;
//   - the skin timestamp is stored only after a package was applied, so a
//     refused package leaves the stored timestamp too;
//   - on success "skin_write_finish" is posted (no object).
//
// Package layout: "skin/config.xml" (a dictionary property list: "version",
// "imgSource" with image key -> path relative to the documents folder, and
// further groups of lookup keys) and the folder "skin/image".
//
// Threads: the lookups are safe from any thread; everything else runs on the
// main thread (request and transfer callbacks arrive there).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"

namespace ui {
class Image;
}
class QZRequest;
class QZModelSkinResource;

class QZHandleSkinTool : public std::enable_shared_from_this<QZHandleSkinTool> {
public:
    static constexpr const char* kSkinWriteFinishNotification = "skin_write_finish";
    // The reply code that offers a skin.
    static constexpr std::int64_t kSkinOfferedCode = 10;

    // Creating the tool loads a skin unpacked in an earlier run (readDocumentsSkinFile).
    QZHandleSkinTool();
    ~QZHandleSkinTool();
    QZHandleSkinTool(const QZHandleSkinTool&) = delete;
    QZHandleSkinTool& operator=(const QZHandleSkinTool&) = delete;

    // The one tool (foundation::SharedInstances), created once.
    static QZHandleSkinTool& sharedInstance();

    // ---- lookups (any thread)

    // The skin's value of the key while a skin is loaded and defines it, else
    // the default's; nothing when neither has one. Colours come back unparsed.
    std::optional<std::string> colorFromConfigFileWithKey(const std::string& key) const;
    std::optional<std::string> titleFromConfigFileWithKey(const std::string& key) const;
    // The value read as a number (points); 0 when neither table has the key
    // or the value is not a finite number (logged).
    double fontFromConfigFileWithKey(const std::string& key) const;
    // The skin's image file (a path relative to the documents folder) while a
    // skin is loaded and the file is there; else the bundle image the defaults
    // name; nullptr when neither gives an image. A path that leaves the
    // documents folder ("..", absolute) is never read.
    std::shared_ptr<ui::Image> imageFromConfigFileWithKey(const std::string& key) const;

    bool isSkin() const;
    foundation::Value configDictionary() const;
    foundation::Value defaultConfig() const;
    std::optional<std::string> skinVersion() const;
    // The timestamp of the last skin reply (read by nothing but tests).
    std::optional<std::string> offeredTimestamp() const { return offeredTimestamp_; }
    // A package transfer is under way (main thread).
    bool isDownloading() const { return transfer_.has_value(); }

    // ---- fetching (main thread)

    // Asks the server ("skinResource") for the current skin with the stored
    // timestamp (0 when none). The outcome arrives through the callbacks below.
    void requestSkinResource();
    // The skin reply: with code 10 and a timestamp other than the stored one,
    // a partial package is removed and the download starts; otherwise the
    // reply is logged. The reply's timestamp is kept in every case. A reply
    // that is no skin reply, or whose code or timestamp has no 64-bit integer
    // value, is unusable: logged, and nothing else happens.
    void finishDidRequest(QZRequest& request);
    // Logs the request's error; nothing else.
    void failDidRequest(QZRequest& request);

    // Downloads the reply's package from the file server: GET
    // "<fileServerAddr>?userId=..&companyCode=..&fId=..", header "Range:
    // bytes=0-", "Authorization" the Base64 HMAC-SHA1 under the company code
    // of "<userId>\n<companyCode>\n<fId>", 60-second timeout. A transfer still
    // running is cancelled first; only the newest transfer acts.
    void downloadResourceFile(const QZModelSkinResource& reply);

    // Unpacks the package at `path` ("file://" removed) into documents
    // "checkFileTemp" and answers whether it holds "skin/config.xml" (a
    // dictionary property list), the folder "skin/image", and every
    // "imgSource" file whose path contains "image". The trial folder is
    // always removed. A package with unsafe entries, or an "imgSource" path
    // that leaves the package, is incomplete.
    bool checkTheFileisComplete(const std::string& path);
    // Applies caches "checkFile": staged unpacking, then documents "skin"
    // replaced whole, the skin loaded and "skin_write_finish" posted. False
    // (logged) when the package does not unpack or has no "skin" folder; the
    // skin in use then stays.
    bool readDocumentsSkinFileWriteZip();
    // Loads documents "skin" when it exists (a missing or unreadable
    // "config.xml" loads an empty skin, so the defaults answer); without the
    // folder no skin is loaded.
    void readDocumentsSkinFile();
    // Logs the relative name and full path of every entry below the documents folder.
    void localFile() const;

    // ---- files
    static std::filesystem::path checkFilePath();      // caches "checkFile"
    static std::filesystem::path checkFileTempPath();  // documents "checkFileTemp"
    static std::filesystem::path skinFolderPath();     // documents "skin"
    static std::filesystem::path totalLengthPath();    // documents "totalLength.plist"

    // The transfer's steps (the download session's delegate callbacks).
    void didReceiveResponse(std::uint64_t transfer, const net::Response& head);
    void didReceiveData(std::uint64_t transfer, std::string_view chunk);
    void didCompleteWithError(std::uint64_t transfer, const net::Response& response);

private:
    struct Transfer {
        std::uint64_t id = 0;
        std::optional<std::string> timestamp;  // the timestamp of the reply that started it
        bool streamOpen = false;
        bool refused = false;  // a status outside 2xx: the body is not the package
        std::int64_t totalLength = 0;
        net::Task task;
    };

    void ensureDefaultConfig() const;  // called without mutex_ held
    void loadSkinConfig(const std::filesystem::path& configPath);
    void closeStream();
    void removeProgressWindowSoon();
    static std::int64_t storedTimestamp();

    mutable std::mutex mutex_;
    bool isSkin_ = false;                              // guarded by mutex_
    foundation::Value configDictionary_;               // guarded by mutex_
    mutable std::optional<foundation::Value> defaultConfig_;  // guarded by mutex_, built on first use
    std::optional<std::string> skinVersion_;          // guarded by mutex_

    // Main thread only.
    std::optional<std::string> offeredTimestamp_;
    std::optional<Transfer> transfer_;
    std::uint64_t nextTransfer_ = 0;
};

namespace qzcolor {
// The colour of a skin key read as a base-16 number 0xRRGGBB (optional "0x",
// reading stops at the first other character; nothing readable is black),
// with the alpha given.
ui::Color skinColor(const std::string& key, double alpha = 1);
// The opaque colour of the skin key "navBarBackGroundColor".
ui::Color navigationBarBackgroundColor();
}  // namespace qzcolor
