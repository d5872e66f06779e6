#pragma once

// ui::View: a rectangle on screen with subviews. Frame (in the superview's
// coordinates) and bounds, tag, hidden, alpha, background and tint colours,
// user interaction, a layer for corners, borders, clipping and masks, layout
// by explicit frames or constraints (laid out on the next run-loop turn after
// setNeedsLayout, or at once by layoutIfNeeded), gesture recognizers and
// touches. Views are shared_ptr; the superview link is weak (cleared when the
// superview goes). Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RecentRecords.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/Responder.h"

namespace ui {

class ConstraintMaker;
class GestureRecognizer;
class Layer;
class ViewController;
class Window;

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center, Top, Bottom, Left, Right };

enum class LayoutAxis { Horizontal, Vertical };

// View animation options (kept with the recorded animation).
enum ViewAnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionAllowUserInteraction = 1u << 1,
    AnimationOptionBeginFromCurrentState = 1u << 2,
    AnimationOptionRepeat = 1u << 3,
    AnimationOptionAutoreverse = 1u << 4,
    AnimationOptionCurveEaseInOut = 0,
    AnimationOptionCurveEaseIn = 1u << 16,
    AnimationOptionCurveEaseOut = 2u << 16,
    AnimationOptionCurveLinear = 3u << 16,
    AnimationOptionTransitionFlipFromLeft = 1u << 20,
    AnimationOptionTransitionCrossDissolve = 5u << 20,
};

// One view animation as recorded: its timing and whether it has completed.
struct ViewAnimationRecord {
    double duration = 0;
    double delay = 0;
    unsigned options = 0;
    double startedAt = 0;  // run-loop clock seconds
    bool completed = false;
    bool finished = false;
};

class View : public Responder {
public:
    explicit View(const Rect& frame = {});
    ~View() override;

    // ---- geometry
    Rect frame() const { return frame_; }
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return {boundsOrigin_, frame_.size}; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return frame_.center(); }
    void setCenter(Point c);
    // Kept for drawing (rotations and scales of overlays); frames, layout and
    // hit testing do not apply it.
    const AffineTransform& transform() const { return transform_; }
    void setTransform(const AffineTransform& t) { transform_ = t; }

    // ---- hierarchy
    std::shared_ptr<View> superview() const;
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    // Adds on top (moving the view out of its old superview).
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, std::size_t index);
    void insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendantOfView(const View* view) const;
    // The window the view is in (nullptr when it is in none).
    std::shared_ptr<Window> window() const;
    // This view or the first descendant (depth first) with the tag.
    std::shared_ptr<View> viewWithTag(long tag);

    // ---- appearance and state
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool h);
    double alpha() const { return alpha_; }
    void setAlpha(double a);
    // The alpha a picture shows: while an animation changes the alpha, the more visible end of
    // the fade (what appears shows at once, what fades out stays until the fade is over).
    double shownAlpha() const;
    std::optional<Color> backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<Color> c);
    // The tint set here, else the superview's, else the system blue.
    Color tintColor() const;
    virtual void setTintColor(std::optional<Color> c);
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    bool clipsToBounds() const;
    void setClipsToBounds(bool c);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool o) { opaque_ = o; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    // How the view follows a resize of its superview: the flexible parts
    // (margins, width, height) share the change in proportion to their sizes
    // (equally when all are 0); the others keep theirs.
    enum AutoresizingMask : unsigned {
        AutoresizingNone = 0,
        FlexibleLeftMargin = 1,
        FlexibleWidth = 2,
        FlexibleRightMargin = 4,
        FlexibleTopMargin = 8,
        FlexibleHeight = 16,
        FlexibleBottomMargin = 32,
    };
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    const std::shared_ptr<Layer>& layer() const { return layer_; }

    const std::string& accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }
    const std::string& accessibilityLabel() const { return accessibilityLabel_; }
    void setAccessibilityLabel(std::string l) { accessibilityLabel_ = std::move(l); }

    // True when the view and all its superviews are shown (not hidden, alpha > 0.01).
    bool isVisibleInHierarchy() const;

    // ---- layout
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view and its subviews now when they need it.
    void layoutIfNeeded();
    // Places the subviews. The base applies the constraints of the subtree.
    virtual void layoutSubviews();
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    // The size the subviews' constraints need at the target width (the height as small as they allow).
    Size systemLayoutSizeFittingSize(Size target);
    // The size the content wants; a negative component means none.
    virtual Size intrinsicContentSize() const { return {-1, -1}; }
    // The intrinsic size when laid out at `width` (text that wraps); default intrinsicContentSize().
    virtual Size intrinsicContentSizeForWidth(double width) const { return intrinsicContentSize(); }
    virtual bool intrinsicHeightDependsOnWidth() const { return false; }
    void invalidateIntrinsicContentSize() { setNeedsLayoutOfSuperviews(); }
    // Marks this view and every superview for layout (a constraint changed).
    void setNeedsLayoutOfSuperviews();
    float contentHuggingPriority(LayoutAxis axis) const { return hugging_[axis == LayoutAxis::Vertical]; }
    void setContentHuggingPriority(float p, LayoutAxis axis) { hugging_[axis == LayoutAxis::Vertical] = p; }
    float contentCompressionResistancePriority(LayoutAxis axis) const { return compression_[axis == LayoutAxis::Vertical]; }
    void setContentCompressionResistancePriority(float p, LayoutAxis axis) {
        compression_[axis == LayoutAxis::Vertical] = p;
    }

    // ---- constraints (held by their first item)
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool t) { translatesMask_ = t; }
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(const std::shared_ptr<LayoutConstraint>& c);
    void removeConstraint(const std::shared_ptr<LayoutConstraint>& c);
    std::vector<std::shared_ptr<LayoutConstraint>> makeConstraints(const std::function<void(ConstraintMaker&)>& block);
    std::vector<std::shared_ptr<LayoutConstraint>> updateConstraints(const std::function<void(ConstraintMaker&)>& block);
    std::vector<std::shared_ptr<LayoutConstraint>> remakeConstraints(const std::function<void(ConstraintMaker&)>& block);
    LayoutAnchor anchor(LayoutAttribute a) { return {sharedAs<View>(), a, LayoutGuide::None}; }
    LayoutAnchor safeAreaAnchor(LayoutAttribute a) { return {sharedAs<View>(), a, LayoutGuide::SafeArea}; }
    // The whole safe-area guide: equalTo(guide) relates each attribute to the guide's same one.
    LayoutAnchor safeAreaGuide() { return {sharedAs<View>(), LayoutAttribute::NotAnAttribute, LayoutGuide::SafeArea}; }
    LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
    LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }
    LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
    LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
    LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::Leading); }
    LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::Trailing); }
    LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::Width); }
    LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::Height); }
    LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::CenterX); }
    LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::CenterY); }
    // Parts of the view covered by the status bar, bars and the screen's
    // rounded edges (from the window's insets and the screen's own additions).
    EdgeInsets safeAreaInsets() const;
    const EdgeInsets& additionalSafeAreaInsets() const { return additionalSafeArea_; }
    void setAdditionalSafeAreaInsets(EdgeInsets i);

    // ---- drawing
    // Marks the content for redrawing; counted, so tests can see redraws.
    void setNeedsDisplay();
    bool needsDisplay() const { return needsDisplay_; }
    int displayCount() const { return displayCount_; }
    // Draws when marked (calls draw) and clears the mark.
    void displayIfNeeded();
    virtual void draw(const Rect& rect) {}

    // ---- coordinates and hit testing
    Point convertPointTo(Point p, const View* to) const;
    Point convertPointFrom(Point p, const View* from) const;
    Rect convertRectTo(const Rect& r, const View* to) const;
    Rect convertRectFrom(const Rect& r, const View* from) const;
    virtual bool pointInside(Point p, const Event* event) const;
    // The deepest visible, interactive view under the point (own coordinates).
    virtual std::shared_ptr<View> hitTest(Point p, const Event* event);

    // ---- gestures and editing
    void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& g);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Resigns the first responder when it is this view or inside it.
    bool endEditing(bool force);

    std::shared_ptr<Responder> nextResponder() const override;
    // The screen whose root view this is (nullptr for other views).
    std::shared_ptr<ViewController> owningViewController() const;

    // ---- awaking from an interface builder
    virtual void awakeFromNib() {}

    // ---- animations: the block runs at once; the completion runs after
    // delay + duration on the run-loop clock with finished = true.
    using AnimationBlock = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animate(double duration, AnimationBlock animations, Completion completion = {});
    static void animate(double duration, double delay, unsigned options, AnimationBlock animations,
                        Completion completion = {});
    static void animateSpring(double duration, double delay, double damping, double velocity, unsigned options,
                              AnimationBlock animations, Completion completion = {});
    static void transition(const std::shared_ptr<View>& view, double duration, unsigned options,
                           AnimationBlock animations, Completion completion = {});
    static void performWithoutAnimation(const AnimationBlock& block);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // True while an animation block runs.
    static bool isInAnimationBlock();
    // The view animations since the last reset, in order: how many there
    // were, and the last kKeptAnimations by their numbers (tests).
    static constexpr std::size_t kKeptAnimations = 256;
    static const foundation::RecentRecords<ViewAnimationRecord>& animationHistory();
    static void resetAnimationHistory();

    // ---- dumps: "key=value" texts that ui::dump prints after the frame.
    virtual void describe(std::vector<std::string>& out) const;

    // Every window lays out views that need it on the next run-loop turn; tests
    // may force the pass.
    static void runLayoutPass();

protected:
    virtual void willMoveToSuperview(View* newSuperview) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) {}
    virtual void didMoveToWindow() {}
    // The tint the view shows has changed: its own was set, an ancestor's was, or it moved.
    virtual void tintColorDidChange() {}
    virtual void didAddSubview(View* subview) {}
    virtual void willRemoveSubview(View* subview) {}
    bool mayBecomeFirstResponderNow() const override;

private:
    // Tells the view and the descendants that take their tint from it.
    void notifyTintChange();
    // Moves and sizes the subviews that have an autoresizing mask after a resize from `before`.
    void autoresizeSubviews(Size before);
    friend class ViewController;
    friend class Window;
    void detachChild(View* child);
    void attachChild(const std::shared_ptr<View>& child, std::size_t index);
    void notifyWindowChange(Window* newWindow, bool after);
    Window* windowRaw() const;
    void layoutSubtree();
    // When the innermost animation block running ends (run-loop clock seconds); 0 outside an animated one.
    static double runningAnimationEnd();

    Rect frame_;
    Point boundsOrigin_;
    AffineTransform transform_;
    View* superview_ = nullptr;  // weak: the superview clears it when it goes
    std::vector<std::shared_ptr<View>> subviews_;
    long tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    double fadeFrom_ = 1, fadeEnds_ = 0;  // the alpha before the running fade, and when it ends
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    bool userInteractionEnabled_ = true;
    bool multipleTouch_ = false;
    bool opaque_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    unsigned autoresizingMask_ = 0;
    std::shared_ptr<Layer> layer_;
    std::string accessibilityIdentifier_, accessibilityLabel_;
    bool needsLayout_ = true;
    bool needsDisplay_ = true;
    int displayCount_ = 0;
    float hugging_[2] = {LayoutPriority::DefaultLow, LayoutPriority::DefaultLow};
    float compression_[2] = {LayoutPriority::DefaultHigh, LayoutPriority::DefaultHigh};
    bool translatesMask_ = true;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
    EdgeInsets additionalSafeArea_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    ViewController* viewController_ = nullptr;  // set while this is a screen's root view
};

}  // namespace ui
