/*
 * Implements a layer whose frame, background colour, hidden state and opacity are forwarded to its
 * owning view when view_ is set, and kept in its own fields otherwise. Sublayers are owned through
 * sublayers_, each child keeping a raw back pointer that insertSublayer, removeFromSuperlayer and
 * the destructor keep in step. addAnimation stores a copy per key and schedules start and end
 * callbacks that hold the layer only weakly. Both timed ends and removals go through
 * finishAnimation, the one place that reports an end and drops or marks the record.
 */
#include "platform/ui/Layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace ui {

namespace {
// About a century: beyond this an animation's end is never scheduled.
constexpr double kLongestTimedAnimationSeconds = 3.0e9;
}  // namespace

Layer::Layer() = default;

Layer::~Layer() {
    // Children may outlive this layer through other owners, so their raw back pointer is cleared;
    // a later removeFromSuperlayer on them then returns at once.
    for (auto& s : sublayers_) s->superlayer_ = nullptr;
}

Rect Layer::frame() const { return view_ ? view_->frame() : frame_; }
void Layer::setFrame(const Rect& f) {
    if (view_) view_->setFrame(f);
    else frame_ = f;
}
std::optional<Color> Layer::backgroundColor() const { return view_ ? view_->backgroundColor() : backgroundColor_; }
void Layer::setBackgroundColor(std::optional<Color> c) {
    if (view_) view_->setBackgroundColor(c);
    else backgroundColor_ = c;
}
bool Layer::isHidden() const { return view_ ? view_->isHidden() : hidden_; }
void Layer::setHidden(bool h) {
    if (view_) view_->setHidden(h);
    else hidden_ = h;
}
double Layer::opacity() const { return view_ ? view_->alpha() : opacity_; }
void Layer::setOpacity(double o) {
    if (view_) view_->setAlpha(o);
    else opacity_ = o;
}

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) { insertSublayer(layer, sublayers_.size()); }

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // keep owns the layer while removeFromSuperlayer erases it from its old parent, in case that
    // entry held the last reference.
    auto keep = layer;
    // Removal comes first, so index counts positions after it: with [A, B, C], inserting A at 2
    // gives [B, C, A].
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), layer);
    layer->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
    if (!superlayer_) return;
    auto* parent = superlayer_;
    // Cleared before the erase, so code run while the entry is destroyed sees no parent.
    superlayer_ = nullptr;
    std::erase_if(parent->sublayers_, [this](const auto& l) { return l.get() == this; });
}

std::shared_ptr<Layer> Layer::superlayer() const {
    // Yields null when the parent is not owned by any shared_ptr, since its weak_from_this() is
    // then empty.
    return superlayer_ ? std::dynamic_pointer_cast<Layer>(superlayer_->weak_from_this().lock()) : nullptr;
}

void Layer::addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key) {
    if (!animation) return;
    // An animation already under the key is stopped first, reporting finished = false.
    removeAnimation(key);
    auto copy = animation->copy();
    animations_.push_back({key, copy, false});
    std::weak_ptr<Layer> weak = sharedAs<Layer>();
    auto delay = std::chrono::duration<double>(copy->beginDelay);
    // Both callbacks hold the layer weakly, so a pending timer does not keep it alive.
    dispatch::mainloop::after(std::chrono::duration_cast<std::chrono::nanoseconds>(delay), [weak, copy] {
        auto self = weak.lock();
        if (!self) return;
        if (auto d = copy->delegate.lock()) d->animationDidStart(*copy);
    });
    double total = copy->totalDuration();
    // A repeat count as large as the greatest float runs for longer than the
    // clock can count: such an animation, like an endless one, never ends.
    if (!std::isfinite(total) || total > kLongestTimedAnimationSeconds) return;
    // A 2 s animation ends after 2e9 ns; the cap of 3e9 s converts to 3e18 ns, inside the signed
    // 64-bit range of nanoseconds.
    auto after = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(total));
    dispatch::mainloop::after(after, [weak, key, copy] {
        if (auto self = weak.lock()) self->finishAnimation(key, copy, true);
    });
}

void Layer::finishAnimation(const std::string& key, const std::shared_ptr<Animation>& animation, bool finished) {
    // Matching the pointer as well as the key makes the end timer of a replaced animation find
    // nothing here.
    auto it = std::find_if(animations_.begin(), animations_.end(),
                           [&](const auto& a) { return a.key == key && a.animation == animation; });
    if (it == animations_.end()) return;  // removed before, already reported
    bool reported = it->ended;
    if (!finished || animation->removedOnCompletion) animations_.erase(it);
    else it->ended = true;
    if (reported) return;  // kept after it finished: its end was told once
    // Delegate or completion code may drop the last owner of this layer, so it is held until both
    // have run.
    auto keepAlive = weak_from_this().lock();
    if (auto d = animation->delegate.lock()) d->animationDidStop(*animation, finished);
    // exchange clears completion before calling it, so it runs at most once.
    if (auto done = std::exchange(animation->completion, nullptr)) done(finished);
}

void Layer::removeAnimation(const std::string& key) {
    auto it = std::find_if(animations_.begin(), animations_.end(), [&](const auto& a) { return a.key == key; });
    if (it == animations_.end()) return;
    // Copied first: finishAnimation erases the record, which would destroy a reference into it.
    auto animation = it->animation;
    finishAnimation(key, animation, false);
}

void Layer::removeAllAnimations() {
    while (!animations_.empty()) removeAnimation(animations_.front().key);
}

std::shared_ptr<Animation> Layer::animationForKey(const std::string& key) const {
    for (const auto& a : animations_)
        if (a.key == key) return a.animation;
    return nullptr;
}

std::vector<std::string> Layer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& a : animations_) keys.push_back(a.key);
    return keys;
}

}  // namespace ui
