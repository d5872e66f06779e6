/*
 * Declares a view that holds an image, a highlighted image, a highlight flag, and a list of
 * animation frames with a duration. In the shown code only image_ feeds sizing and description;
 * the other members are stored and returned as set. User interaction is off from construction.
 */
#pragma once

// ui::ImageView: shows an image (or the highlighted image while highlighted);
// its intrinsic size is the image's. Frame animations are kept as a list.

#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<Image> image);

    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    std::shared_ptr<Image> highlightedImage() const { return highlightedImage_; }
    // Unlike setImage, this setter and the ones below ask for no redraw, no new intrinsic size and
    // no property notice.
    void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool h) { highlighted_ = h; }
    const std::vector<std::shared_ptr<Image>>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images) { animationImages_ = std::move(images); }
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double d) { animationDuration_ = d; }
    // Only sets the flag; nothing here steps through animationImages_ or uses animationDuration_.
    void startAnimating() { animating_ = true; }
    void stopAnimating() { animating_ = false; }
    bool isAnimating() const { return animating_; }

    Size intrinsicContentSize() const override;
    Size sizeThatFits(Size size) const override;
    void describe(std::vector<std::string>& out) const override;

private:
    std::shared_ptr<Image> image_, highlightedImage_;
    bool highlighted_ = false;
    std::vector<std::shared_ptr<Image>> animationImages_;
    double animationDuration_ = 0;
    bool animating_ = false;
};

}  // namespace ui
