/*
 * Creates key-frame animations and copies them, the copy taking the base fields through
 * copyFieldsTo and then its values and key times.
 */
#include "platform/ui/KeyframeAnimation.h"

namespace ui {

std::shared_ptr<KeyframeAnimation> KeyframeAnimation::withKeyPath(std::string keyPath) {
    auto a = std::make_shared<KeyframeAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::shared_ptr<Animation> KeyframeAnimation::copy() const {
    auto a = std::make_shared<KeyframeAnimation>();
    copyFieldsTo(*a);
    a->values = values;
    a->keyTimes = keyTimes;
    return a;
}

}  // namespace ui
