/*
 * Implements an Animation's factory, its total run time and field-by-field copying. copy builds a
 * base Animation and fills it through the protected copyFieldsTo, which subclasses can also use.
 */
#include "platform/ui/Animation.h"

#include <cmath>

namespace ui {

std::shared_ptr<Animation> Animation::withKeyPath(std::string keyPath) {
    auto a = std::make_shared<Animation>();
    a->keyPath = std::move(keyPath);
    return a;
}

double Animation::totalDuration() const {
    // Repeating forever returns infinity whatever the delay.
    if (std::isinf(repeatCount)) return repeatCount;
    // A non-positive duration counts as 0.25, and autoreverse doubles one pass. A repeatCount at
    // or below 1 plays once; a count above 1, even a fractional one, scales the pass. Example:
    // duration 1, autoreverses, repeatCount 2.5 and delay 0.5 give 0.5 + 2×2.5 = 5.5.
    double once = (duration > 0 ? duration : 0.25) * (autoreverses ? 2 : 1);
    return beginDelay + once * (repeatCount > 1 ? repeatCount : 1);
}

std::shared_ptr<Animation> Animation::copy() const {
    auto a = std::make_shared<Animation>();
    copyFieldsTo(*a);
    return a;
}

void Animation::copyFieldsTo(Animation& other) const {
    auto* a = &other;
    a->keyPath = keyPath;
    a->fromValue = fromValue;
    a->toValue = toValue;
    a->byValue = byValue;
    a->duration = duration;
    a->beginDelay = beginDelay;
    a->repeatCount = repeatCount;
    a->autoreverses = autoreverses;
    a->removedOnCompletion = removedOnCompletion;
    a->cumulative = cumulative;
    a->timingFunction = timingFunction;
    a->fillMode = fillMode;
    a->delegate = delegate;
    a->completion = completion;
}

}  // namespace ui
