#pragma once

// The favourites grid's application button. The home screen only creates
// one lazily and, when it goes, stops observing "isIntersect" on the buttons
// of its selection list. `isIntersect` is observable by key: observers are
// told each change (old and new value). Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"

class YbButton;
namespace ui {
class GestureRecognizer;
}

class YbButtonDelegate {
public:
    virtual ~YbButtonDelegate() = default;
    virtual void deleteButton(YbButton&) {}
    virtual void buttonDidLongPress(YbButton&, ui::GestureRecognizer&) {}
    virtual void buttonDidPan(YbButton&, ui::GestureRecognizer&) {}
};

class YbButton : public ui::Button {
public:
    using Observer = std::function<void(YbButton&, bool oldValue, bool newValue)>;

    bool isIntersect() const { return isIntersect_; }
    void setIsIntersect(bool v);

    // Observation of a key by an owner; only "isIntersect" is observable.
    void addObserver(const void* owner, const std::string& keyPath, Observer observer);
    void removeObserver(const void* owner, const std::string& keyPath);
    std::size_t observerCount() const { return observers_.size(); }

    void setDelegate(std::weak_ptr<YbButtonDelegate> d) { delegate_ = std::move(d); }

private:
    struct Entry {
        const void* owner;
        Observer observer;
    };
    bool isIntersect_ = false;
    std::vector<Entry> observers_;
    std::weak_ptr<YbButtonDelegate> delegate_;
};
