#pragma once

// The app-download page: the customer's app-store page
// (QZProjectInfo::downloadURL()) full screen in a web view, for viewing only:
// the page's iOS and Android download links are refused, everything else
// loads in the same view. No progress, error or retry of its own. The
// alternative screen set's twin `QZGetQACodeVeyViewController` acts the same.
// Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "controllers/base/QZViewController.h"
#include "platform/ui/WebView.h"

class QZGetQACodeViewController : public QZViewController, public ui::WebViewDelegate {
public:
    // Registers both classes.
    static void registerClass();

    // Whether the web view may load the address (nullopt: no request): every
    // one but those whose text holds "downLoadIOS" or "downLoadAndroid" (letter case as written).
    static bool allowsLoad(const std::optional<std::string>& url);

    void viewDidLoad() override;
    // Builds the web view over the main screen's size and starts the load.
    void createTheInterfaceOfGetWACodeView();

    // ---- ui::WebViewDelegate
    bool shouldStartLoad(ui::WebView& view, const std::string& url, ui::WebViewNavigationType type) override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    void setWebView(std::shared_ptr<ui::WebView> webView) { webView_ = std::move(webView); }

private:
    std::shared_ptr<ui::WebView> webView_;
};

class QZGetQACodeVeyViewController : public QZGetQACodeViewController {};
