#pragma once

// The image downloader and cache for remote images (icons, avatars): GET
// downloads through net::HttpClient with request headers shared by all
// downloads, and a disk cache of the image bytes under the caches folder,
// keyed by address.
//
// A request hook (process-wide) runs for every download on the thread that
// asks for the image, before that download's request is built. It receives
// the download's own copy of the shared headers and may change it as well as
// the shared headers; the download is sent with its own copy, so downloads
// that start at the same time on several threads each keep what the hook
// gave them.
//
// Completions run exactly once, on the main run loop. All members are safe
// from any thread. Header values are never logged.

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/HttpClient.h"
#include "platform/net/Request.h"
#include "platform/net/Response.h"

namespace net {

// Options of one image load (bit flags).
enum ImageOptions : unsigned {
    ImageOptionNone = 0,
    ImageOptionRefreshCached = 1u << 0,  // download even when the cache holds the image
};

struct ImageResult {
    std::string data;        // the image bytes; empty on failure
    bool fromCache = false;
    Response response;       // the download's outcome (status, error); empty when from the cache
    bool ok() const { return !data.empty(); }
};

// Image bytes on disk: "<caches>/com.lumenhall.imagecache/<md5 of the address>".
class ImageCache {
public:
    static ImageCache& shared();

    std::filesystem::path cacheFolder() const;
    std::filesystem::path cachePathForKey(std::string_view url) const;
    // The cached bytes; nullopt when none are cached.
    [[nodiscard]] std::optional<std::string> imageDataForKey(std::string_view url) const;
    // Replaces the cached bytes whole; false when they cannot be written.
    [[nodiscard]] bool storeImageData(std::string_view bytes, std::string_view url);
    void removeImageForKey(std::string_view url);
    void clearDisk();
};

class ImageDownloader {
public:
    using Completion = std::function<void(ImageResult)>;
    // url, options, the download's own headers (a copy of the shared ones).
    using RequestHook =
        std::function<void(ImageDownloader& downloader, const std::string& url, unsigned options, Headers& requestHeaders)>;

    static ImageDownloader& shared();

    // The hook of every download of every downloader, for the process (an
    // empty function removes it).
    static void setRequestHook(RequestHook hook);

    // A request header of all later downloads; nullopt removes it.
    void setValue(std::optional<std::string> value, std::string_view field);
    std::optional<std::string> valueForHTTPHeaderField(std::string_view field) const;
    Headers HTTPHeaders() const;

    // How the server's certificate is checked (default: the system trust store).
    void setTrust(Trust trust);
    Trust trust() const;
    void setDownloadTimeout(std::chrono::milliseconds timeout);

    // Downloads the image at `url` into the cache and answers its bytes. A
    // status outside 2xx, an empty body or a transport failure answers no data.
    Task downloadImage(const std::string& url, unsigned options, Completion completion);
    // The cached bytes when present (unless ImageOptionRefreshCached), else downloadImage.
    Task loadImage(const std::string& url, unsigned options, Completion completion);

private:
    mutable std::mutex mutex_;
    Headers headers_;                              // guarded by mutex_
    Trust trust_;                                  // guarded by mutex_
    std::chrono::milliseconds timeout_{15000};     // guarded by mutex_
};

}  // namespace net
