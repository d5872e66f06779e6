#pragma once

// ui::Control: a view that sends actions for events (touch down, touch up
// inside, value changed, editing events) to its targets. A target action is a
// function, usually capturing its receiver weakly (addTarget does that for a
// member function). The control keeps itself alive while it calls out, so an
// action may remove the control or close its screen.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Control states (a bit set; normal is 0).
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
    ControlStateFocused = 1u << 3,
    ControlStateApplication = 0x00FF0000u,
    ControlStateReserved = 0xFF000000u,
};

enum ControlEvents : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventPrimaryActionTriggered = 1u << 13,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool s);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    ControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(ControlContentHorizontalAlignment a) { hAlign_ = a; }
    ControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(ControlContentVerticalAlignment a) { vAlign_ = a; }

    // Adds an action for the events; `owner` (may be null) identifies it for
    // removeTarget and ends it when the owner expires.
    void addTarget(const std::shared_ptr<const void>& owner, Action action, unsigned events);
    // A member function of the receiver, held weakly.
    template <class T>
    void addTarget(const std::shared_ptr<T>& receiver, void (T::*method)(Control&), unsigned events) {
        std::weak_ptr<T> weak = receiver;
        addTarget(std::static_pointer_cast<const void>(receiver),
                  [weak, method](Control& sender) {
                      if (auto r = weak.lock()) ((*r).*method)(sender);
                  },
                  events);
    }
    // Removes the owner's actions for the events (every owner for nullptr).
    void removeTarget(const void* owner, unsigned events = ControlEventAllEvents);
    // Number of live actions for any of the events.
    std::size_t actionCount(unsigned events) const;
    unsigned allControlEvents() const;

    // Sends the actions of every event in the mask, in the order they were added.
    void sendActionsForControlEvents(unsigned events);

    // Touch tracking: touch down, drag, touch up inside or outside, cancel.
    void touchesBegan(const TouchSet& touches, const Event& event) override;
    void touchesMoved(const TouchSet& touches, const Event& event) override;
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void touchesCancelled(const TouchSet& touches, const Event& event) override;
    std::shared_ptr<View> hitTest(Point p, const Event* event) override;
    void describe(std::vector<std::string>& out) const override;

protected:
    // Called when the state bits change (buttons restyle).
    virtual void stateDidChange() {}
    // How far outside the bounds a drag still counts as inside.
    virtual double touchSlop() const { return 70; }

private:
    struct Target {
        bool hasOwner;
        std::weak_ptr<const void> owner;
        const void* ownerKey;
        Action action;
        unsigned events;
    };
    bool isInside(Point p) const;

    bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false, inside_ = false;
    ControlContentHorizontalAlignment hAlign_ = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment vAlign_ = ControlContentVerticalAlignment::Center;
    std::vector<std::shared_ptr<Target>> targets_;
};

}  // namespace ui
