#pragma once

// The H5 application runner: a full-screen web view on an installed H5
// application's start page, with close and back on the left of the
// navigation bar, refresh and forward on the right, a thin loading line under
// the bar, and a failure view (tap to retry) over the web view when a page
// cannot be loaded. Back and forward follow the web view's history.
//
// The opening screen makes one with a plain initialiser, sets appModel and
// h5AppDictionary (the H5 host's information of the application: its
// "application" -> "index" is the start page) and pushes it. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

class QZModelAppCommonInfo;
class QZWebViewProgressLine;
namespace ui {
class BarButtonItem;
class Button;
}  // namespace ui

class QZH5AppViewController : public ui::ViewController, public ui::WebViewDelegate {
public:
    QZH5AppViewController();
    ~QZH5AppViewController() override;

    std::shared_ptr<QZModelAppCommonInfo> appModel() const { return appModel_; }
    void setAppModel(std::shared_ptr<QZModelAppCommonInfo> model) { appModel_ = std::move(model); }
    const foundation::Value& h5AppDictionary() const { return h5AppDictionary_; }
    void setH5AppDictionary(foundation::Value dictionary) { h5AppDictionary_ = std::move(dictionary); }

    // Made on first use.
    std::shared_ptr<ui::WebView> webView();
    std::shared_ptr<ui::Button> noDataView();
    std::shared_ptr<QZWebViewProgressLine> progressLine() const { return progressLine_; }
    std::shared_ptr<ui::BarButtonItem> backwardBarItem() const { return backwardBarItem_; }
    std::shared_ptr<ui::BarButtonItem> forwardBarItem() const { return forwardBarItem_; }
    const ui::TextAttributes& titleAttri() const { return titleAttri_; }

    // The start page's address: the "index" text with its path's characters
    // ` % ^ { } " [ ] | \ < > and space percent-encoded. Nothing when the
    // dictionary holds no index or the index has no path to encode.
    std::optional<std::string> loadRequest() const;
    // Loads the start page; a missing or unusable one shows the failure view.
    void loadHtml();

    // ---- actions (the sender is ignored)
    void close();
    void backward();
    void forward();
    void refresh();
    // Back and forward enabled as the web view can go that way.
    void setForeBackBarItemStatus();

    void setupUI();
    // A hook without effect (the bar keeps its look).
    void adjustNaviAndStatusBarAttri(bool restore) {}

    // ---- ui::ViewController
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // ---- ui::WebViewDelegate
    bool shouldStartLoad(ui::WebView& view, const std::string& url, ui::WebViewNavigationType type) override {
        return true;
    }
    void didStartLoad(ui::WebView& view) override;
    void didFinishLoad(ui::WebView& view) override;
    void didFailLoad(ui::WebView& view, const foundation::Error& error) override;

private:
    std::shared_ptr<QZWebViewProgressLine> makeProgressLine();
    void showNoDataView();
    void setNavigationBarButtomItems();

    std::shared_ptr<QZModelAppCommonInfo> appModel_;
    foundation::Value h5AppDictionary_;
    std::shared_ptr<ui::WebView> webView_;
    std::shared_ptr<ui::Button> noDataView_;
    ui::TextAttributes titleAttri_;
    std::shared_ptr<ui::BarButtonItem> backwardBarItem_;
    std::shared_ptr<ui::BarButtonItem> forwardBarItem_;
    std::shared_ptr<QZWebViewProgressLine> progressLine_;
};
