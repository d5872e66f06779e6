#pragma once

// ui::Layer: the drawing properties of a view (corner radius, border,
// clipping, mask, shadow) and standalone layers added as sublayers. A view's
// own layer shares the view's frame, background colour, hidden state and alpha.
// Animations added to a layer are recorded and end on the run loop's clock.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Object.h"

namespace ui {

class Animation;
class Image;
class View;

class Layer : public Object {
public:
    Layer();
    ~Layer() override;

    Rect frame() const;
    void setFrame(const Rect& frame);
    Rect bounds() const { return {{0, 0}, frame().size}; }
    std::optional<Color> backgroundColor() const;
    void setBackgroundColor(std::optional<Color> color);
    bool isHidden() const;
    void setHidden(bool hidden);
    double opacity() const;
    void setOpacity(double opacity);

    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r) { cornerRadius_ = r; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double w) { borderWidth_ = w; }
    std::optional<Color> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> c) { borderColor_ = c; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    // A layer whose shape (for a shape layer, its path) cuts out what shows.
    std::shared_ptr<Layer> mask() const { return mask_; }
    void setMask(std::shared_ptr<Layer> mask) { mask_ = std::move(mask); }

    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { shadowColor_ = c; }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { shadowOffset_ = s; }
    double shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(double r) { shadowRadius_ = r; }
    double shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(double o) { shadowOpacity_ = o; }

    std::shared_ptr<Image> contents() const { return contents_; }
    void setContents(std::shared_ptr<Image> image) { contents_ = std::move(image); }
    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Sublayers, drawn above the view's own content in order.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    void insertSublayer(const std::shared_ptr<Layer>& layer, std::size_t index);
    void removeFromSuperlayer();
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<Layer> superlayer() const;

    // Adds a copy of the animation under the key (replacing one under the same
    // key, which stops unfinished). It ends after its total duration on the
    // run-loop clock: the delegate hears animationDidStop(finished = true) and
    // the completion runs; it is then removed when removedOnCompletion.
    void addAnimation(const std::shared_ptr<Animation>& animation, const std::string& key);
    // Stops the animation (finished = false).
    void removeAnimation(const std::string& key);
    void removeAllAnimations();
    std::shared_ptr<Animation> animationForKey(const std::string& key) const;
    std::vector<std::string> animationKeys() const;

    // The view the layer belongs to (nullptr for a standalone layer).
    View* view() const { return view_; }

private:
    friend class View;
    void finishAnimation(const std::string& key, const std::shared_ptr<Animation>& animation, bool finished);

    View* view_ = nullptr;  // owner, cleared by the view's destructor
    Rect frame_;
    std::optional<Color> backgroundColor_;
    bool hidden_ = false;
    double opacity_ = 1;
    double cornerRadius_ = 0, borderWidth_ = 0;
    std::optional<Color> borderColor_;
    bool masksToBounds_ = false;
    std::shared_ptr<Layer> mask_;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -3};
    double shadowRadius_ = 3, shadowOpacity_ = 0;
    std::shared_ptr<Image> contents_;
    std::string name_;
    std::vector<std::shared_ptr<Layer>> sublayers_;
    Layer* superlayer_ = nullptr;  // cleared when removed or when the superlayer goes
    struct Running {
        std::string key;
        std::shared_ptr<Animation> animation;
        bool ended;  // finished and kept (removedOnCompletion false)
    };
    std::vector<Running> animations_;
};

}  // namespace ui
