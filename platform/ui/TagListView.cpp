/*
 * Keeps an ordered list of tags, each a text, a selection flag and a label added as a subview, and
 * lays the labels out in wrapped lines inside a scroll view. addTag only creates and configures
 * the label; style() applies the colours, border and corners from config_, and reload() or
 * setTagSelected run it. frames() is the one layout computation: layoutSubviews uses it to place
 * labels, and contentSizeForWidth uses it to find the height that feeds the intrinsic size and the
 * delegate. Taps come through a tap recognizer that toggles the tag hit and tells the delegate.
 */
#include "platform/ui/TagListView.h"

#include <algorithm>

#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextMeasure.h"

namespace ui {

TagListView::TagListView(const Rect& frame) : ScrollView(frame) {
    // The recognizer belongs to this view alone, so its action never outlives it.
    tap_ = std::make_shared<TapGestureRecognizer>([this](GestureRecognizer& g) {
        handleTap(static_cast<TapGestureRecognizer&>(g));
    });
    tap_->setCancelsTouchesInView(false);
    addGestureRecognizer(tap_);
}

void TagListView::setWidensLines(bool widen) {
    widensLines_ = widen;
    setNeedsLayout();
}

void TagListView::addTag(const std::string& text) {
    // The factory may be empty or return nullptr; either way a plain Label is used.
    Tag tag{text, false, labelFactory_ ? labelFactory_() : nullptr};
    if (!tag.label) tag.label = std::make_shared<Label>();
    tag.label->setText(text);
    tag.label->setTextAlignment(TextAlignment::Center);
    // A single truncating line matches tagSize, which caps a tag at the view's width.
    tag.label->setNumberOfLines(1);
    tag.label->setLineBreakMode(LineBreakMode::TruncatingTail);
    // The label is not styled here; until reload() it keeps the label's own look.
    addSubview(tag.label);
    tags_.push_back(std::move(tag));
}

void TagListView::addTags(const std::vector<std::string>& texts) {
    for (const auto& text : texts) addTag(text);
}

void TagListView::removeAllTags() {
    // Nothing here asks for layout or reports the new size; reload() does that.
    for (auto& tag : tags_) tag.label->removeFromSuperview();
    tags_.clear();
}

void TagListView::reload() {
    for (auto& tag : tags_) style(tag);
    // Layout runs at once so frames, content size and the delegate's report are current when
    // reload returns.
    invalidateIntrinsicContentSize();
    setNeedsLayout();
    layoutIfNeeded();
}

std::vector<std::string> TagListView::allTags() const {
    std::vector<std::string> texts;
    for (const auto& tag : tags_) texts.push_back(tag.text);
    return texts;
}

std::vector<std::string> TagListView::allSelectedTags() const {
    std::vector<std::string> texts;
    for (const auto& tag : tags_)
        if (tag.selected) texts.push_back(tag.text);
    return texts;
}

// An index past the end reads as unselected.
bool TagListView::isTagSelected(std::size_t index) const { return index < tags_.size() && tags_[index].selected; }

void TagListView::setTagSelected(std::size_t index, bool selected) {
    if (index >= tags_.size()) return;
    tags_[index].selected = selected;
    style(tags_[index]);
}

std::shared_ptr<Label> TagListView::tagLabel(std::size_t index) const {
    return index < tags_.size() ? tags_[index].label : nullptr;
}

void TagListView::style(Tag& tag) const {
    const bool on = tag.selected;
    auto& label = *tag.label;
    label.setFont(config_.textFont);
    label.setTextColor(on ? config_.selectedTextColor : config_.textColor);
    label.setBackgroundColor(on ? config_.selectedBackgroundColor : config_.backgroundColor);
    auto layer = label.layer();
    layer->setBorderColor(on ? config_.selectedBorderColor : config_.borderColor);
    layer->setBorderWidth(on ? config_.selectedBorderWidth : config_.borderWidth);
    layer->setCornerRadius(on ? config_.selectedCornerRadius : config_.cornerRadius);
    layer->setShadowColor(config_.shadowColor);
    // The shadow is shown only when a shadow colour is set and its alpha is above zero.
    layer->setShadowOpacity(config_.shadowColor && config_.shadowColor->a > 0 ? 1 : 0);
    label.setClipsToBounds(true);
}

Size TagListView::tagSize(const Tag& tag, double width) const {
    const auto text = TextMeasure::measure(tag.text, config_.textFont, 0, 1);
    // The width is capped at the view's width (a negative width counts as 0), so an overlong tag
    // takes a full line and its label truncates; e.g. text 50 by 19 with extraSpace 24 by 14 gives
    // a 74 by 33 box.
    return {std::min(text.width + config_.extraSpace.width, std::max(width, 0.0)),
            text.height + config_.extraSpace.height};
}

std::vector<Rect> TagListView::frames(double width) const {
    std::vector<Rect> out;
    out.reserve(tags_.size());
    double y = 0;
    std::size_t lineStart = 0;
    double x = 0, lineHeight = 0;
    // Widens the tags of the line that ends before `end` so that it fills the width.
    const auto finishLine = [&](std::size_t end) {
        // Nothing to widen when widening is off or the line holds no tags.
        if (!widensLines_ || end <= lineStart) return;
        const double used = out[end - 1].maxX();
        // The free space is split evenly; e.g. width 300 with three tags ending at 240 gives 20
        // each, tag i shifts by 20 times i so gaps stay equal, and the last ends at 300.
        const double extra = (width - used) / double(end - lineStart);
        // Zero or less means the line already fills the width.
        if (extra <= 0) return;
        for (std::size_t i = lineStart; i < end; ++i) {
            out[i].origin.x += extra * double(i - lineStart);
            out[i].size.width += extra;
        }
    };
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const auto size = tagSize(tags_[i], width);
        // The first tag of a line is always placed, so a tag never starts a new line on its own; a
        // tag wraps only when it plus the spacing would pass the width.
        if (i > lineStart && x + config_.horizontalSpacing + size.width > width) {
            finishLine(i);
            // The next line starts below the tallest tag of this one plus the vertical spacing.
            y += lineHeight + config_.verticalSpacing;
            lineStart = i;
            x = 0;
            lineHeight = 0;
        }
        // The first tag of each line starts at 0, with no leading spacing.
        const double left = i == lineStart ? 0 : x + config_.horizontalSpacing;
        out.push_back({left, y, size.width, size.height});
        x = left + size.width;
        lineHeight = std::max(lineHeight, size.height);
    }
    // The last line is widened too, since no wrap finished it.
    finishLine(tags_.size());
    return out;
}

Size TagListView::contentSizeForWidth(double width) const {
    // With no tags even the width is reported as 0.
    if (tags_.empty()) return {0, 0};
    double bottom = 0;
    for (const auto& frame : frames(width)) bottom = std::max(bottom, frame.maxY());
    return {width, bottom};
}

Size TagListView::intrinsicContentSize() const { return {-1, contentSizeForWidth(bounds().width()).height}; }

Size TagListView::intrinsicContentSizeForWidth(double width) const { return {-1, contentSizeForWidth(width).height}; }

void TagListView::layoutSubviews() {
    ScrollView::layoutSubviews();
    const double width = bounds().width();
    const auto placed = frames(width);
    // frames() returns one rect per tag in the same order, so indexes match.
    for (std::size_t i = 0; i < tags_.size(); ++i) tags_[i].label->setFrame(placed[i]);
    const auto size = contentSizeForWidth(width);
    setContentSize(size);
    // Only a size different from the last one reported invalidates the intrinsic size and calls
    // the delegate, so a layout that gives the same size notifies no one.
    if (size != reportedSize_) {
        reportedSize_ = size;
        invalidateIntrinsicContentSize();
        if (auto d = tagDelegate_.lock()) d->tagListDidUpdateContentSize(*this, size);
    }
}

void TagListView::handleTap(TapGestureRecognizer& tap) {
    // With selection off, taps change nothing and the delegate hears nothing.
    if (!selectionEnabled_) return;
    const auto point = tap.locationInView(this);
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        if (!tags_[i].label->frame().contains(point)) continue;
        // This strong reference keeps the list alive until the handler returns, in case the
        // delegate releases it during the callback.
        auto keep = sharedAs<TagListView>();
        tags_[i].selected = !tags_[i].selected;
        style(tags_[i]);
        // Text and state are copied before the callback, so the delegate may change or clear the
        // tags without these values dangling.
        const auto text = tags_[i].text;
        const bool selected = tags_[i].selected;
        if (auto d = tagDelegate_.lock()) d->tagListDidTapTag(*this, text, i, selected);
        // Only the first tag whose frame holds the point is toggled.
        return;
    }
}

void TagListView::describe(std::vector<std::string>& out) const {
    std::string selected;
    // The selected texts are joined with commas in list order.
    for (const auto& text : allSelectedTags()) selected += (selected.empty() ? "" : ", ") + text;
    out.push_back("tags=" + std::to_string(tags_.size()));
    if (!selected.empty()) out.push_back("selected=" + quoteForDump(selected));
    ScrollView::describe(out);
}

}  // namespace ui
