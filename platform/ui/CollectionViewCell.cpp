/*
 * Gives the cell a content view made once at construction and an optional background view beneath
 * it; layout stretches both to the cell's bounds.
 */
#include "platform/ui/CollectionViewCell.h"

namespace ui {

CollectionViewCell::CollectionViewCell(const Rect& frame) : View(frame) {
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // Index 0 places the background behind the content view that the constructor added first.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

void CollectionViewCell::layoutSubviews() {
    View::layoutSubviews();
    contentView_->setFrame(bounds());
    if (backgroundView_) backgroundView_->setFrame(bounds());
}

void CollectionViewCell::describe(std::vector<std::string>& out) const {
    if (!reuseIdentifier_.empty()) out.push_back("reuse=" + reuseIdentifier_);
    if (selected_) out.push_back("selected");
    View::describe(out);
}

}  // namespace ui
