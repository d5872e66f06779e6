#include "controllers/login/QZAgreementViewController.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressOverlay.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "view/QZImageTool.h"

QZAgreementViewController::~QZAgreementViewController() = default;

std::string QZAgreementViewController::licenceAddress() {
    return QZProjectInfo::sharedInstance().serverAppURL() + "/#/license";
}

void QZAgreementViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitle(QZLocalizedString("QZAboutViewController_agreement_barItem_title"));
    makeWebView();
}

void QZAgreementViewController::makeWebView() {
    auto root = view();
    webView_ = std::make_shared<ui::WebView>();
    webView_->setAccessibilityIdentifier("webView");
    root->addSubview(webView_);
    webView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(root); });
    webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedAs<QZAgreementViewController>()));
    webView_->loadRequest(licenceAddress());
}

void QZAgreementViewController::didStartLoad(ui::WebView&) {
    auto overlay = std::make_shared<ui::ProgressOverlay>(view()->bounds());
    overlay->setRemoveFromSuperViewOnHide(true);
    view()->addSubview(overlay);
    overlay->show(true);
}

void QZAgreementViewController::hideOverlays() {
    for (const auto& sub : view()->subviews())
        if (auto overlay = std::dynamic_pointer_cast<ui::ProgressOverlay>(sub)) overlay->hide(true);
}

void QZAgreementViewController::didFinishLoad(ui::WebView&) {
    if (loadFailedView_ && loadFailedView_->superview()) loadFailedView_->removeFromSuperview();
    hideOverlays();
}

void QZAgreementViewController::didFailLoad(ui::WebView&, const foundation::Error& error) {
    hideOverlays();
    QZLOGF("licence page: the load failed (%lld)", static_cast<long long>(error.code()));
    auto failed = loadFailedView();
    if (failed->superview()) return;
    view()->addSubview(failed);
    auto web = webView_;
    failed->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(web); });
}

std::shared_ptr<ui::View> QZAgreementViewController::loadFailedView() {
    if (!loadFailedView_) loadFailedView_ = makeLoadFailedView();
    return loadFailedView_;
}

std::shared_ptr<ui::View> QZAgreementViewController::makeLoadFailedView() {
    auto failed = std::make_shared<ui::View>();
    failed->setBackgroundColor(ui::Color::white());
    failed->setAccessibilityIdentifier("loadFailedView");
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("LostNet_H"));
    failed->addSubview(image);
    image->makeConstraints([&](ui::ConstraintMaker& make) { make.center().equalTo(failed); });
    auto label = std::make_shared<ui::Label>();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::white(155.0 / 255));
    label->setText(QZLocalizedString("QZRequest_no_net"));
    failed->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(failed);
        make.top().equalTo(image->bottomAnchor()).offset(10);
    });
    return failed;
}
