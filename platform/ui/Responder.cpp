/*
 * Keeps one application-wide first responder in a weak static pointer and passes unhandled touches
 * up the chain of next responders. becomeFirstResponder asks the current holder to resign first,
 * and the changing flag is set only during that resignation. A shared-instance reset clears both.
 */
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Responder.h"

#include "platform/ui/Touch.h"

namespace ui {

namespace {
std::weak_ptr<Responder>& firstResponder() {
    // Weak, so a responder that is destroyed stops being first responder without resigning.
    static std::weak_ptr<Responder> current;
    return current;
}
bool changing = false;
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] {
        firstResponder().reset();
        changing = false;
    });
    return true;
}();
}  // namespace

bool Responder::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !mayBecomeFirstResponderNow()) return false;
    if (auto current = firstResponder().lock()) {
        // isChangingFirstResponder reads true only inside this resign call, so the resigning
        // responder's hooks can tell a handover from a plain resign.
        changing = true;
        bool resigned = current->resignFirstResponder();
        changing = false;
        if (!resigned) return false;
    }
    auto self = sharedAs<Responder>();
    // A responder not owned by a shared_ptr cannot be stored, so it cannot take the role.
    if (!self) return false;
    firstResponder() = self;
    didBecomeFirstResponder();
    return true;
}

bool Responder::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder()) return false;
    // The role is cleared before the hook runs, so isFirstResponder is already false inside
    // didResignFirstResponder.
    firstResponder().reset();
    didResignFirstResponder();
    return true;
}

bool Responder::isFirstResponder() const {
    auto current = firstResponder().lock();
    return current && current.get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() { return firstResponder().lock(); }
bool Responder::isChangingFirstResponder() { return changing; }

void Responder::touchesBegan(const TouchSet& t, const Event& e) {
    // Without a next responder the touches stop here.
    if (auto next = nextResponder()) next->touchesBegan(t, e);
}
void Responder::touchesMoved(const TouchSet& t, const Event& e) {
    if (auto next = nextResponder()) next->touchesMoved(t, e);
}
void Responder::touchesEnded(const TouchSet& t, const Event& e) {
    if (auto next = nextResponder()) next->touchesEnded(t, e);
}
void Responder::touchesCancelled(const TouchSet& t, const Event& e) {
    if (auto next = nextResponder()) next->touchesCancelled(t, e);
}

}  // namespace ui
