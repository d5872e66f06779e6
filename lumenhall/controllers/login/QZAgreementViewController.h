#pragma once

// The licence agreement page: the web page at the application server's base
// address followed by "/#/license" (no separator added), fetched over HTTPS
// by the web view. Each load shows a progress overlay on the page; a failed
// load puts the no-network view over the web view (once), and a later load
// that finishes takes it away. Left by the navigation bar's back button. The
// class also holds a styled licence text of its own that nothing shows.
// Main thread only.

#include <memory>

#include "controllers/base/QZViewController.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"

class QZAgreementViewController : public QZViewController, public ui::WebViewDelegate {
public:
    ~QZAgreementViewController() override;

    // The address the page loads: serverAppURL() + "/#/license".
    static std::string licenceAddress();

    void viewDidLoad() override;
    void makeWebView();
    // The no-network view, made on first use and kept.
    std::shared_ptr<ui::View> loadFailedView();
    // A new no-network view (the lost-network image above the no-network
    // text, on white); other web pages put it over a web view that failed.
    static std::shared_ptr<ui::View> makeLoadFailedView();

    // ---- ui::WebViewDelegate
    bool shouldStartLoad(ui::WebView& view, const std::string& url, ui::WebViewNavigationType type) override {
        return true;
    }
    void didStartLoad(ui::WebView& view) override;
    void didFinishLoad(ui::WebView& view) override;
    void didFailLoad(ui::WebView& view, const foundation::Error& error) override;

    const std::shared_ptr<ui::WebView>& webView() const { return webView_; }

    // ---- the built-in licence text, which nothing shows
    // A text view over the whole page with attributedStrings() as its text;
    // kept in textView().
    void makeContentView();
    const std::shared_ptr<ui::TextView>& textView() const { return textView_; }
    // Twelve paragraphs: a welcome line, an introduction, then five numbered
    // sections of a title and a body each.
    static ui::AttributedString attributedStrings();
    static ui::TextAttributes firstContentStyle();  // black, 16, before 15, lines at least 30
    static ui::TextAttributes secContentStyle();    // light grey, 14, before 0, lines at least 15
    static ui::TextAttributes secTitleStyle();      // black, 16, before 1, lines at least 20
    // Line spacing 3, paragraph spacing 10, justified (centred when `center`),
    // the system font of `fontSize` in `fontColor`.
    static ui::TextAttributes paragraphStyleIsCenter(bool center, double headIndent, double paragraphSpacingBefore,
                                                     double fontSize, ui::Color fontColor, double lineHeigt);

private:
    void hideOverlays();

    std::shared_ptr<ui::TextView> textView_;

    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::View> loadFailedView_;
};
