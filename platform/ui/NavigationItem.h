#pragma once

// What a screen shows in the navigation bar: title or title view, left and
// right bar button items, the back item its successors show.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Object.h"
#include "platform/ui/TextLookup.h"

namespace ui {

class BarButtonItem;
class View;

class NavigationItem : public Object {
public:
    explicit NavigationItem(std::string title = {}) : title_(std::move(title)) {}

    // The title: the lookup's text when one is set, else the fixed text.
    std::string title() const { return titleLookup_ ? titleLookup_() : title_; }
    // A fixed title (drops a lookup).
    void setTitle(std::string t);
    // A title looked up again each time it is read; nullptr goes back to the fixed one.
    void setTitleLookup(TextLookup lookup);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> v);
    std::shared_ptr<BarButtonItem> leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The item that screens pushed after this one show as their back button.
    std::shared_ptr<BarButtonItem> backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h);
    bool leftItemsSupplementBackButton() const { return supplementBack_; }
    void setLeftItemsSupplementBackButton(bool s);

    // Set by the bar that shows the item.
    std::function<void()> onChange;

private:
    void changed() {
        if (onChange) onChange();
    }
    std::string title_;
    TextLookup titleLookup_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::shared_ptr<BarButtonItem> back_;
    bool hidesBack_ = false, supplementBack_ = false;
};

}  // namespace ui
