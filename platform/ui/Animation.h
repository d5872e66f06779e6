#pragma once

// A layer animation: a key path animated from one value to another over a
// duration. The toolkit does not interpolate; it records the animation on the
// layer and, driven by the run loop's clock, reports its start and its end
// (finished, or not when removed early) to the delegate and the completion.

#include <any>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "platform/ui/Object.h"

namespace ui {

class Animation;

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    virtual void animationDidStart(Animation& animation) {}
    virtual void animationDidStop(Animation& animation, bool finished) {}
};

class Animation : public Object {
public:
    static constexpr double kRepeatForever = std::numeric_limits<double>::infinity();

    static std::shared_ptr<Animation> withKeyPath(std::string keyPath);

    std::string keyPath;
    std::any fromValue, toValue, byValue;
    double duration = 0.25;   // seconds; 0 means the default 0.25
    double beginDelay = 0;    // seconds after adding
    double repeatCount = 0;   // 0 and 1 play once; kRepeatForever never ends
    bool autoreverses = false;
    bool removedOnCompletion = true;
    bool cumulative = false;
    std::string timingFunction;  // "linear", "easeIn", ... (kept)
    std::string fillMode;        // "removed", "forwards", ... (kept)
    std::weak_ptr<AnimationDelegate> delegate;
    // Runs once when the animation stops (finished or removed).
    std::function<void(bool finished)> completion;

    // Seconds from adding to the end, infinity when it repeats forever.
    double totalDuration() const;
    // A copy of the same kind (what a layer keeps when the animation is added).
    virtual std::shared_ptr<Animation> copy() const;

protected:
    void copyFieldsTo(Animation& other) const;
};

}  // namespace ui
