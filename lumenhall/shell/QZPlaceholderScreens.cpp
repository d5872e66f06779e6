#include "shell/QZPlaceholderScreens.h"

#include <memory>
#include <string>

#include "controllers/base/QZViewController.h"
#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"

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
template <> Placeholder<0>::Placeholder() : QZPlaceholderScreen("Language") {}
template <> Placeholder<4>::Placeholder() : QZPlaceholderScreen("About") {}

// The home stand-in also opens the lock settings, as the settings screen will,
// and takes the lock time list's choice as that screen does: the stored row
// becomes seconds, which go to the application and the framework.
template <>
class Placeholder<1> : public QZPlaceholderScreen, public QZAppLockViewControllerDelegate {
public:
    Placeholder() : QZPlaceholderScreen("Home") {}

    void viewDidLoad() override {
        QZPlaceholderScreen::viewDidLoad();
        const double width = view()->bounds().size.width - 40;
        addRow("gestureLockRow", QZLocalizedString("QZGestureCodeViewController_view_title"), {20, 200, width, 44},
               "QZGestureCodeViewController");
        addRow("appLockTimeRow", QZLocalizedString("QZMainSettingsViewController_applock_time"), {20, 254, width, 44},
               "QZAppLockViewController");
    }

    void didChangeAppLockTime(long) override {
        const auto row = QZAppLockViewController::rowOfStoredRow(QZLocalPersistenceUtil::sharedInstance().appLockTime());
        if (!row) return;
        QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(
            static_cast<double>(QZAppLockViewController::kRowSeconds[static_cast<std::size_t>(*row)]));
    }

private:
    void addRow(const std::string& id, const std::string& title, const ui::Rect& frame, std::string screenName) {
        auto row = std::make_shared<ui::Button>();
        row->setAccessibilityIdentifier(id);
        row->setFrame(frame);
        row->setBackgroundColor(ui::Color::white());
        row->setTitle(title, ui::ControlStateNormal);
        row->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
        std::weak_ptr<Placeholder<1>> weak = sharedAs<Placeholder<1>>();
        row->addTarget(
            row,
            [weak, screenName](ui::Control&) {
                auto self = weak.lock();
                auto navigation = self ? self->navigationController() : nullptr;
                if (!navigation) return;
                auto screen =
                    std::dynamic_pointer_cast<ui::ViewController>(ui::ClassRegistry::shared().create(screenName));
                if (!screen) return;
                if (screenName == "QZAppLockViewController")
                    (void)ui::ClassRegistry::shared().setValue(*screen, "delegate",
                                                               std::any(std::static_pointer_cast<ui::Object>(self)));
                navigation->pushViewController(screen, true);
            },
            ui::ControlEventTouchUpInside);
        view()->addSubview(row);
    }
};

template <int N>
void registerIfFree(const std::string& name) {
    auto& registry = ui::ClassRegistry::shared();
    if (registry.hasClass(name)) return;
    registry.registerClass<Placeholder<N>>(name, "QZViewController");
    registry.property(name, "delegate", &QZPlaceholderScreen::setDelegate, &QZPlaceholderScreen::delegate);
    registry.property(name, "gestureUnlockDelegate", &QZPlaceholderScreen::setDelegate, &QZPlaceholderScreen::delegate);
}

}  // namespace

namespace shell {

void registerPlaceholderScreens() {
    if (!ui::ClassRegistry::shared().hasClass("QZLoginViewController2010")) QZLoginViewController2010::registerClass();
    registerIfFree<0>("QZSetLanguageSwitchViewController");
    registerIfFree<4>("QZAboutViewController");
    registerIfFree<1>("QZHomeViewController");
}

}  // namespace shell
