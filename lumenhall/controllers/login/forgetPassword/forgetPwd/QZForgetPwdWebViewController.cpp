/*
 * Shows the retrieval page in a web view pinned to the whole screen, with this controller as its
 * delegate. Overlays come from qzoverlay::showOverlay at each load start. They are cleared by
 * hiding every progress overlay among the root's subviews rather than by tracking each one. The
 * no-network view is made once, kept in loadFailedView_, and only attached or detached afterwards.
 */
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdWebViewController.h"

#include "controllers/login/QZAgreementViewController.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "view/hud/ProgressOverlay+QZ.h"

QZForgetPwdWebViewController::~QZForgetPwdWebViewController() = default;

void QZForgetPwdWebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZLoginViewController_forget_password"));
    makeWebView();
}

void QZForgetPwdWebViewController::makeWebView() {
    auto root = view();
    webView_ = std::make_shared<ui::WebView>();
    webView_->setAccessibilityIdentifier("webView");
    root->addSubview(webView_);
    webView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedAs<QZForgetPwdWebViewController>()));
    webView_->loadRequest(QZProjectInfo::sharedInstance().retrieveURL());
}

void QZForgetPwdWebViewController::didStartLoad(ui::WebView&) {
    (void)qzoverlay::showOverlay(*this);
}

namespace {

// Hides every progress overlay directly under root, whichever load showed it.
void hideAllOverlays(const std::shared_ptr<ui::View>& root) {
    for (const auto& sub : root->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) overlay->hide(true);
}

}  // namespace

void QZForgetPwdWebViewController::didFinishLoad(ui::WebView&) {
    // Only a view that is actually attached is removed; loadFailedView_ itself is kept for the
    // next failure.
    if (loadFailedView_ && loadFailedView_->superview()) loadFailedView_->removeFromSuperview();
    hideAllOverlays(view());
}

void QZForgetPwdWebViewController::didFailLoad(ui::WebView&, const foundation::Error& error) {
    hideAllOverlays(view());
    QZLOGF("password-retrieval page: the load failed (%lld)", static_cast<long long>(error.code()));
    if (!loadFailedView_) loadFailedView_ = QZAgreementViewController::makeLoadFailedView();
    // If the view is already attached from an earlier failure, nothing is added or constrained
    // again.
    if (loadFailedView_->superview()) return;
    view()->addSubview(loadFailedView_);
    auto web = webView_;
    loadFailedView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(web); });
}
