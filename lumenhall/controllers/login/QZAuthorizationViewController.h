#pragma once

// The consent page: the service agreement and privacy statement (a fixed
// Chinese HTML text in a web view) above a strip of two buttons, "不同意"
// and "同意". Agreeing stores the consent flag and moves on through the root
// screen's notifications: "push_to_main_vc" (status 4) when a login password
// is stored, else "notigicationPushToLogin" (status 1). Disagreeing clears
// the flag and ends the application through the application's exit hook
// with 0. The link in the text (any tapped link) opens the licence page and
// is never loaded itself. Main thread only.

#include <memory>

#include "platform/ui/Forward.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

class QZAuthorizationViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    // The consent text (its one link points at "/#/license" on port 9070).
    static const char* const kConsentHTML;

    ~QZAuthorizationViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void createTheInterFaceOfAuthorizationView();
    // Lays the web view and the strip out again (on every status bar frame change).
    void callInFrameAdjust();
    void allownMethond(ui::Control& sender);
    void unAllownMethond(ui::Control& sender);

    // ---- ui::WebViewDelegate: a tapped link pushes the licence page and is refused
    bool shouldStartLoad(ui::WebView& view, const std::string& url, ui::WebViewNavigationType type) override;

    const std::shared_ptr<ui::WebView>& authorizationWebView() const { return authorizationWebView_; }
    const std::shared_ptr<ui::View>& operationView() const { return operationView_; }

private:
    // The strip's height: 70 on a "Plus" model, else 50.
    static double stripHeight();
    void layoutFrames();

    std::shared_ptr<ui::WebView> authorizationWebView_;
    std::shared_ptr<ui::View> operationView_;
    std::shared_ptr<ui::Button> disagreeButton_, agreeButton_;
    std::shared_ptr<ui::View> dividerView_;
};
