// The layout "QZHomeVeyViewController" of the alternative home screen: the
// banner, the store row (title, button, second text, arrow) and the line
// under it. The screen places them; the layout gives their looks and
// connects the store button to turnToAppStoreViewController.
#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"
#include "view/QZImageTool.h"

namespace {

// Creates a default-constructed view of type V, tags it with `id` as its accessibility identifier
// and adds it to `parent`. The order of the calls in build therefore sets the stacking: views made
// later lie above views made earlier.
template <class V>
std::shared_ptr<V> make(const char* id, const std::shared_ptr<ui::View>& parent) {
    auto v = std::make_shared<V>();
    v->setAccessibilityIdentifier(id);
    parent->addSubview(v);
    return v;
}

// Builds the root view and its children for `owner`. The outlets are handed over and the store
// button is connected only when `owner` is a QZHomeVeyViewController; for any other owner the
// views are still built, but taps on the store row do nothing.
std::vector<std::shared_ptr<ui::Object>> build(const std::shared_ptr<ui::Object>& owner) {
    // The root starts at the main screen's bounds and then follows its superview's width and
    // height through the autoresizing mask.
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setAccessibilityIdentifier(QZHomeVeyViewController::kLayoutName);
    root->setBackgroundColor(ui::Color::white());
    root->setAutoresizingMask(ui::View::FlexibleWidth | ui::View::FlexibleHeight);

    auto banner = make<ui::ImageView>("hearderImageView", root);
    banner->setContentMode(ui::ContentMode::ScaleAspectFill);
    banner->setClipsToBounds(true);
    banner->setBackgroundColor(ui::Color::rgb(78, 161, 255));

    // The button lies under the row's texts and takes the row's taps.
    auto store = make<ui::Button>("appstoreButton", root);
    store->setBackgroundColor(ui::Color::clear());

    auto title = make<ui::Label>("noteLabel", root);
    title->setFont(ui::Font::boldSystemFont(15));
    title->setTextColor(ui::Color::rgb(51, 51, 51));

    auto more = make<ui::Label>("messLabel", root);
    more->setFont(ui::Font::systemFont(13));
    more->setTextColor(ui::Color::white(0.6));
    more->setTextAlignment(ui::TextAlignment::Right);

    auto arrow = make<ui::ImageView>("noteImageView", root);
    arrow->setImage(QZImageTool::imageFormBundleImageName("RightArrow_H"));
    arrow->setContentMode(ui::ContentMode::ScaleAspectFit);

    auto line = make<ui::View>("lineView", root);
    line->setBackgroundColor(ui::Color::white(0.9));

    if (auto screen = std::dynamic_pointer_cast<QZHomeVeyViewController>(owner)) {
        screen->setOutlets({banner, title, store, more, arrow, line});
        // The tap closure holds the screen only weakly, so the button does not keep the screen
        // alive. Once the screen is gone, a tap does nothing.
        std::weak_ptr<QZHomeVeyViewController> weak = screen;
        store->addTarget(
            std::static_pointer_cast<const void>(screen),
            [weak](ui::Control&) {
                if (auto self = weak.lock()) self->turnToAppStoreViewController();
            },
            ui::ControlEventTouchUpInside);
    }
    // Only the root is returned. Its children reach the screen through the outlets and the root's
    // subviews.
    return {root};
}

}  // namespace

// Registers build under kLayoutName, so the class registry can make this layout by that name.
void QZHomeVeyViewController::registerLayout() { ui::ClassRegistry::shared().registerInterface(kLayoutName, build); }
