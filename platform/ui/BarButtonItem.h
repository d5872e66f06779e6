#pragma once

// A button of a navigation bar: a title or image with an action, a system
// item, or a custom view (shown as it is).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Object.h"
#include "platform/ui/TextLookup.h"

namespace ui {

class Image;
class View;

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo };

class BarButtonItem : public Object {
public:
    using Action = std::function<void(BarButtonItem& item)>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, Action action);
    BarButtonItem(std::shared_ptr<Image> image, BarButtonItemStyle style, Action action);
    BarButtonItem(BarButtonSystemItem item, Action action);
    explicit BarButtonItem(std::shared_ptr<View> customView);

    // The title: the lookup's text when one is set, else the fixed text.
    std::string title() const { return titleLookup_ ? titleLookup_() : title_; }
    // A fixed title (drops a lookup).
    void setTitle(std::string t);
    // A title looked up again each time it is read (a back item shown after a
    // change of language shows the new text); nullptr goes back to the fixed one.
    void setTitleLookup(TextLookup lookup);
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> i);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { style_ = s; }
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    std::shared_ptr<View> customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> v);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { tint_ = c; }
    // What assistive technology reads for the item (an image-only item has no title); given to its button.
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    double width() const { return width_; }
    void setWidth(double w) { width_ = w; }
    void setAction(Action a) { action_ = std::move(a); }
    bool hasAction() const { return action_ != nullptr; }
    // Runs the action (the bar's button does this on touch up inside).
    void trigger();

    // Set by the bar that shows the item, to rebuild itself on changes.
    std::function<void()> onChange;

private:
    void changed() {
        if (onChange) onChange();
    }
    std::string title_;
    TextLookup titleLookup_;
    std::shared_ptr<Image> image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    std::shared_ptr<View> customView_;
    bool enabled_ = true;
    std::optional<Color> tint_;
    std::string accessibilityLabel_;
    long tag_ = 0;
    double width_ = 0;
    Action action_;
};

}  // namespace ui
