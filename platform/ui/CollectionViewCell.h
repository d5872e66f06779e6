/*
 * The content view exists from construction and has no setter, so subclasses add their subviews to
 * it. The selection and highlight setters only store the flag and request a redraw, leaving layout
 * untouched.
 */
#pragma once

// A cell of a collection view: a content view for its subviews, selection
// and highlight states, and the reuse identifier.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {

class CollectionViewCell : public View {
public:
    explicit CollectionViewCell(const Rect& frame = {});

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s) { selected_ = s; setNeedsDisplay(); }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h) { highlighted_ = h; setNeedsDisplay(); }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    // A hook for subclasses to override; the base version does nothing.
    virtual void prepareForReuse() {}

    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    std::string reuseIdentifier_;
    // The content view is never null after construction. The background view may be null, and
    // setBackgroundView detaches the previous one before replacing it.
    std::shared_ptr<View> contentView_, backgroundView_;
    bool selected_ = false, highlighted_ = false;
};

}  // namespace ui
