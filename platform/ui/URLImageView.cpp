/*
 * Shows a placeholder, then an image downloaded from a URL. Each new request or cancel increments
 * generation_, so a callback from an earlier request, or one arriving after the view is gone,
 * changes nothing.
 */
#include "platform/ui/URLImageView.h"

#include "platform/foundation/Log.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Image.h"

namespace ui {

URLImageView::~URLImageView() {
    if (task_) task_.cancel();
}

void URLImageView::cancelImageLoad() {
    ++generation_;
    loading_ = false;
    if (task_) task_.cancel();
    task_ = {};
}

void URLImageView::setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder, unsigned options) {
    cancelImageLoad();
    url_ = url;
    setImage(std::move(placeholder));
    // An empty URL leaves only the placeholder, with loading_ false.
    if (url.empty()) return;
    loading_ = true;
    const auto generation = generation_;
    std::weak_ptr<URLImageView> weak = sharedAs<URLImageView>();
    task_ = net::ImageDownloader::shared().loadImage(url, options, [weak, generation](net::ImageResult result) {
        auto self = weak.lock();
        if (!self || self->generation_ != generation) return;  // gone, or asked for another address since
        self->loading_ = false;
        // The finished task is dropped here, so the destructor and cancelImageLoad find nothing to
        // cancel.
        self->task_ = {};
        if (!result.ok()) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "remote image not loaded; the placeholder stays");
            return;
        }
        const foundation::Data bytes(result.data.begin(), result.data.end());
        std::string why;
        // Decoded at scale 1; bytes that fail to decode leave the placeholder in place, as a
        // failed download does.
        auto image = Image::fromData(bytes, 1, &why);
        if (!image) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "remote image refused, " + why + "; the placeholder stays");
            return;
        }
        self->setImage(std::move(image));
    });
}

}  // namespace ui
