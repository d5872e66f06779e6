/*
 * Builds a table row whose text label, detail label and image view are made on first access and
 * placed inside a content view, while the accessory and background views sit directly on the cell.
 * Each accessor or setter that adds or swaps a subview calls setNeedsLayout, and layoutSubviews
 * then positions everything: it reserves the accessory's width at the right, narrows the content
 * view by that amount, and lays out image, text and detail inside it. Selection and highlight only
 * record their state and ask for a redraw.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, 44}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    setBackgroundColor(Color::white());
    // The content view starts at the full 320 by 44 bounds; layoutSubviews later narrows it by
    // whatever width the accessory takes.
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    // A Default-style cell never gets a detail label, so this returns nullptr on every call and
    // callers must check before use.
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        // Subtitle details sit under the text in 12-point type; Value1 and Value2 details use 17
        // points.
        detailTextLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(Color::gray());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> v) {
    // The old accessory is detached before being replaced, so it does not stay in the view tree;
    // passing nullptr just removes it.
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    // Index 0 puts the background behind the content view and any accessory already added.
    if (backgroundView_) insertSubview(backgroundView_, 0);
    setNeedsLayout();
}

// The animated flag is not used; the state shows at the next redraw.
void TableViewCell::setSelected(bool selected, bool) {
    selected_ = selected;
    setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    auto b = bounds();
    double accessoryWidth = 0;
    // A custom accessory keeps its own size, is centred vertically and sits 15 points from the
    // right edge; e.g. a 22 by 22 view in a 320 by 44 cell gets frame (283, 11, 22, 22) and
    // reserves 37 points.
    if (accessoryView_) {
        auto s = accessoryView_->frame().size;
        accessoryView_->setFrame({b.width() - 15 - s.width, (b.height() - s.height) / 2, s.width, s.height});
        accessoryWidth = s.width + 15;
    } else if (accessoryType_ != TableViewCellAccessoryType::None) {
        accessoryWidth = 33;
    }
    if (backgroundView_) backgroundView_->setFrame(b);
    contentView_->setFrame({0, 0, b.width() - accessoryWidth, b.height()});
    double x = 15;
    auto cb = contentView_->bounds();
    // The image view is placed only when it has an image, at the image's own size; the text then
    // starts 15 points after it.
    if (imageView_ && imageView_->image()) {
        auto s = imageView_->image()->size();
        imageView_->setFrame({x, (cb.height() - s.height) / 2, s.width, s.height});
        x += s.width + 15;
    }
    // Clamped at zero so a narrow cell gives the labels zero width rather than a negative one.
    double available = std::max(0.0, cb.width() - x - 15);
    if (textLabel_) {
        auto s = textLabel_->intrinsicContentSize();
        // Subtitle stacks text above detail and centres the pair; e.g. heights 20 and 15 in a
        // 44-point row give top 4.5, text at 4.5 and detail at 24.5.
        if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_) {
            auto d = detailTextLabel_->intrinsicContentSize();
            double top = (cb.height() - s.height - d.height) / 2;
            textLabel_->setFrame({x, top, std::min(s.width, available), s.height});
            detailTextLabel_->setFrame({x, top + s.height, std::min(d.width, available), d.height});
        } else {
            textLabel_->setFrame({x, (cb.height() - s.height) / 2, std::min(s.width, available), s.height});
        }
    }
    // In Value1 and Value2 the detail is right-aligned 15 points from the content view's edge at
    // its full intrinsic width, not limited by available.
    if (detailTextLabel_ && style_ != TableViewCellStyle::Subtitle) {
        auto d = detailTextLabel_->intrinsicContentSize();
        detailTextLabel_->setFrame({cb.width() - 15 - d.width, (cb.height() - d.height) / 2, d.width, d.height});
    }
}

// The cell's own state goes first, then the base view adds its entries.
void TableViewCell::describe(std::vector<std::string>& out) const {
    if (!reuseIdentifier_.empty()) out.push_back("reuse=" + reuseIdentifier_);
    if (selected_) out.push_back("selected");
    if (accessoryType_ == TableViewCellAccessoryType::Checkmark) out.push_back("checkmark");
    if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) out.push_back("disclosure");
    View::describe(out);
}

}  // namespace ui
