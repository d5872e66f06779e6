#pragma once

// One item of a tab bar: title, image, selected image, badge, tag.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Object.h"

namespace ui {

class Image;

class TabBarItem : public Object {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, std::shared_ptr<Image> image, std::shared_ptr<Image> selectedImage)
        : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); changed(); }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> i) { image_ = std::move(i); changed(); }
    std::shared_ptr<Image> selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<Image> i) { selectedImage_ = std::move(i); changed(); }
    // Text of the badge; nullopt hides it.
    const std::optional<std::string>& badgeValue() const { return badge_; }
    void setBadgeValue(std::optional<std::string> b) { badge_ = std::move(b); changed(); }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; changed(); }

    // Set by the tab bar that shows the item.
    std::function<void()> onChange;

private:
    void changed() {
        if (onChange) onChange();
    }
    std::string title_;
    std::shared_ptr<Image> image_, selectedImage_;
    std::optional<std::string> badge_;
    long tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
