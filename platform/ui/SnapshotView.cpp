/*
 * Builds a snapshot by rendering the source to PNG at the screen scale and showing it as an image.
 * The result sits at the origin and takes no touches.
 */
#include "platform/ui/SnapshotView.h"

#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"

namespace ui {

std::shared_ptr<SnapshotView> SnapshotView::of(View& source, bool afterScreenUpdates) {
    if (afterScreenUpdates) source.layoutIfNeeded();
    auto snapshot = std::make_shared<SnapshotView>();
    snapshot->sourceClassName_ = source.className();
    // A screen reporting no positive scale renders at 1.
    const double scale = Screen::main().scale() > 0 ? Screen::main().scale() : 1;
    auto png = renderToPngData(source, scale);
    // An empty render leaves the snapshot with no image but still sized.
    if (!png.empty()) snapshot->setImage(Image::fromData(png, scale));
    snapshot->setFrame({{0, 0}, source.bounds().size});
    snapshot->setUserInteractionEnabled(false);
    return snapshot;
}

void SnapshotView::describe(std::vector<std::string>& out) const {
    out.push_back("snapshot=" + sourceClassName_);
    View::describe(out);
}

}  // namespace ui
