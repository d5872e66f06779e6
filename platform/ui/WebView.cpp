#include "platform/ui/WebView.h"

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/net/HttpClient.h"

namespace ui {

namespace {
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

WebView::WebView(const Rect& frame) : View(frame) {}

WebView::~WebView() {
    if (auto task = std::static_pointer_cast<net::Task>(task_)) task->cancel();
}

bool WebView::begin(const std::string& url, WebViewNavigationType type) {
    auto keep = sharedAs<WebView>();
    if (auto d = delegate(); d && !d->shouldStartLoad(*this, url, type)) return false;
    if (loading_) stopLoading();
    ++generation_;
    loading_ = true;
    url_ = url;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    auto generation = generation_;
    dispatch::mainloop::post([weak, generation] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        if (auto d = view->delegate()) d->didStartLoad(*view);
    });
    return true;
}

void WebView::finish(std::uint64_t generation, const std::string& content) {
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // After did-start, which was posted first.
    dispatch::mainloop::post([weak, generation, content] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        view->loading_ = false;
        view->task_.reset();
        view->content_ = content;
        if (auto d = view->delegate()) d->didFinishLoad(*view);
    });
}

void WebView::fail(std::uint64_t generation, std::int64_t code, const std::string& message) {
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    dispatch::mainloop::post([weak, generation, code, message] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        view->loading_ = false;
        view->task_.reset();
        foundation::Error error(kErrorDomain, code, {{"NSLocalizedDescription", foundation::Value(message)}});
        if (auto d = view->delegate()) d->didFailLoad(*view, error);
    });
}

void WebView::loadRequest(const std::string& url, WebViewNavigationType type) {
    if (!begin(url, type)) return;
    auto generation = generation_;
    if (startsWith(url, "file://")) {
        auto text = foundation::files::readFile(url.substr(7));
        if (text) finish(generation, *text);
        else fail(generation, kFileDoesNotExist, "The requested file does not exist.");
        return;
    }
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        fail(generation, kBadURL, "unsupported URL");
        return;
    }
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    auto task = net::HttpClient::shared().send(net::Request::get(url), [weak, generation](net::Response response) {
        auto view = weak.lock();
        if (!view || view->generation_ != generation) return;
        if (response.ok()) view->finish(generation, response.body);
        else if (response.error == net::Error::Cancelled) return;  // stopLoading reports it
        else if (response.error == net::Error::Timeout) view->fail(generation, kTimedOut, "The request timed out.");
        else view->fail(generation, kCannotConnect, net::errorName(response.error));
    });
    task_ = std::make_shared<net::Task>(task);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    if (!begin(baseUrl.empty() ? "about:blank" : baseUrl, WebViewNavigationType::Other)) return;
    finish(generation_, html);
}

void WebView::loadFile(const std::filesystem::path& path) { loadRequest("file://" + path.string()); }

void WebView::stopLoading() {
    if (!loading_) return;
    if (auto task = std::static_pointer_cast<net::Task>(task_)) task->cancel();
    task_.reset();
    loading_ = false;
    ++generation_;  // what the stopped load still has posted is dropped
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    dispatch::mainloop::post([weak] {
        auto view = weak.lock();
        if (!view) return;
        if (auto d = view->delegate())
            d->didFailLoad(*view, foundation::Error(kErrorDomain, kCancelled, {{"NSLocalizedDescription",
                                                                              foundation::Value("cancelled")}}));
    });
}

void WebView::reload() {
    if (!url_.empty()) loadRequest(url_, WebViewNavigationType::Reload);
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    scripts_.push_back(script);
    return {};
}

}  // namespace ui
