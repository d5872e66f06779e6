#include "shell/QZPlaceholderScreens.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "controllers/base/QZViewController.h"
#include "controllers/home/QZHomeViewController.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"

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

protected:
    // A line under the note that shows what the screen was given.
    void addLine(const std::string& id, const std::string& text, double y) {
        auto line = std::make_shared<ui::Label>();
        line->setAccessibilityIdentifier(id);
        line->setText(text);
        line->setFrame({20, y, view()->bounds().size.width - 40, 21});
        view()->addSubview(line);
    }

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


// The alternative application detail stand-in shows the record and the install state they were given.
class QZDetailPlaceholder : public QZPlaceholderScreen {
public:
    using QZPlaceholderScreen::QZPlaceholderScreen;
    void viewDidLoad() override {
        QZPlaceholderScreen::viewDidLoad();
        if (appInfoModel_)
            addLine("appInfoModel", appInfoModel_->appName.value_or("") + " (" + appInfoModel_->pkgName.value_or("") + ")",
                    200);
        if (appState_) addLine("appState", "install state: " + std::to_string(*appState_), 230);
    }
    std::shared_ptr<QZModelAppCommonInfo> appInfoModel() const { return appInfoModel_; }
    void setAppInfoModel(std::shared_ptr<QZModelAppCommonInfo> m) { appInfoModel_ = std::move(m); }
    std::optional<std::uint64_t> appState() const { return appState_; }
    void setAppState(std::optional<std::uint64_t> state) { appState_ = state; }

private:
    std::shared_ptr<QZModelAppCommonInfo> appInfoModel_;
    std::optional<std::uint64_t> appState_;
};

template <>
class Placeholder<5> : public QZDetailPlaceholder {
public:
    Placeholder() : QZDetailPlaceholder("Application detail (alternative)") {}
};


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
    auto& registry = ui::ClassRegistry::shared();
    auto detailProperties = [&registry](const std::string& name) {
        registry.property(name, "appInfoModel", &QZDetailPlaceholder::setAppInfoModel, &QZDetailPlaceholder::appInfoModel);
        registry.property(name, "appState", &QZDetailPlaceholder::setAppState, &QZDetailPlaceholder::appState);
    };
    if (registerIfFree<5>("QZAppDetailVeyViewController")) detailProperties("QZAppDetailVeyViewController");
    if (!registry.hasClass("QZHomeViewController")) QZHomeViewController::registerClass();
    if (!registry.hasClass("QZAppCenterViewController2010")) QZAppCenterViewController2010::registerClass();
    if (!registry.hasClass("QZAppDetailController2010")) QZAppDetailController2010::registerClass();
    if (!registry.hasClass("QZAPPCenterVeyViewController")) QZAPPCenterVeyViewController::registerClass();
}

}  // namespace shell
