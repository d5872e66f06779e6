/*
 * Implements ImageView's sizing from its image. An image given at construction sets the frame.
 * setImage marks the view for redraw and for a new intrinsic size.
 */
#include "platform/ui/ImageView.h"

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame) { setUserInteractionEnabled(false); }

ImageView::ImageView(std::shared_ptr<Image> image) : View() {
    setUserInteractionEnabled(false);
    if (image) setFrame({{0, 0}, image->size()});
    image_ = std::move(image);
}

void ImageView::setImage(std::shared_ptr<Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    didSetProperty("image");
}

// (-1, -1) when there is no image; sizeThatFits keeps the current frame size instead.
Size ImageView::intrinsicContentSize() const { return image_ ? image_->size() : Size{-1, -1}; }

Size ImageView::sizeThatFits(Size) const { return image_ ? image_->size() : frame().size; }

void ImageView::describe(std::vector<std::string>& out) const {
    if (image_) out.push_back("image=" + image_->description());
    View::describe(out);
}

}  // namespace ui
