/*
 * Draws a navigation bar for the top item of a stack of navigation items and keeps every live bar
 * in step with one process-wide appearance. Constructors and destructors add and remove bars from
 * a locked registry. setAppearance restyles each registered bar. A bar's own tint, bar tint, back
 * indicator and title attributes take precedence over the shared appearance. rebuild throws away
 * all subviews and creates the back button, left items, title and right items again from the top
 * and back items. layoutSubviews then packs the back button and left items from the left edge and
 * the right items from the right edge, and centres the title.
 */
#include "platform/ui/NavigationBar.h"

#include <algorithm>
#include <mutex>

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace ui {

namespace {
// The appearance and the bars alive, under one lock. The lock is held while
// the bars are restyled, so a bar ended on another thread meanwhile waits
// instead of leaving a dangling entry; it is recursive because restyling may
// create or end views on this thread.
struct AppearanceState {
    std::recursive_mutex lock;
    NavigationBar::Appearance appearance;
    std::vector<NavigationBar*> bars;
};
// Never destroyed: bars held by other process-wide objects end after static destruction began.
AppearanceState& state() {
    static auto* s = new AppearanceState;
    return *s;
}
// The hook is registered once during static initialisation. It only resets the shared appearance
// and does not restyle bars that already exist.
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] {
        std::lock_guard guard(state().lock);
        state().appearance = {};
    });
    return true;
}();
}  // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.bars.push_back(this);
    // applyAppearance reads appearance(), which takes the same lock again on this thread; the
    // recursive mutex allows that.
    applyAppearance();
}

NavigationBar::~NavigationBar() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.bars.erase(std::remove(s.bars.begin(), s.bars.end(), this), s.bars.end());
}

NavigationBar::Appearance NavigationBar::appearance() {
    auto& s = state();
    std::lock_guard guard(s.lock);
    return s.appearance;
}

void NavigationBar::setAppearance(Appearance appearance) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.appearance = std::move(appearance);
    const auto bars = s.bars;  // restyling may end a bar on this thread
    for (auto* bar : bars) {
        // The copy may name bars that ended during an earlier restyle in this loop, so each bar is
        // checked against the live list before use.
        if (std::find(s.bars.begin(), s.bars.end(), bar) == s.bars.end()) continue;
        bar->applyAppearance();
        // Only a bar that shows items is rebuilt, so its title attributes and back indicator pick
        // up the new appearance.
        if (bar->topItem()) bar->rebuild();
    }
}

void NavigationBar::applyAppearance() {
    View::setTintColor(tint_ ? tint_ : appearance().tintColor);
    setNeedsDisplay();
}

std::optional<Color> NavigationBar::barTintColor() const { return barTint_ ? barTint_ : appearance().barTintColor; }

Color NavigationBar::shownBarColor() const {
    // The bar's own background colour is used only when it is not fully transparent; otherwise the
    // bar tint is used, and without a bar tint a fixed light grey.
    if (auto own = backgroundColor(); own && own->a > 0) return *own;
    return barTintColor().value_or(Color::rgb(247, 247, 247));
}

void NavigationBar::setBarTintColor(std::optional<Color> c) {
    barTint_ = c;
    setNeedsDisplay();
}

TextAttributes NavigationBar::titleTextAttributes() const {
    auto attributes = appearance().titleTextAttributes;
    // The bar's own attributes are merged into a copy of the shared ones; the shared appearance
    // itself is left unchanged.
    attributes.merge(titleAttributes_);
    return attributes;
}

std::shared_ptr<Image> NavigationBar::backIndicatorImage() const {
    return backIndicator_ ? backIndicator_ : appearance().backIndicatorImage;
}

void NavigationBar::setBackIndicatorImage(std::shared_ptr<Image> i) {
    backIndicator_ = std::move(i);
    if (topItem()) rebuild();
}

void NavigationBar::setTintColor(std::optional<Color> c) {
    tint_ = c;
    applyAppearance();
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // The old items stop rebuilding this bar when they change.
    for (auto& i : items_) i->onChange = nullptr;
    items_ = std::move(items);
    rebuild();
}

void NavigationBar::setTitleTextAttributes(TextAttributes a) {
    titleAttributes_ = std::move(a);
    rebuild();
}

std::shared_ptr<View> NavigationBar::viewFor(const std::shared_ptr<BarButtonItem>& item) {
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    // Capturing the bar weakly means an item does not keep its bar alive. A change to any item
    // therefore rebuilds the whole bar, even for a custom view.
    item->onChange = [weak] {
        if (auto self = weak.lock()) self->rebuild();
    };
    if (auto custom = item->customView()) return custom;
    auto button = std::make_shared<Button>(ButtonType::System);
    if (!item->title().empty()) button->setTitle(item->title(), ControlStateNormal);
    if (item->image()) button->setImage(item->image(), ControlStateNormal);
    if (item->tintColor()) button->setTintColor(item->tintColor());
    button->setEnabled(item->isEnabled());
    button->setTag(item->tag());
    button->setAccessibilityLabel(item->accessibilityLabel());
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addTarget(nullptr, [weakItem](Control&) {
        if (auto i = weakItem.lock()) i->trigger();
    }, ControlEventTouchUpInside);
    // The size set here is the frame size that layoutSubviews keeps; layout only moves the view.
    button->sizeToFit();
    return button;
}

void NavigationBar::rebuild() {
    // The list is copied first because removing a subview changes the live list while it is being
    // walked.
    auto children = subviews();
    for (auto& c : children) c->removeFromSuperview();
    backButton_.reset();
    titleLabel_.reset();
    titleView_.reset();
    leftViews_.clear();
    rightViews_.clear();
    auto top = topItem();
    if (!top) return;
    std::weak_ptr<NavigationBar> weak = sharedAs<NavigationBar>();
    top->onChange = [weak] {
        if (auto self = weak.lock()) self->rebuild();
    };
    // The back button needs an item below the top one. The top item must not hide it, and it must
    // either have no left items or let them sit beside the back button.
    if (auto back = backItem(); back && !top->hidesBackButton() &&
                                (top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton())) {
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        // The "Back" fallback applies only when the back item has no back bar button item. An
        // explicit back bar button item with an empty title gives an empty button.
        if (title.empty() && !back->backBarButtonItem()) title = "Back";
        backButton_ = std::make_shared<Button>(ButtonType::System);
        backButton_->setTitle(title, ControlStateNormal);
        if (auto image = backIndicatorImage()) backButton_->setImage(image, ControlStateNormal);
        backButton_->setAccessibilityIdentifier("Back");
        backButton_->addTarget(nullptr, [weak](Control&) {
            if (auto self = weak.lock(); self && self->onBack) self->onBack();
        }, ControlEventTouchUpInside);
        backButton_->sizeToFit();
        addSubview(backButton_);
    }
    for (auto& item : top->leftBarButtonItems()) {
        auto v = viewFor(item);
        leftViews_.push_back(v);
        addSubview(v);
    }
    if (auto tv = top->titleView()) {
        titleView_ = tv;
        addSubview(tv);
    } else if (!top->title().empty()) {
        titleLabel_ = std::make_shared<Label>();
        titleLabel_->setText(top->title());
        const auto attributes = titleTextAttributes();
        titleLabel_->setFont(attributes.font.value_or(Font::boldSystemFont(17)));
        if (attributes.foregroundColor) titleLabel_->setTextColor(*attributes.foregroundColor);
        titleLabel_->setTextAlignment(TextAlignment::Center);
        titleLabel_->sizeToFit();
        addSubview(titleLabel_);
    }
    for (auto& item : top->rightBarButtonItems()) {
        auto v = viewFor(item);
        rightViews_.push_back(v);
        addSubview(v);
    }
    setNeedsLayout();
    // The bar is laid out at once, so the new subviews have their positions before the next draw.
    layoutIfNeeded();
}

void NavigationBar::layoutSubviews() {
    auto b = bounds();
    auto centreY = [&](View& v) {
        auto f = v.frame();
        v.setFrame({f.x(), (b.height() - f.height()) / 2, f.width(), f.height()});
    };
    // Every item keeps an 8-point gap from the edges and from its neighbours.
    double x = 8;
    if (backButton_) {
        auto f = backButton_->frame();
        backButton_->setFrame({x, 0, f.width(), f.height()});
        centreY(*backButton_);
        x += f.width() + 8;
    }
    for (auto& v : leftViews_) {
        auto f = v->frame();
        v->setFrame({x, 0, f.width(), f.height()});
        centreY(*v);
        x += f.width() + 8;
    }
    double right = b.width() - 8;
    for (auto& v : rightViews_) {
        auto f = v->frame();
        right -= f.width();
        v->setFrame({right, 0, f.width(), f.height()});
        centreY(*v);
        right -= 8;
    }
    if (auto t = titleView_ ? titleView_ : std::static_pointer_cast<View>(titleLabel_)) {
        auto f = t->frame();
        // The title gets the same room on both sides, measured from the larger of the left items'
        // reach and the right items' inset, so it stays centred. On a 320-wide bar where the left
        // side ends at 80 and the right items start at 260, that room is 320 − 2 × 80 = 160. A
        // 200-wide title is then cut to 160 and placed at x = 80.
        double w = std::min(f.width(), std::max(0.0, b.width() - 2 * std::max(x, b.width() - right)));
        t->setFrame({(b.width() - w) / 2, (b.height() - f.height()) / 2, w, f.height()});
    }
}

// The bar's title, bar tint and effective title font and colour are added before the lines that
// the base view adds.
void NavigationBar::describe(std::vector<std::string>& out) const {
    if (auto top = topItem(); top && !top->title().empty()) out.push_back("title=" + quoteForDump(top->title()));
    if (auto bar = barTintColor()) out.push_back("barTint=" + bar->hexString());
    const auto attributes = titleTextAttributes();
    if (attributes.font) out.push_back("titleFont=" + quoteForDump(attributes.font->description()));
    if (attributes.foregroundColor) out.push_back("titleColor=" + attributes.foregroundColor->hexString());
    View::describe(out);
}

}  // namespace ui
