/*
 * Builds transitions: make sets the type and subtype, and copy duplicates the common animation
 * fields through copyFieldsTo and then adds these two.
 */
#include "platform/ui/Transition.h"

namespace ui {

std::shared_ptr<Transition> Transition::make(std::string type, std::string subtype) {
    auto t = std::make_shared<Transition>();
    t->type = std::move(type);
    t->subtype = std::move(subtype);
    return t;
}

std::shared_ptr<Animation> Transition::copy() const {
    auto t = std::make_shared<Transition>();
    copyFieldsTo(*t);
    t->type = type;
    t->subtype = subtype;
    return t;
}

}  // namespace ui
