#pragma once

// The password-retrieval web page that the live login screen's forgot-password
// button opens: the customer's page (QZProjectInfo::retrieveURL(), loaded as it
// is, with nothing added) in a web view. Every load that starts shows a
// progress overlay; the end of any load hides all of them. A failed load puts
// the no-network view over the web view (once); a later finished load takes it
// away. Left by the navigation bar's back item. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

class QZForgetPwdWebViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    ~QZForgetPwdWebViewController() override;

    void viewDidLoad() override;
    // Builds the web view over the whole screen and starts the load.
    void makeWebView();

    // ---- ui::WebViewDelegate
    // Every load is allowed, links and redirects inside the page included.
    bool shouldStartLoad(ui::WebView& view, const std::string& url, ui::WebViewNavigationType type) override {
        return true;
    }
    void didStartLoad(ui::WebView& view) override;
    void didFinishLoad(ui::WebView& view) override;
    void didFailLoad(ui::WebView& view, const foundation::Error& error) override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }
    // The view over the web view after a failed load (made at the first failure).
    const std::shared_ptr<ui::View>& loadFailedView() const { return loadFailedView_; }

private:
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::View> loadFailedView_;
};
