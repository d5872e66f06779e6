#pragma once

// A layer transition: the layer's new content comes in by the given type
// ("fade", "push", "moveIn", "reveal") from the side the subtype names
// ("fromLeft", "fromRight", "fromTop", "fromBottom"). Like every animation it
// is recorded on the layer and ends on the run-loop clock; add it under
// kTransitionKey as the platform does for a transition added without a key.

#include <memory>
#include <string>

#include "platform/ui/Animation.h"

namespace ui {

class Transition : public Animation {
public:
    static constexpr const char* kTransitionKey = "transition";
    static constexpr const char* kTypeFade = "fade";
    static constexpr const char* kTypePush = "push";
    static constexpr const char* kSubtypeFromLeft = "fromLeft";
    static constexpr const char* kSubtypeFromRight = "fromRight";
    static constexpr const char* kSubtypeFromTop = "fromTop";
    static constexpr const char* kSubtypeFromBottom = "fromBottom";

    static std::shared_ptr<Transition> make(std::string type, std::string subtype = {});

    std::string type = kTypeFade;
    std::string subtype;

    std::shared_ptr<Animation> copy() const override;
};

}  // namespace ui
