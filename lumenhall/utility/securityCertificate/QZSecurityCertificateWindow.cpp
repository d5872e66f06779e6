#include "utility/securityCertificate/QZSecurityCertificateWindow.h"

#include "common/QZAppStatus.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "utility/getAppChanges/QZGetAppChangesRequest.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/veskithandle/QZAppOpening.h"

namespace {

constexpr const char* kUpdatePolicyCompleted = "updatePolicyCompleted";

struct Holder {
    std::shared_ptr<QZSecurityCertificateWindow> window;
    Holder() : window(std::make_shared<QZSecurityCertificateWindow>(ui::Screen::main().bounds())) {
        window->setHidden(true);
    }
};

struct StateLook {
    const char* title;
    ui::Color background;
    ui::Color titleColor;
    const char* picture;
    const char* headline;
    const char* explanation;
};

StateLook lookOf(QZSecurityCertificateWindow::State state) {
    using S = QZSecurityCertificateWindow::State;
    switch (state) {
    case S::InProgress:
        return {"QZSecurityCertificateWindow_is_in_certificate", ui::Color::white(), ui::Color::white(0.6),
                "icon_Securitycertification", "QZSecurityCertificateWindow_in_safety_certificate",
                "QZSecurityCertificateWindow_note"};
    case S::Succeeded:
        return {"QZSecurityCertificateWindow_ensure", ui::Color::rgb(112, 201, 163), ui::Color::white(),
                "icon_Securitysuccess", "QZSecurityCertificateWindow_success", "QZSecurityCertificateWindow_thanks_word"};
    case S::Failed:
        return {"QZSecurityCertificateWindow_retry", ui::Color::rgb(94, 111, 184), ui::Color::white(),
                "icon_Certificatefail", "QZSecurityCertificateWindow_fail", "QZSecurityCertificateWindow_fail_note"};
    case S::Ready:
    case S::Hidden:
    default:
        return {"QZSecurityCertificateWindow_begin_certificate", ui::Color::rgb(252, 139, 121), ui::Color::white(),
                "icon_Securitybefore", "QZSecurityCertificateWindow_please_safety_certificate",
                "QZSecurityCertificateWindow_instrument"};
    }
}

}  // namespace

std::shared_ptr<QZSecurityCertificateWindow> QZSecurityCertificateWindow::sharedInstance() {
    auto window = foundation::SharedInstances::get<Holder>().window;
    window->buildLayout();
    return window;
}

QZSecurityCertificateWindow::QZSecurityCertificateWindow(const ui::Rect& frame) : ui::Window(frame), boundeRect_(frame) {
    services_.requestTheChangeOfApp = [] { QZGetAppChangesRequest::sharedInstance()->requestTheChangeOfApp(); };
    services_.openTheAppWithBundleId = [](const std::string& bundleId) { (void)qzapps::openTheAppWithBundleId(bundleId); };
}

std::shared_ptr<ui::View> QZSecurityCertificateWindow::viewNav() {
    if (!viewNav_) viewNav_ = std::make_shared<ui::View>();
    return viewNav_;
}

std::shared_ptr<ui::Label> QZSecurityCertificateWindow::labelNav() {
    if (!labelNav_) labelNav_ = std::make_shared<ui::Label>();
    return labelNav_;
}

void QZSecurityCertificateWindow::buildLayout() {
    if (built_) return;
    built_ = true;
    const double W = boundeRect_.size.width, H = boundeRect_.size.height;
    const double sx = W / 375.0, sy = H / 667.0;
    setBackgroundColor(ui::Color::rgb(239, 241, 243));

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, W, 64});
    bar->setBackgroundColor(ui::Color::rgb(242, 242, 242));
    addSubview(bar);
    auto title = std::make_shared<ui::Label>(ui::Rect{113 * sx, 30 * sy, 150 * sx, 24 * sy});
    title->setText(QZLocalizedString("QZSecurityCertificateWindow_safety"));
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::systemFont(17));
    title->setTextColor(ui::Color::black());
    addSubview(title);

    auto panel = std::make_shared<ui::View>(ui::Rect{0, 64, W, 398 * sy});
    panel->setBackgroundColor(ui::Color::white());
    addSubview(panel);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 64, W, 0.5});
    line->setBackgroundColor(ui::Color::lightGray());
    addSubview(line);

    imageViewPic_ = std::make_shared<ui::ImageView>(ui::Rect{110.5 * sx, 114.5 * sy, 154.5 * sx, 154.5 * sx});
    addSubview(imageViewPic_);

    labelTip_ = std::make_shared<ui::Label>(ui::Rect{94.5 * sx, 310 * sy, 187 * sx, 28 * sy});
    labelTip_->setTextAlignment(ui::TextAlignment::Center);
    labelTip_->setTextColor(ui::Color::rgb(48, 44, 72));
    labelTip_->setFont(ui::Font::boldSystemFont(18));
    addSubview(labelTip_);

    labelDetail_ = std::make_shared<ui::Label>(ui::Rect{32 * sx, 343 * sy, 311.5 * sx, 75 * sy});
    labelDetail_->setTextAlignment(ui::TextAlignment::Center);
    labelDetail_->setTextColor(ui::Color::rgb(83, 81, 95));
    labelDetail_->setNumberOfLines(0);
    labelDetail_->setFont(ui::Font::systemFont(15));
    addSubview(labelDetail_);

    SCBtn_ = std::make_shared<ui::Button>(ui::Rect{16 * sx, 488 * sy, 345 * sx, 44 * sy});
    if (auto self = sharedAs<QZSecurityCertificateWindow>())
        SCBtn_->addTarget(self, &QZSecurityCertificateWindow::btnClicked, ui::ControlEventTouchDown);
    addSubview(SCBtn_);
    applyState(State::Ready);
    state_ = State::Hidden;
}

void QZSecurityCertificateWindow::applyState(State state) {
    const auto look = lookOf(state);
    SCBtn_->setTitle(QZLocalizedString(look.title), ui::ControlStateNormal);
    SCBtn_->setBackgroundColor(look.background);
    SCBtn_->setTitleColor(look.titleColor, ui::ControlStateNormal);
    if (state == State::Succeeded) SCBtn_->setTag(1);
    if (state == State::Ready || state == State::Failed) SCBtn_->setTag(0);
    SCBtn_->setEnabled(state != State::InProgress);
    SCBtn_->setUserInteractionEnabled(state != State::InProgress);
    imageViewPic_->setImage(ui::Image::named(look.picture));
    labelTip_->setText(QZLocalizedString(look.headline));
    labelDetail_->setText(QZLocalizedString(look.explanation));
    state_ = state;
}

void QZSecurityCertificateWindow::show() {
    buildLayout();
    applyState(State::Ready);
    makeKeyAndVisible();
}

void QZSecurityCertificateWindow::removeWindow() {
    QZLOG("----removeSecurityWindow------");
    auto keep = sharedAs<QZSecurityCertificateWindow>();
    const bool wasKey = isKeyWindow();
    setHidden(true);  // hiding the key window also resigns it
    if (wasKey && !ui::Window::keyWindow()) {
        auto visible = ui::Window::visibleWindows();
        if (!visible.empty()) visible.back()->makeKeyWindow();
    }
    state_ = State::Hidden;
}

void QZSecurityCertificateWindow::btnClicked(ui::Control& sender) {
    const long tag = sender.tag();
    QZLOGF("overtime_btnClickedSenderTag-------%ld", tag);
    deleteSecurityCertificateWindow();
    if (tag == 1) {
        if (services_.openTheAppWithBundleId) services_.openTheAppWithBundleId(appBundleId_);
        QZLocalPersistenceUtil::sharedInstance().setIsOverTime(false);
        removeWindow();
    } else if (tag == 0) {
        startCertification();
    }
}

void QZSecurityCertificateWindow::startCertification() {
    auto self = sharedAs<QZSecurityCertificateWindow>();
    if (!self) return;
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.removeObserver(this, kUpdatePolicyCompleted);
    std::weak_ptr<QZSecurityCertificateWindow> weak = self;
    center.addObserver(self, kUpdatePolicyCompleted, [weak](const foundation::Notification& n) {
        if (auto window = weak.lock()) window->noti(n);
    });
    const auto certification = certification_.next();
    if (services_.requestTheChangeOfApp) services_.requestTheChangeOfApp();
    dispatch::mainloop::post([weak, certification] {
        auto window = weak.lock();
        // The answer may already have come (a refresh that ends at once).
        if (!window || !window->certification_.isCurrent(certification)) return;
        window->applyState(State::InProgress);
        dispatch::mainloop::after(kCertificationTimeout, [weak, certification] {
            auto late = weak.lock();
            if (!late || !late->certification_.isCurrent(certification)) return;
            QZLOG("security certification timed out");
            late->finishCertification(false);
        });
    });
}

void QZSecurityCertificateWindow::noti(const foundation::Notification& notification) {
    const auto& status = notification.object["updateStatus"];
    const bool succeeded = status.isString() && *status.asString() == "YES";
    if (!succeeded) {
        finishCertification(false);
        return;
    }
    foundation::NotificationCenter::defaultCenter().removeObserver(this, kUpdatePolicyCompleted);
    certification_.invalidate();  // answered: the time-out no longer applies
    std::weak_ptr<QZSecurityCertificateWindow> weak = sharedAs<QZSecurityCertificateWindow>();
    dispatch::mainloop::post([weak] {
        if (auto window = weak.lock()) window->finishCertification(true);
    });
}

void QZSecurityCertificateWindow::finishCertification(bool succeeded) {
    foundation::NotificationCenter::defaultCenter().removeObserver(this, kUpdatePolicyCompleted);
    certification_.invalidate();
    applyState(succeeded ? State::Succeeded : State::Failed);
}

void QZSecurityCertificateWindow::deleteSecurityCertificateWindow() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    const auto company = store.loginCompanyCode();
    const auto password = store.clientPassword();
    const bool signedIn = company && !company->empty() && password && !password->empty() && QZAppStatusStore::current() != QZAppStatus::Login;
    if (signedIn) return;
    QZLOG("---------remove window excuted-----------");
    sharedInstance()->removeWindow();
}

void QZSecurityCertificateWindow::confirm(ui::Control&) {}
