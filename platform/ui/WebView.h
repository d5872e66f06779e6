#pragma once

// ui::WebView: loads an address (http, https or file), an HTML text or a file
// and tells its delegate about each navigation in the order a browser does:
// should-start (asked at once, may refuse), then did-start and did-finish or
// did-fail on later run-loop turns. The loaded page is kept and shown as a
// static page (HtmlPage: HTML and CSS, local images and stylesheets); scripts
// do not run: those given to evaluate are recorded. Main thread only.
//
// History: every finished load other than a reload or a move through the
// history becomes the current item (address and page title); the items
// after the current one are dropped. goBack and goForward load the item
// before or after the current one, which becomes current when that load
// finishes. Each change of the history posts "WebHistoryItemChangedNotification"
// (object: the current item's address) on the default notification centre.
//
// Scripted failures: a load of an address given to scriptFailure fails with
// that error (any domain and code) instead of loading, as a page engine's own
// failures do; the table lives until the shared instances are reset.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/RecentRecords.h"
#include "platform/ui/View.h"

namespace ui {

class GraphicsContext;
class HtmlPage;
class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual bool shouldStartLoad(WebView& view, const std::string& url, WebViewNavigationType type) { return true; }
    virtual void didStartLoad(WebView& view) {}
    virtual void didFinishLoad(WebView& view) {}
    virtual void didFailLoad(WebView& view, const foundation::Error& error) {}
};

class WebView : public View {
public:
    // Error domain and codes of failed loads.
    static constexpr const char* kErrorDomain = "NSURLErrorDomain";
    static constexpr std::int64_t kCancelled = -999;
    static constexpr std::int64_t kBadURL = -1000;
    static constexpr std::int64_t kTimedOut = -1001;
    static constexpr std::int64_t kCannotConnect = -1004;
    static constexpr std::int64_t kNotConnectedToInternet = -1009;
    static constexpr std::int64_t kFileDoesNotExist = -1100;
    static constexpr std::int64_t kFileIsDirectory = -1101;
    static constexpr std::int64_t kNoPermissionsToReadFile = -1102;
    static constexpr const char* kHistoryItemChangedNotification = "WebHistoryItemChangedNotification";

    // Loads of exactly this address fail with `error` from now on (any thread).
    static void scriptFailure(const std::string& url, foundation::Error error);
    static void removeScriptedFailures();

    explicit WebView(const Rect& frame = {});
    ~WebView() override;

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& d) { delegate_ = d; }

    // Loads the address (http, https, file; anything else fails with kBadURL).
    void loadRequest(const std::string& url, WebViewNavigationType type = WebViewNavigationType::Other);
    // Shows the HTML text; the base address is what the delegate is asked about ("about:blank" when empty).
    void loadHTMLString(const std::string& html, const std::string& baseUrl = {});
    void loadFile(const std::filesystem::path& path);
    // Stops the load under way; it then fails with kCancelled.
    void stopLoading();
    void reload();

    // ---- history
    bool canGoBack() const { return current_ > 0; }
    bool canGoForward() const { return current_ + 1 < history_.size(); }
    // Load the item before or after the current one; nothing when there is none.
    void goBack();
    void goForward();
    struct HistoryItem {
        std::string url;
        std::string title;
    };
    // Every item, oldest first; currentItemIndex() is the current one's
    // position (history().size() when there is none yet).
    const std::vector<HistoryItem>& history() const { return history_; }
    std::size_t currentItemIndex() const { return history_.empty() ? 0 : current_; }

    bool isLoading() const { return loading_; }
    // The address of the last load that started.
    const std::string& url() const { return url_; }
    // The text of the last finished load.
    const std::string& content() const { return content_; }
    // Records the script; the answer is "" (nothing runs).
    std::string stringByEvaluatingJavaScript(const std::string& script);
    // The scripts given, in order: how many were, and the last kKeptScripts.
    static constexpr std::size_t kKeptScripts = 64;
    const foundation::RecentRecords<std::string>& evaluatedScripts() const { return scripts_; }
    // The text of the first <title> element of the last finished load ("" when none).
    std::string title() const;

    // The text the page of the last finished load shows, as lines ("" when
    // nothing was loaded or the page was refused).
    std::string shownText() const;
    // Draws the page of the last finished load into `rect` (the view's bounds), over
    // white unless the view has a background; nothing when nothing was loaded.
    // False when the page was refused.
    bool drawPage(GraphicsContext& context, const Rect& rect);

    // After the view's own: "url=" (the last load that started), "title=" and
    // "text=" (what the page shows, line by line; the first 4,000 bytes of a longer text).
    void describe(std::vector<std::string>& out) const override;

private:
    struct Load;
    bool begin(const std::string& url, WebViewNavigationType type, std::optional<std::size_t> pendingIndex = {});
    void startLoad(const std::string& url, WebViewNavigationType type, std::optional<std::size_t> pendingIndex);
    // `wholeBytes`: the size of what the content was read from, when only its head was.
    void finish(std::uint64_t generation, const std::string& content, std::size_t wholeBytes = 0);
    void fail(std::uint64_t generation, std::int64_t code, const std::string& message);
    void failWith(std::uint64_t generation, foundation::Error error);
    void commit(const std::string& url, WebViewNavigationType type);
    void moveTo(std::size_t index);

    std::weak_ptr<WebViewDelegate> delegate_;
    bool loading_ = false;
    std::string url_;
    std::string content_;
    std::string contentUrl_;  // the address of the last finished load
    std::size_t contentBytes_ = 0;  // the size of what content_ was read from (a file's head only is)
    mutable std::unique_ptr<HtmlPage> page_;  // made from content_ when first shown
    foundation::RecentRecords<std::string> scripts_{kKeptScripts};
    std::uint64_t generation_ = 0;
    std::shared_ptr<void> task_;
    std::vector<HistoryItem> history_;
    std::size_t current_ = 0;
    WebViewNavigationType type_ = WebViewNavigationType::Other;  // of the load under way
    std::optional<std::size_t> pendingIndex_;  // the item a back or forward load goes to
};

}  // namespace ui
