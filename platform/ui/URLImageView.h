#pragma once

// An image view that shows a remote picture: it shows the placeholder at
// once, loads the address through net::ImageDownloader (its shared request
// headers, request hook and disk cache) and shows the picture when it
// arrives. A failed load, a reply that Image::fromData refuses (no PNG or
// JPEG, or a header that claims too many pixels), or an empty address leaves
// the placeholder (and writes a log line). Only the answer to the
// latest address is shown: setting another address, or none, drops the
// earlier load. Main thread only; the load's answer arrives on the main run
// loop and holds the view weakly.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/HttpClient.h"
#include "platform/ui/ImageView.h"

namespace ui {

class URLImageView : public ImageView {
public:
    using ImageView::ImageView;
    ~URLImageView() override;

    // Shows `placeholder` (nullptr: no image) and loads `url` (options: net::ImageOptions).
    void setImageWithURL(const std::string& url, std::shared_ptr<Image> placeholder, unsigned options = 0);
    // Stops the load in flight, if any; the image shown stays.
    void cancelImageLoad();
    // The address of the latest load (empty when none was asked for).
    const std::string& imageURL() const { return url_; }
    // True while a load has not answered.
    bool isLoadingImage() const { return loading_; }

private:
    std::string url_;
    net::Task task_;
    std::uint64_t generation_ = 0;
    bool loading_ = false;
};

}  // namespace ui
