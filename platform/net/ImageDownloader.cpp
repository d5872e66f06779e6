/*
 * Implements the disk image cache and the image downloader. loadImage answers from the cache when
 * bytes are there, by posting to the main run loop; otherwise it falls through to downloadImage.
 * downloadImage copies the shared headers, lets the process-wide hook edit that copy, and builds a
 * GET with the trust and timeout read under the downloader's mutex. It sends the GET through the
 * shared HttpClient, and on a 2xx reply with a body it writes the bytes to the cache before
 * handing them to the completion. Header settings and the hook are guarded by separate mutexes.
 */
#include "platform/net/ImageDownloader.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/security/Crypto.h"

namespace net {

namespace {

namespace files = foundation::files;

// Compares header names ignoring ASCII case, so "Accept" and "accept" name one header; the
// unsigned char cast keeps tolower defined for bytes above 127.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

struct HookState {
    std::mutex mutex;
    ImageDownloader::RequestHook hook;  // guarded by mutex
};

HookState& hookState() {
    // Allocated once and never deleted, so the hook state outlives static destruction.
    static HookState* state = new HookState;
    return *state;
}

}  // namespace

// ---- ImageCache

ImageCache& ImageCache::shared() { return foundation::SharedInstances::get<ImageCache>(); }

std::filesystem::path ImageCache::cacheFolder() const {
    return foundation::sandbox::caches() / "com.lumenhall.imagecache";
}

std::filesystem::path ImageCache::cachePathForKey(std::string_view url) const {
    // The file name is the hex MD5 of the address bytes, so every address maps to a fixed-length
    // name with no path separators, and the same address always gives the same file.
    return cacheFolder() / security::hexEncode(security::md5(security::asBytes(url)));
}

std::optional<std::string> ImageCache::imageDataForKey(std::string_view url) const {
    auto bytes = files::readFile(cachePathForKey(url));
    // An empty file counts as no entry, so a zero-length file is never served as an image.
    if (!bytes || bytes->empty()) return std::nullopt;
    return bytes;
}

bool ImageCache::storeImageData(std::string_view bytes, std::string_view url) {
    return files::writeFileAtomic(cachePathForKey(url), bytes);
}

void ImageCache::removeImageForKey(std::string_view url) { (void)files::removeAll(cachePathForKey(url)); }

void ImageCache::clearDisk() { (void)files::removeAll(cacheFolder()); }

// ---- ImageDownloader

ImageDownloader& ImageDownloader::shared() { return foundation::SharedInstances::get<ImageDownloader>(); }

void ImageDownloader::setRequestHook(RequestHook hook) {
    auto& state = hookState();
    std::lock_guard lock(state.mutex);
    state.hook = std::move(hook);
}

void ImageDownloader::setValue(std::optional<std::string> value, std::string_view field) {
    std::lock_guard lock(mutex_);
    // The lookup ignores case, so setting "user-agent" replaces the value of an existing
    // "User-Agent" but keeps its first spelling; a new name is appended as given.
    auto it = std::find_if(headers_.begin(), headers_.end(), [&](const auto& h) { return sameName(h.first, field); });
    if (!value) {
        if (it != headers_.end()) headers_.erase(it);
    } else if (it != headers_.end()) {
        it->second = std::move(*value);
    } else {
        headers_.emplace_back(std::string(field), std::move(*value));
    }
}

std::optional<std::string> ImageDownloader::valueForHTTPHeaderField(std::string_view field) const {
    std::lock_guard lock(mutex_);
    for (const auto& [name, value] : headers_)
        if (sameName(name, field)) return value;
    return std::nullopt;
}

Headers ImageDownloader::HTTPHeaders() const {
    std::lock_guard lock(mutex_);
    return headers_;
}

void ImageDownloader::setTrust(Trust trust) {
    std::lock_guard lock(mutex_);
    trust_ = std::move(trust);
}

Trust ImageDownloader::trust() const {
    std::lock_guard lock(mutex_);
    return trust_;
}

void ImageDownloader::setDownloadTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(mutex_);
    timeout_ = timeout;
}

Task ImageDownloader::downloadImage(const std::string& url, unsigned options, Completion completion) {
    // The download's own headers: the shared ones, then whatever the hook sets.
    Headers headers = HTTPHeaders();
    // The hook is copied under its lock and called outside it, so a hook may call setRequestHook
    // or setValue without deadlocking.
    RequestHook hook;
    {
        auto& state = hookState();
        std::lock_guard lock(state.mutex);
        hook = state.hook;
    }
    if (hook) hook(*this, url, options, headers);

    Request request = Request::get(url);
    for (const auto& [name, value] : headers) request.setHeader(name, value);
    {
        // Trust and timeout are read after the hook has run, so a hook that changes them affects
        // this very download.
        std::lock_guard lock(mutex_);
        request.trust = trust_;
        request.timeout = timeout_;
    }
    auto done = std::make_shared<Completion>(std::move(completion));
    return HttpClient::shared().send(std::move(request), [url, done](Response response) {
        ImageResult result;
        // A 204 or any empty 2xx body answers no data and caches nothing.
        if (response.ok() && response.isSuccessStatus() && !response.body.empty()) {
            // A failed cache write only logs; the caller still receives the bytes.
            if (!ImageCache::shared().storeImageData(response.body, url))
                PLATFORM_LOG(foundation::LogLevel::Warning, "image cache: cannot store an image of " + std::to_string(response.body.size()) + " bytes");
            result.data = std::move(response.body);
        } else {
            PLATFORM_LOG(foundation::LogLevel::Info, std::string("image download failed: ") + errorName(response.error) + ", status " +
                                std::to_string(response.status));
        }
        // Clears what is left of the body, so result.response never carries the image bytes.
        response.body.clear();
        result.response = std::move(response);
        if (*done) (*done)(std::move(result));
    });
}

Task ImageDownloader::loadImage(const std::string& url, unsigned options, Completion completion) {
    // On a cache hit the returned Task is empty, so cancel() does nothing, and the completion runs
    // on the main loop after this call returns, never inside it.
    if (!(options & ImageOptionRefreshCached)) {
        if (auto cached = ImageCache::shared().imageDataForKey(url)) {
            ImageResult result;
            result.data = std::move(*cached);
            result.fromCache = true;
            dispatch::mainloop::post([completion = std::move(completion), result = std::move(result)]() mutable {
                if (completion) completion(std::move(result));
            });
            return Task();
        }
    }
    return downloadImage(url, options, std::move(completion));
}

}  // namespace net
