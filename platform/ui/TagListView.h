#pragma once

// ui::TagListView: short texts ("tags") in rounded boxes, laid out left to
// right in lines that wrap at the view's width; with widened lines the tags of
// every line grow alike until the line fills the width. A tap toggles the tag
// under the finger (any number may be selected, when selection is on), and
// each tag takes the look of its state from the list's configuration. Each tag
// is a label made by the caller's factory, so that a label class of the
// caller's decides where the text is drawn; the list gives it the box's frame,
// background, border and text style.
//
// The view scrolls its tags; its intrinsic height at a width is the tags'
// height there, so that constraints can size it to its content. The delegate
// (held weakly) hears each tap and each change of the content's size.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class Label;
class TagListView;
class TapGestureRecognizer;

// The look of the tags, each value for the normal and the selected state.
struct TagListConfig {
    Font textFont = Font::systemFont(16);
    Color textColor = Color::white();
    Color selectedTextColor = Color::white();
    Color backgroundColor = Color::rgb(153, 153, 153);
    Color selectedBackgroundColor = Color::rgb(69, 160, 242);
    Color borderColor = Color::white();
    Color selectedBorderColor = Color::white();
    double borderWidth = 1;
    double selectedBorderWidth = 1;
    double cornerRadius = 4;
    double selectedCornerRadius = 4;
    std::optional<Color> shadowColor;  // none: no shadow
    double horizontalSpacing = 4;
    double verticalSpacing = 4;
    // Added to the text's size to make the box.
    Size extraSpace{24, 14};
};

class TagListViewDelegate {
public:
    virtual ~TagListViewDelegate() = default;
    // A tap toggled the tag at `index`; `selected` is its new state.
    virtual void tagListDidTapTag(TagListView& list, const std::string& text, std::size_t index, bool selected) {}
    // The tags' content size changed (after a reload or a new width).
    virtual void tagListDidUpdateContentSize(TagListView& list, Size size) {}
};

class TagListView : public ScrollView {
public:
    using LabelFactory = std::function<std::shared_ptr<Label>()>;

    explicit TagListView(const Rect& frame = {});

    // The look that reload() gives every tag.
    const TagListConfig& defaultConfig() const { return config_; }
    TagListConfig& defaultConfig() { return config_; }
    void setDefaultConfig(TagListConfig config) { config_ = std::move(config); }
    // Makes the label of each tag added later; plain labels without one.
    void setLabelFactory(LabelFactory factory) { labelFactory_ = std::move(factory); }
    bool widensLines() const { return widensLines_; }
    void setWidensLines(bool widen);
    bool enableTagSelection() const { return selectionEnabled_; }
    void setEnableTagSelection(bool enable) { selectionEnabled_ = enable; }
    std::weak_ptr<TagListViewDelegate> tagDelegate() const { return tagDelegate_; }
    void setTagDelegate(std::weak_ptr<TagListViewDelegate> d) { tagDelegate_ = std::move(d); }

    // Tags are added unselected, at the end; call reload() to show them.
    void addTag(const std::string& text);
    void addTags(const std::vector<std::string>& texts);
    void removeAllTags();
    // Styles every tag by its state and lays the tags out anew.
    void reload();

    std::vector<std::string> allTags() const;
    // The texts of the selected tags, in the list's order.
    std::vector<std::string> allSelectedTags() const;
    bool isTagSelected(std::size_t index) const;
    // Changes a tag's state (restyled at once); an index past the end does nothing.
    void setTagSelected(std::size_t index, bool selected);
    // The label showing the tag at `index`; nullptr past the end.
    std::shared_ptr<Label> tagLabel(std::size_t index) const;
    // The tags' size at `width`: the lines' height, and the width itself (0 without tags).
    Size contentSizeForWidth(double width) const;

    Size intrinsicContentSize() const override;
    Size intrinsicContentSizeForWidth(double width) const override;
    bool intrinsicHeightDependsOnWidth() const override { return true; }
    void layoutSubviews() override;
    void describe(std::vector<std::string>& out) const override;

private:
    struct Tag {
        std::string text;
        bool selected = false;
        std::shared_ptr<Label> label;
    };
    // The frames of the tags laid out at `width`.
    std::vector<Rect> frames(double width) const;
    Size tagSize(const Tag& tag, double width) const;
    void style(Tag& tag) const;
    void handleTap(TapGestureRecognizer& tap);

    TagListConfig config_;
    LabelFactory labelFactory_;
    bool widensLines_ = false, selectionEnabled_ = true;
    std::vector<Tag> tags_;
    std::weak_ptr<TagListViewDelegate> tagDelegate_;
    std::shared_ptr<TapGestureRecognizer> tap_;
    Size reportedSize_;
};

}  // namespace ui
