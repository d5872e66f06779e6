/*
 * Carries out the screen steps shared across screens. It creates a screen from the class registry
 * and pushes it, pins a view to the safe area or to the root's plain edges depending on the system
 * version, and gives a screen a back item whose title is looked up in the current language each
 * time it shows.
 */
#include "controllers/base/QZScreenSteps.h"

#include <any>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace qzscreen {

std::shared_ptr<ui::ViewController> pushScreenNamed(ui::ViewController& screen, const std::string& className,
                                                    const char* logPrefix, const std::shared_ptr<ui::Object>& delegate,
                                                    bool animated) {
    auto& registry = ui::ClassRegistry::shared();
    // The dynamic cast gives null both when no class is registered under the name and when the
    // class is not a view controller; both cases take the logged "no screen class" path.
    auto next = std::dynamic_pointer_cast<ui::ViewController>(registry.create(className));
    if (!next) {
        QZLOGF("%s: no screen class %s is registered; nothing opens", logPrefix, className.c_str());
        return nullptr;
    }
    // A delegate that cannot be set is only logged; the screen is still pushed, without it.
    if (delegate && !registry.setValue(*next, "delegate", std::any(delegate)))
        QZLOGF("%s: %s takes no delegate", logPrefix, className.c_str());
    auto navigation = screen.navigationController();
    // With no navigation controller, the new screen has been made (and given its delegate) but is
    // dropped, and the caller gets null as if nothing opened.
    if (!navigation) return nullptr;
    navigation->pushViewController(next, animated);
    return next;
}

void pinToSafeArea(const std::shared_ptr<ui::View>& view, const std::shared_ptr<ui::View>& root) {
    // Safe-area anchors are used only from major version 11; earlier systems pin all four sides to
    // root itself.
    if (ui::Device::current().systemMajorVersion() >= 11) {
        view->makeConstraints([&](ui::ConstraintMaker& make) {
            make.top().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Top));
            make.left().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Left));
            make.right().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Right));
            make.bottom().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Bottom));
        });
    } else {
        view->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    }
}

void setBackTitle(ui::ViewController& screen, std::string key) {
    // The item starts with an empty title and no action; the lookup set next supplies its text.
    auto item = std::make_shared<ui::BarButtonItem>(std::string(), ui::BarButtonItemStyle::Plain, nullptr);
    // A lookup rather than a fixed string, so a later change of language shows up the next time
    // the bar draws the item.
    item->setTitleLookup(QZLocalizedLookup(std::move(key)));
    screen.navigationItem()->setBackBarButtonItem(std::move(item));
}

}  // namespace qzscreen
