/*
 * Runs an H5 application in a web view. viewDidLoad sets the title, builds the web view, loading
 * line and bar items, and loads the start page that loadRequest builds from the dictionary's
 * index. As the web view's delegate, the controller replaces the loading line when a load starts.
 * When a load finishes or fails it ends the line's animation and updates back and forward. A
 * failure outside the ignored kinds shows the retry button over the web view. A history-change
 * notification also updates back and forward.
 */
#include "controllers/h5/QZH5AppViewController.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/UrlEncoding.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "view/QZImageTool.h"
#include "view/QZSmallViews.h"
#include "view/widgets/UIColor+QZ.h"

namespace {

// The characters escaped in the start page's path. '%' is among them because pathOf decodes the
// path first, so a literal '%' in the decoded path is escaped back.
constexpr const char* kEncoded = "`%^{}\"[]|\\<> ";

// The scheme rule of URI syntax: a letter first, then letters, digits, '+', '-' or '.'.
bool isSchemeCharacter(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// The decoded path of an address ("scheme:[//authority]path[?query][#fragment]");
// nothing when the text has no scheme.
std::optional<std::string> pathOf(const std::string& text) {
    const auto colon = text.find(':');
    // No colon, or a colon at position 0, means no scheme: "index.html" and ":x" both give
    // nothing.
    if (colon == std::string::npos || colon == 0) return std::nullopt;
    for (std::size_t i = 0; i < colon; ++i)
        if (!isSchemeCharacter(text[i], i == 0)) return std::nullopt;
    std::size_t start = colon + 1;
    if (text.compare(start, 2, "//") == 0) {
        start = text.find_first_of("/?#", start + 2);
        if (start == std::string::npos) return std::string();
    }
    // The path ends before the query or fragment: "/a%20b?x=1" gives "/a b" once decoded.
    const auto end = text.find_first_of("?#", start);
    return net::percentDecode(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

std::string encodedPath(const std::string& path) {
    // Upper-case hex digits of the byte, so a space (0x20) becomes %20 and '"' (0x22) becomes %22.
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (char c : path) {
        if (std::string_view(kEncoded).find(c) != std::string_view::npos) {
            out += '%';
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

// True from system version 11.0 on. It chooses safe-area pinning and the loading line's offset.
bool fromSystem11() { return QZDatabaseOperation::systemVersionFloat() >= 11.0f; }

std::shared_ptr<ui::BarButtonItem> barButtonItemWithImageName(const std::string& name, std::function<void()> action) {
    // The item's own argument is dropped, so each action runs the same whichever item calls it.
    return std::make_shared<ui::BarButtonItem>(QZImageTool::imageFormBundleImageName(name), ui::BarButtonItemStyle::Plain,
                                               [action = std::move(action)](ui::BarButtonItem&) { action(); });
}

}  // namespace

QZH5AppViewController::QZH5AppViewController() = default;

// Removes the history-change observer added in viewDidLoad, so no callback stays registered for
// this object.
QZH5AppViewController::~QZH5AppViewController() { foundation::NotificationCenter::defaultCenter().removeObserver(this); }

std::shared_ptr<ui::WebView> QZH5AppViewController::webView() {
    if (!webView_) {
        webView_ = std::make_shared<ui::WebView>();
        webView_->setAccessibilityIdentifier("h5WebView");
        // The controller is the web view's delegate, so load events reach didStartLoad,
        // didFinishLoad and didFailLoad.
        webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedAs<QZH5AppViewController>()));
        webView_->setBackgroundColor(ui::Color::white());
    }
    return webView_;
}

std::optional<std::string> QZH5AppViewController::loadRequest() const {
    const std::string* text = h5AppDictionary_["application"]["index"].asString();
    // If no text sits at application/index, there is no address and loadHtml shows the failure
    // view.
    if (!text) return std::nullopt;
    const auto path = pathOf(*text);
    if (!path) return std::nullopt;
    if (path->empty()) return *text;
    const std::string encoded = encodedPath(*path);
    std::string result = *text;
    for (auto at = result.find(*path); at != std::string::npos; at = result.find(*path, at + encoded.size()))
        result.replace(at, path->size(), encoded);
    return result;
}

void QZH5AppViewController::loadHtml() {
    const auto address = loadRequest();
    // With no usable address, the failure view shows instead of a blank page; tapping it calls
    // refresh, which tries loadHtml again while the web view has no url.
    if (!address) {
        QZLOG("logInfo:H5 runner: the application has no usable start page");
        showNoDataView();
        return;
    }
    webView()->loadRequest(*address);
}

void QZH5AppViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    if (auto navigation = navigationController()) navigation->navigationBar()->setTranslucent(true);
    if (appModel_ && appModel_->appName) navigationItem()->setTitle(*appModel_->appName);
    setupUI();
    // setupUI runs first, so the web view is in the hierarchy and the back and forward items exist
    // before loading starts and delegate calls arrive.
    loadHtml();
    // The observer holds the controller only weakly, so the notification center does not keep it
    // alive.
    std::weak_ptr<QZH5AppViewController> weak = sharedAs<QZH5AppViewController>();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), ui::WebView::kHistoryItemChangedNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->setForeBackBarItemStatus();
        });
}

void QZH5AppViewController::setupUI() {
    adjustNaviAndStatusBarAttri(false);
    auto root = view();
    auto web = webView();
    root->addSubview(web);
    web->makeConstraints([&](ui::ConstraintMaker& make) {
        // From system 11 the web view is pinned to the safe area, and before that to root's edges,
        // as in qzscreen::pinToSafeArea.
        if (fromSystem11()) {
            make.top().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Top));
            make.left().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Left));
            make.bottom().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Bottom));
            make.right().equalTo(root->safeAreaAnchor(ui::LayoutAttribute::Right));
        } else {
            make.edges().equalTo(root);
        }
    });
    // The first loading line is made here; each didStartLoad removes it and makes a new one.
    progressLine_ = makeProgressLine();
    setNavigationBarButtomItems();
    if (auto navigation = navigationController()) titleAttri_ = navigation->navigationBar()->titleTextAttributes();
}

void QZH5AppViewController::setNavigationBarButtomItems() {
    std::weak_ptr<QZH5AppViewController> weak = sharedAs<QZH5AppViewController>();
    // Wraps a member action in a closure holding a weak reference, so the bar items do not keep
    // the controller alive and a tap after it is gone does nothing.
    auto call = [weak](void (QZH5AppViewController::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) ((*self).*action)();
        };
    };
    auto closeItem = barButtonItemWithImageName("Close_H", call(&QZH5AppViewController::close));
    closeItem->setAccessibilityLabel(QZLocalizedString("QZH5AppViewController_close_item"));
    backwardBarItem_ = barButtonItemWithImageName("LeftArrow_H", call(&QZH5AppViewController::backward));
    // Back and forward start disabled; setForeBackBarItemStatus enables them as the web view's
    // history allows.
    backwardBarItem_->setEnabled(false);
    auto refreshItem = barButtonItemWithImageName("Refresh_H", call(&QZH5AppViewController::refresh));
    forwardBarItem_ = barButtonItemWithImageName("RightArrow_H", call(&QZH5AppViewController::forward));
    forwardBarItem_->setEnabled(false);
    // On the left, close then back; on the right, refresh then forward.
    navigationItem()->setLeftBarButtonItems({closeItem, backwardBarItem_});
    navigationItem()->setRightBarButtonItems({refreshItem, forwardBarItem_});
}

void QZH5AppViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The grey shadow line under the bar is set each time the screen appears, with the same grey
    // as fallback if the string does not parse; close clears it before popping.
    if (auto navigation = navigationController())
        navigation->navigationBar()->setShadowImage(
            QZImageTool::imageWithColor(qzcolor::colorWithRGBAString("0xdddddd").value_or(ui::Color::rgb(221, 221, 221))));
}

std::shared_ptr<QZWebViewProgressLine> QZH5AppViewController::makeProgressLine() {
    auto line = std::make_shared<QZWebViewProgressLine>();
    line->setLineColor(qzcolor::colorWithRGBAString("0x326EDA").value_or(ui::Color::rgb(50, 110, 218)));
    auto web = webView();
    web->addSubview(line);
    line->makeConstraints([&](ui::ConstraintMaker& make) {
        make.left().right().equalTo(web);
        make.height().equalTo(2);
        // The line is 2 points high along the web view's top edge, offset 1 from system 11 and 65
        // before, when the web view is pinned to root's edges instead of the safe area.
        make.top().equalTo(web->topAnchor()).offset(fromSystem11() ? 1 : 65);
    });
    return line;
}

std::shared_ptr<ui::Button> QZH5AppViewController::noDataView() {
    // Built once and cached, so showNoDataView and didFinishLoad attach and detach the same
    // button.
    if (noDataView_) return noDataView_;
    auto button = std::make_shared<ui::Button>();
    button->setAccessibilityIdentifier("h5NoDataView");
    button->setBackgroundColor(ui::Color::white());
    // A tap retries through refresh; the closure holds the controller weakly.
    button->addTarget(sharedAs<QZH5AppViewController>(),
                      std::function<void(ui::Control&)>([weak = std::weak_ptr<QZH5AppViewController>(
                                                             sharedAs<QZH5AppViewController>())](ui::Control&) {
                          if (auto self = weak.lock()) self->refresh();
                      }),
                      ui::ControlEventTouchUpInside);
    auto image = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("LostNet_H"));
    button->addSubview(image);
    image->makeConstraints([&](ui::ConstraintMaker& make) { make.center().equalTo(button); });
    auto label = std::make_shared<ui::Label>();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setTextColor(ui::Color::rgb(155, 155, 155));
    label->setText(QZLocalizedString("QZAPPCenterViewController_no_net_no_date_note"));
    button->addSubview(label);
    label->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(button);
        make.top().equalTo(image->bottomAnchor()).offset(15);
    });
    noDataView_ = button;
    return noDataView_;
}

void QZH5AppViewController::showNoDataView() {
    auto failed = noDataView();
    // If it is already shown, nothing is added again and no second set of constraints is made.
    if (failed->superview()) return;
    auto web = webView();
    view()->addSubview(failed);
    // The button covers exactly the web view's area, so the bar items stay usable while it shows.
    failed->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(web); });
}

void QZH5AppViewController::didStartLoad(ui::WebView&) {
    // The old line is removed and a new one made, so each load animates from the start.
    if (progressLine_) progressLine_->removeFromSuperview();
    progressLine_ = makeProgressLine();
    progressLine_->startLoadingAnimation();
}

void QZH5AppViewController::didFinishLoad(ui::WebView&) {
    if (progressLine_) progressLine_->endLoadingAnimation();
    // A finished load takes the failure view away, for example after a tap has retried.
    if (noDataView_ && noDataView_->superview()) noDataView_->removeFromSuperview();
    setForeBackBarItemStatus();
}

void QZH5AppViewController::didFailLoad(ui::WebView& web, const foundation::Error& error) {
    if (progressLine_) progressLine_->endLoadingAnimation();
    setForeBackBarItemStatus();
    const std::string& domain = error.domain();
    // Cancelled requests, WebKit codes 102 and 204, and Quick Look errors are only logged and
    // leave what is shown as it is; only other failures show the failure view.
    if (domain == "NSURLErrorDomain" && error.code() == ui::WebView::kCancelled) {
        QZLOGF("logInfo:Canceled request: %s", web.url().c_str());
        return;
    }
    if (domain == "WebKitErrorDomain" && (error.code() == 102 || error.code() == 204)) {
        QZLOGF("logInfo:ignore: %s", error.description().c_str());
        return;
    }
    if (domain == "QuickLookErrorDomain") {
        QZLOGF("logInfo:quickLookError: %s", error.description().c_str());
        return;
    }
    showNoDataView();
}

void QZH5AppViewController::backward() {
    if (webView_ && webView_->canGoBack()) webView_->goBack();
}

void QZH5AppViewController::forward() {
    if (webView_ && webView_->canGoForward()) webView_->goForward();
}

void QZH5AppViewController::refresh() {
    auto web = webView();
    // Nothing loaded yet (no usable start page): try the start page again.
    if (web->url().empty()) loadHtml();
    else web->reload();
}

void QZH5AppViewController::setForeBackBarItemStatus() {
    // Each item is enabled only when the web view exists and its history can move that way.
    if (backwardBarItem_) backwardBarItem_->setEnabled(webView_ && webView_->canGoBack());
    if (forwardBarItem_) forwardBarItem_->setEnabled(webView_ && webView_->canGoForward());
}

void QZH5AppViewController::close() {
    adjustNaviAndStatusBarAttri(true);
    auto navigation = navigationController();
    if (!navigation) return;
    // The bar is hidden at once and its shadow cleared before the pop, so the screen below gets
    // the bar without this screen's shadow line.
    navigation->setNavigationBarHidden(true, false);
    navigation->navigationBar()->setShadowImage(QZImageTool::imageWithColor(ui::Color::clear()));
    navigation->popViewControllerAnimated(true);
}
