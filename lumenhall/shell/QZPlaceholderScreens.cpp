#include "shell/QZPlaceholderScreens.h"

#include <memory>
#include <string>

#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "controllers/base/QZViewController.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Label.h"

namespace {

class QZPlaceholderScreen : public QZViewController {
public:
    explicit QZPlaceholderScreen(std::string heading) : heading_(std::move(heading)) {}

    void viewDidLoad() override {
        QZViewController::viewDidLoad();
        setTitle(heading_);
        auto bounds = view()->bounds();
        auto heading = std::make_shared<ui::Label>();
        heading->setText(heading_);
        heading->setFrame({20, 120, bounds.size.width - 40, 30});
        view()->addSubview(heading);
        auto note = std::make_shared<ui::Label>();
        note->setText("placeholder: this screen is not built yet");
        note->setFrame({20, 160, bounds.size.width - 40, 21});
        view()->addSubview(note);
    }

    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> d) { delegate_ = d; }

private:
    std::string heading_;
    std::weak_ptr<ui::Object> delegate_;
};

// One type per name, so that the registry tells them apart.
template <int N>
class Placeholder : public QZPlaceholderScreen {
public:
    Placeholder();
};

template <> Placeholder<4>::Placeholder() : QZPlaceholderScreen("About") {}

template <int N>
bool registerIfFree(const std::string& name) {
    auto& registry = ui::ClassRegistry::shared();
    if (registry.hasClass(name)) return false;
    registry.registerClass<Placeholder<N>>(name, "QZViewController");
    registry.property(name, "delegate", &QZPlaceholderScreen::setDelegate, &QZPlaceholderScreen::delegate);
    registry.property(name, "gestureUnlockDelegate", &QZPlaceholderScreen::setDelegate, &QZPlaceholderScreen::delegate);
    return true;
}

}  // namespace

namespace shell {

void registerPlaceholderScreens() {
    if (!ui::ClassRegistry::shared().hasClass("QZLoginViewController2010")) QZLoginViewController2010::registerClass();
    registerIfFree<4>("QZAboutVeyViewController");
    auto& registry = ui::ClassRegistry::shared();
    if (!registry.hasClass("QZHomeViewController")) QZHomeViewController::registerClass();
    if (!registry.hasClass("QZAppCenterViewController2010")) QZAppCenterViewController2010::registerClass();
    if (!registry.hasClass("QZAppDetailController2010")) QZAppDetailController2010::registerClass();
}

}  // namespace shell
