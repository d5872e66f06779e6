/*
 * Shows the download page full screen in a web view and refuses any navigation whose address holds
 * either download marker; both screen classes register under their own names.
 */
#include "controllers/setting/getQACode/QZGetQACodeViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Screen.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/projectInfo/QZProjectInfo.h"

void QZGetQACodeViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZGetQACodeViewController>("QZGetQACodeViewController", "QZViewController");
    registry.registerClass<QZGetQACodeVeyViewController>("QZGetQACodeVeyViewController", "QZViewController");
}

bool QZGetQACodeViewController::allowsLoad(const std::optional<std::string>& url) {
    // An absent address is allowed. The search is case-sensitive: a path holding "downLoadIOS" is
    // refused, while one holding "downloadios" loads.
    if (!url) return true;
    return url->find("downLoadIOS") == std::string::npos && url->find("downLoadAndroid") == std::string::npos;
}

void QZGetQACodeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setTitleLookup(QZLocalizedLookup("QZSettingMainViewController_getQACode_navgation_title"));
    createTheInterfaceOfGetWACodeView();
}

void QZGetQACodeViewController::createTheInterfaceOfGetWACodeView() {
    const auto screen = ui::Screen::main().bounds().size;
    webView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, screen.width, screen.height});
    webView_->setAccessibilityIdentifier("webView");
    // The delegate is set before the request starts, so it is already in place when loading
    // begins.
    webView_->setDelegate(sharedAs<QZGetQACodeViewController>());
    webView_->loadRequest(QZProjectInfo::sharedInstance().downloadURL());
    view()->addSubview(webView_);
}

bool QZGetQACodeViewController::shouldStartLoad(ui::WebView&, const std::string& url, ui::WebViewNavigationType) {
    // The navigation type is ignored; only the address decides.
    return allowsLoad(url);
}
