#pragma once

// ui::Responder: the chain that receives touches and holds the first
// responder (the text input that the keyboard types into). Views pass touches
// they do not handle to their next responder: their screen, then their superview.

#include <memory>
#include <vector>

#include "platform/ui/Object.h"

namespace ui {

class Touch;
struct Event;
using TouchSet = std::vector<std::shared_ptr<Touch>>;

class Responder : public Object {
public:
    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    // Takes the first-responder role (resigning the current holder first).
    // false when this responder cannot, or the current holder refuses to resign.
    virtual bool becomeFirstResponder();
    // Gives the role up; false when this responder refuses.
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // The current first responder of the application, if any.
    static std::shared_ptr<Responder> currentFirstResponder();
    // True while the role passes from one responder to another.
    static bool isChangingFirstResponder();

    // Touch handlers; the defaults pass the touches to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event);
    virtual void touchesMoved(const TouchSet& touches, const Event& event);
    virtual void touchesEnded(const TouchSet& touches, const Event& event);
    virtual void touchesCancelled(const TouchSet& touches, const Event& event);

protected:
    // Hooks around the role change (keyboard show and hide, editing state).
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}
    // Subclasses may refuse the role for their own reasons (a view outside a window).
    virtual bool mayBecomeFirstResponderNow() const { return true; }
};

}  // namespace ui
