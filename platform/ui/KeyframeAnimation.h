#pragma once

// A key-frame animation: a key path that runs through a list of values (with
// optional key times) over the duration, repeated repeatCount times. Added to
// and removed from a layer under a key like any animation; the layer keeps a
// copy, so changing this object afterwards does not touch a running one.

#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Animation.h"

namespace ui {

class KeyframeAnimation : public Animation {
public:
    static std::shared_ptr<KeyframeAnimation> withKeyPath(std::string keyPath);

    std::vector<std::any> values;
    std::vector<double> keyTimes;  // 0 to 1, one per value; empty spreads the values evenly

    std::shared_ptr<Animation> copy() const override;
};

}  // namespace ui
