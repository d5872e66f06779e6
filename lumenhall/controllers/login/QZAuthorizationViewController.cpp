/*
 * Runs the consent step: the consent HTML in a web view above a strip with refuse and agree
 * buttons. Agreeing records the consent and posts a notification leading to the home or the login
 * screen, depending on a stored client password. Refusing records the refusal and ends the
 * process. A link tapped in the text opens the licence page on the navigation stack instead of
 * loading in place, and the layout is redone whenever the status bar's frame changes.
 */
#include "controllers/login/QZAuthorizationViewController.h"

#include "common/QZAppStatus.h"
#include "controllers/login/QZAgreementViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "utility/device/SSHardwareInfo.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

// Static HTML given to loadHTMLString; its link is never followed in place, since shouldStartLoad
// turns a clicked link into the licence page.
const char* const QZAuthorizationViewController::kConsentHTML =
    "<br/><h3 style=\"text-align:center\">《服务协议与隐私声明》</h3>"
    "<p style=\"text-justify:inter-ideograph\">"
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
    "本《服务协议与隐私声明》中加粗的条款说明了运营方与您之间的重要权利与义务，包括适用法律与管辖条款，"
    "其中可能有免除或者限制运营方责任、限制您权利的条款，也说明了运营方如何通过其身份管理系统处理您的个人信息，"
    "请您仔细阅读（<a href=\"https://emm.customer.example:9070/#/license\">点击阅读企业应用商店服务协议与隐私声明全文</a>）。"
    "<br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
    "当您点击同意、以口头方式表示同意或实际使用本服务时，即视为您已接受上述协议与声明；"
    "如您对其中任何内容不理解或不接受，可以要求我们作出解释，或停止使用本服务。"
    "<br/>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
    "联系我们：support@customer.example"
    "</p><br/>";

namespace {

std::shared_ptr<ui::Button> stripButton(const char* title, const char* id) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setBackgroundColor(ui::Color::white());
    const auto grey = ui::Color::white(71.0 / 255);
    // Normal and highlighted get the same title and grey, so a press does not change the look.
    for (auto state : {ui::ControlStateNormal, ui::ControlStateHighlighted}) {
        button->setTitle(title, state);
        button->setTitleColor(grey, state);
    }
    button->setAccessibilityIdentifier(id);
    return button;
}

}  // namespace

QZAuthorizationViewController::~QZAuthorizationViewController() = default;

double QZAuthorizationViewController::stripHeight() {
    // Devices whose formatted type name contains Plus get a 70-point strip; all others get 50.
    return SSHardwareInfo::systemDeviceTypeFormatted(true).find("Plus") != std::string::npos ? 70 : 50;
}

void QZAuthorizationViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
    std::weak_ptr<QZAuthorizationViewController> weak = sharedAs<QZAuthorizationViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::Application::DidChangeStatusBarFrameNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->callInFrameAdjust();
        });
    createTheInterFaceOfAuthorizationView();
}

void QZAuthorizationViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void QZAuthorizationViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Hidden while this page shows and restored when it goes, so the pushed licence page has its
    // bar and back button.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZAuthorizationViewController::createTheInterFaceOfAuthorizationView() {
    auto self = sharedAs<QZAuthorizationViewController>();
    authorizationWebView_ = std::make_shared<ui::WebView>();
    authorizationWebView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(self));
    authorizationWebView_->setAccessibilityIdentifier("authorizationWebView");
    view()->addSubview(authorizationWebView_);

    operationView_ = std::make_shared<ui::View>();
    operationView_->setAccessibilityIdentifier("operationView");
    view()->addSubview(operationView_);
    disagreeButton_ = stripButton("不同意", "disagreeButton");
    disagreeButton_->addTarget(self, &QZAuthorizationViewController::unAllownMethond, ui::ControlEventTouchUpInside);
    dividerView_ = std::make_shared<ui::View>();
    dividerView_->setBackgroundColor(ui::Color::white(220.0 / 255));
    agreeButton_ = stripButton("同意", "agreeButton");
    agreeButton_->addTarget(self, &QZAuthorizationViewController::allownMethond, ui::ControlEventTouchUpInside);
    operationView_->addSubview(disagreeButton_);
    operationView_->addSubview(dividerView_);
    operationView_->addSubview(agreeButton_);
    layoutFrames();
    authorizationWebView_->loadHTMLString(kConsentHTML);
}

void QZAuthorizationViewController::layoutFrames() {
    const auto screen = ui::Screen::main().bounds().size;
    const double s = stripHeight();
    // e takes 20 for the stored navigation flag and 20 more when the status bar is not 20 high: on
    // a 375 × 667 screen with strip 50, no flag and a 40-point bar, the web view is 597 high.
    double e = QZLocalPersistenceUtil::sharedInstance().isNavgationChanged() ? 20 : 0;
    if (ui::Application::shared().statusBarFrame().height() != 20) e += 20;
    authorizationWebView_->setFrame({0, 0, screen.width, screen.height - s - e});
    operationView_->setFrame({0, authorizationWebView_->frame().maxY(), screen.width, s});
    const double w = screen.width;
    // With w 375 each button is 186.5 wide, the divider spans x 187.5 to 188.5, 3 points in from
    // top and bottom, and the agree button ends at 375.
    disagreeButton_->setFrame({0, 0, w / 2 - 1, s});
    dividerView_->setFrame({w / 2, 3, 1, s - 6});
    agreeButton_->setFrame({w / 2 + 1, 0, w / 2 - 1, s});
}

void QZAuthorizationViewController::callInFrameAdjust() {
    // Skipped until createTheInterFaceOfAuthorizationView has made the views that layoutFrames
    // sizes.
    if (authorizationWebView_) layoutFrames();
}

void QZAuthorizationViewController::allownMethond(ui::Control&) {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    store.setIsReadTheProtocol(true);
    auto& center = foundation::NotificationCenter::defaultCenter();
    // The next screen depends only on whether a client password is stored; the consent flag is set
    // either way.
    if (store.clientPassword()) {
        QZAppStatusStore::set(QZAppStatus::Home);
        center.post("push_to_main_vc");
    } else {
        QZAppStatusStore::set(QZAppStatus::Login);
        center.post("notigicationPushToLogin");
    }
}

void QZAuthorizationViewController::unAllownMethond(ui::Control&) {
    QZLocalPersistenceUtil::sharedInstance().setIsReadTheProtocol(false);
    QZLOG("consent page: the terms were refused; the application ends");
    // Ends the process with status 0 once the refusal is stored and logged.
    ui::Application::shared().exit(0);
}

bool QZAuthorizationViewController::shouldStartLoad(ui::WebView&, const std::string&, ui::WebViewNavigationType type) {
    // Every other navigation, including the initial loadHTMLString, goes ahead.
    if (type != ui::WebViewNavigationType::LinkClicked) return true;
    auto licence = std::make_shared<QZAgreementViewController>();
    // The licence page loads its own page; without a navigation controller nothing is pushed, yet
    // the link is still blocked.
    if (auto navigation = navigationController()) navigation->pushViewController(licence, true);
    return false;
}
