/*
 * Implements a control that shows a title label and an image view, keeping titles, attributed
 * titles, colours and images per control state. Every state change, and each setter that changes
 * what is shown, goes through refresh. refresh resolves the values for the current state with
 * lookup's fallback, pushes them into the two subviews and marks size, layout and display as
 * stale. layoutSubviews then places the image and the title side by side inside the content
 * insets, following the control's alignments.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

Button::Button(ButtonType type) : Control(Rect{}), type_(type) {
    titleLabel_ = std::make_shared<Label>();
    // System buttons use a 15-point system font and all other types an 18-point one.
    titleLabel_->setFont(Font::systemFont(type == ButtonType::System ? 15 : 18));
    imageView_ = std::make_shared<ImageView>();
    addSubview(imageView_);
    addSubview(titleLabel_);
    // Pushes the empty initial state into the subviews, so both start hidden.
    refresh();
}

Button::Button(const Rect& frame) : Button(ButtonType::Custom) { setFrame(frame); }

// Resolves a state in up to three steps: the exact state, then Selected when the state holds the
// selected bit together with others, then Normal. For Selected|Highlighted with only Normal and
// Selected set, Selected's value is used.
template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    // Highlighted while selected falls back to selected, then to normal.
    if ((state & ControlStateSelected) && state != ControlStateSelected) {
        if (auto it = values.find(ControlStateSelected); it != values.end()) return it->second;
    }
    if (auto it = values.find(ControlStateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned state) {
    // Passing nullopt removes the entry, so the state falls back through lookup again.
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    refresh();
}

// Answers only what was set for exactly this state, without the fallback that the current*
// accessors apply.
std::optional<std::string> Button::title(unsigned state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void Button::setAttributedTitle(std::optional<AttributedString> title, unsigned state) {
    if (title) attributedTitles_[state] = *title;
    else attributedTitles_.erase(state);
    refresh();
}

std::optional<AttributedString> Button::attributedTitle(unsigned state) const {
    auto it = attributedTitles_.find(state);
    return it == attributedTitles_.end() ? std::nullopt : std::optional<AttributedString>(it->second);
}

void Button::setTitleColor(std::optional<Color> color, unsigned state) {
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleColor(unsigned state) const {
    auto it = titleColors_.find(state);
    return it == titleColors_.end() ? std::nullopt : std::optional<Color>(it->second);
}

void Button::setTitleShadowColor(std::optional<Color> color, unsigned state) {
    if (color) shadowColors_[state] = *color;
    else shadowColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleShadowColor(unsigned state) const {
    auto it = shadowColors_.find(state);
    return it == shadowColors_.end() ? std::nullopt : std::optional<Color>(it->second);
}

void Button::setImage(std::shared_ptr<Image> image, unsigned state) {
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::image(unsigned state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned state) {
    if (image) backgrounds_[state] = std::move(image);
    else backgrounds_.erase(state);
    refresh();
}

std::shared_ptr<Image> Button::backgroundImage(unsigned state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

std::string Button::currentTitle() const {
    // An attributed title resolved for the state, even one found by fallback, wins over a plain
    // title set for the exact state.
    if (auto a = lookup(attributedTitles_, state())) return a->string();
    return lookup(titles_, state()).value_or("");
}

Color Button::currentTitleColor() const {
    if (auto c = lookup(titleColors_, state())) return *c;
    // Without an explicit colour, custom buttons use white and others use the tint, or gray when
    // disabled.
    if (type_ == ButtonType::Custom) return Color::white();
    return isEnabled() ? tintColor() : Color::gray();
}

std::shared_ptr<Image> Button::currentImage() const { return lookup(images_, state()).value_or(nullptr); }

std::shared_ptr<Image> Button::currentBackgroundImage() const { return lookup(backgrounds_, state()).value_or(nullptr); }

void Button::setContentEdgeInsets(EdgeInsets i) {
    contentInsets_ = i;
    // A full refresh is needed because content insets change the intrinsic size; the title and
    // image insets below only move frames.
    refresh();
}
void Button::setTitleEdgeInsets(EdgeInsets i) {
    titleInsets_ = i;
    setNeedsLayout();
}
void Button::setImageEdgeInsets(EdgeInsets i) {
    imageInsets_ = i;
    setNeedsLayout();
}

void Button::stateDidChange() { refresh(); }

void Button::tintColorDidChange() {
    // Only the colour is updated here, since it comes from the tint when no title colour is set.
    if (titleLabel_) titleLabel_->setTextColor(currentTitleColor());
}

void Button::refresh() {
    if (auto a = lookup(attributedTitles_, state())) titleLabel_->setAttributedText(*a);
    else titleLabel_->setText(lookup(titles_, state()).value_or(""));
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setShadowColor(lookup(shadowColors_, state()));
    imageView_->setImage(currentImage());
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setHidden(!imageView_->image());
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    setNeedsDisplay();
}

// The width adds the title and image widths and the height takes the larger of the two, both plus
// the content insets; title and image insets are ignored. A 60x18 title, a 20x20 image and insets
// of 4 give 88x28. The background image's size is used only when neither the title nor the image
// has width.
Size Button::intrinsicContentSize() const {
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->intrinsicContentSize();
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    if (auto bg = currentBackgroundImage(); bg && title.width == 0 && image.width == 0) image = bg->size();
    return {title.width + image.width + contentInsets_.left + contentInsets_.right,
            std::max(title.height, image.height) + contentInsets_.top + contentInsets_.bottom};
}

// The proposed size is ignored.
Size Button::sizeThatFits(Size) const { return intrinsicContentSize(); }

void Button::layoutSubviews() {
    Control::layoutSubviews();
    Rect content = bounds().insetBy(contentInsets_);
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->intrinsicContentSize();
    // The title is narrowed to the content width left after the image, never below zero: 100
    // points of content with a 30-wide image cut a 90-wide title to 70.
    title.width = std::min(title.width, std::max(0.0, content.width() - (imageView_->image() ? imageView_->image()->size().width : 0)));
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    double total = title.width + image.width;
    double x = content.minX();
    switch (contentHorizontalAlignment()) {
        case ControlContentHorizontalAlignment::Left: break;
        case ControlContentHorizontalAlignment::Right: x = content.maxX() - total; break;
        // Any alignment other than Left or Right centres the image and title as one block.
        default: x = content.minX() + (content.width() - total) / 2; break;
    }
    auto yFor = [&](double h) {
        switch (contentVerticalAlignment()) {
            case ControlContentVerticalAlignment::Top: return content.minY();
            case ControlContentVerticalAlignment::Bottom: return content.maxY() - h;
            default: return content.minY() + (content.height() - h) / 2;
        }
    };
    // Edge insets only shift a subview by half their difference on each axis and never resize it:
    // title insets of left 10 and right 0 move the title 5 to the right.
    auto shift = [&](const EdgeInsets& i) {
        return Point{(i.left - i.right) / 2, (i.top - i.bottom) / 2};
    };
    auto si = shift(imageInsets_), st = shift(titleInsets_);
    imageView_->setFrame({x + si.x, yFor(image.height) + si.y, image.width, image.height});
    titleLabel_->setFrame({x + image.width + st.x, yFor(title.height) + st.y, title.width, title.height});
}

// True only for the button's own label and image view.
bool Button::isPartOfButton(const View* view) const { return view == titleLabel_.get() || view == imageView_.get(); }

void Button::describe(std::vector<std::string>& out) const {
    auto title = currentTitle();
    if (!title.empty()) out.push_back("title=" + quoteForDump(title));
    if (auto image = currentImage()) out.push_back("image=" + image->description());
    if (auto bg = currentBackgroundImage()) out.push_back("background=" + bg->description());
    Control::describe(out);
}

}  // namespace ui
