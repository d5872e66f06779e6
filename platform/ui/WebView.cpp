/*
 * Drives a headless page load through the delegate callbacks and the history. startLoad calls
 * begin, which asks the delegate, bumps the generation and posts did-start. It then ends the load
 * in one of four ways: a scripted failure, a bounded file read, an HTTP request or an address it
 * refuses. finish and fail post their work to the main loop, and every posted block drops itself
 * when the view is gone, the generation has moved on or loading has stopped. finish commits the
 * address into the history, and the HtmlPage is built only when the page is first shown or drawn.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/HtmlBounds.h"
#include "platform/ui/HtmlPage.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {
// rfind starting at position 0 can only match at the very start, so this tests the prefix without
// scanning the rest of the string.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The scripted failures by address.
struct ScriptedFailures {
    std::mutex mutex;
    std::map<std::string, foundation::Error> byUrl;  // guarded by mutex

    // Returns a copy made under the lock, so the caller never holds the lock; an address with no
    // entry gives nullopt.
    std::optional<foundation::Error> find(const std::string& url) {
        std::lock_guard lock(mutex);
        auto it = byUrl.find(url);
        if (it == byUrl.end()) return std::nullopt;
        return it->second;
    }
};

// Strips spaces, tabs, CR and LF from both ends; empty or all-blank text gives "". For example, "
// Home\n" becomes "Home".
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Position of `tag` in `text`, ignoring the case of ASCII letters.
std::size_t findNoCase(const std::string& text, const std::string& tag, std::size_t from = 0) {
    // Only the text side is lowered, so `tag` must be lowercase ASCII. The bound i + tag.size() <=
    // text.size() keeps every compared index inside `text`.
    for (std::size_t i = from; i + tag.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t k = 0; k < tag.size() && same; ++k)
            same = std::tolower(static_cast<unsigned char>(text[i + k])) == tag[k];
        if (same) return i;
    }
    return std::string::npos;
}
}  // namespace

// insert_or_assign replaces an earlier error for the same address, so the last one scripted wins.
void WebView::scriptFailure(const std::string& url, foundation::Error error) {
    auto& failures = foundation::SharedInstances::get<ScriptedFailures>();
    std::lock_guard lock(failures.mutex);
    failures.byUrl.insert_or_assign(url, std::move(error));
}

void WebView::removeScriptedFailures() {
    auto& failures = foundation::SharedInstances::get<ScriptedFailures>();
    std::lock_guard lock(failures.mutex);
    failures.byUrl.clear();
}

WebView::WebView(const Rect& frame) : View(frame) {}

WebView::~WebView() {
    // task_ is stored untyped, and startLoad only ever puts a net::Task into it, so the cast back
    // is what cancels an HTTP request still in flight.
    if (auto task = std::static_pointer_cast<net::Task>(task_)) task->cancel();
}

bool WebView::begin(const std::string& url, WebViewNavigationType type, std::optional<std::size_t> pendingIndex) {
    // Keeps the view alive while the delegate runs, in case the delegate drops other references to
    // it.
    auto keep = sharedAs<WebView>();
    // A refusal changes nothing, and any load already under way keeps going.
    if (auto d = delegate(); d && !d->shouldStartLoad(*this, url, type)) return false;
    // Stopping first posts the old load's cancellation before this load's did-start, so the
    // delegate sees them in that order.
    if (loading_) stopLoading();
    // The new generation marks this load; callbacks posted for earlier loads compare against it
    // and drop themselves.
    ++generation_;
    loading_ = true;
    url_ = url;
    type_ = type;
    pendingIndex_ = pendingIndex;
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    auto generation = generation_;
    // Posted rather than called, so did-start comes on a later run-loop turn, after
    // shouldStartLoad has returned.
    dispatch::mainloop::post([weak, generation] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        if (auto d = view->delegate()) d->didStartLoad(*view);
    });
    return true;
}

void WebView::finish(std::uint64_t generation, const std::string& content, std::size_t wholeBytes) {
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // After did-start, which was posted first.
    dispatch::mainloop::post([weak, generation, content, wholeBytes] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        view->loading_ = false;
        view->task_.reset();
        view->content_ = content;
        // Keeps the larger of the two sizes. A loaded HTML string passes 0 and gets its own
        // length. A file read only up to its head passes the whole file's size, so the page can
        // tell the content was cut.
        view->contentBytes_ = std::max(wholeBytes, content.size());
        view->contentUrl_ = view->url_;
        // Drops the old page so the next shownText or drawPage builds it from the new content.
        view->page_.reset();
        // Committing before didFinishLoad lets the delegate already see the new history item and
        // title.
        view->commit(view->url_, view->type_);
        if (auto d = view->delegate()) d->didFinishLoad(*view);
    });
}

void WebView::fail(std::uint64_t generation, std::int64_t code, const std::string& message) {
    failWith(generation, foundation::Error(kErrorDomain, code, {{"NSLocalizedDescription", foundation::Value(message)}}));
}

void WebView::failWith(std::uint64_t generation, foundation::Error error) {
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    dispatch::mainloop::post([weak, generation, error = std::move(error)] {
        auto view = weak.lock();
        if (!view || view->generation_ != generation || !view->loading_) return;
        view->loading_ = false;
        view->task_.reset();
        // Clearing the pending index means a failed back or forward load leaves the current item
        // where it was.
        view->pendingIndex_.reset();
        if (auto d = view->delegate()) d->didFailLoad(*view, error);
    });
}

void WebView::commit(const std::string& url, WebViewNavigationType type) {
    // exchange clears the pending index on every path. An index that is no longer inside the
    // history falls through to the other cases.
    if (auto index = std::exchange(pendingIndex_, std::nullopt); index && *index < history_.size()) {
        current_ = *index;
        history_[current_].title = title();
    } else if (type == WebViewNavigationType::Reload && !history_.empty() && history_[current_].url == url) {
        history_[current_].title = title();
    } else {
        // Drops the items after the current one. For example, with A, B, C and A current, loading
        // D leaves A, D with D current. On an empty history, current_ stays 0 after the push.
        if (!history_.empty()) history_.resize(current_ + 1);
        history_.push_back({url, title()});
        current_ = history_.size() - 1;
    }
    // Posted for every commit, reloads included, with the committed address as the object.
    foundation::NotificationCenter::defaultCenter().post(kHistoryItemChangedNotification, foundation::Value(url));
}

void WebView::goBack() {
    // The target index is passed as pending, so the current item only moves when that load
    // finishes.
    if (canGoBack()) startLoad(history_[current_ - 1].url, WebViewNavigationType::BackForward, current_ - 1);
}

void WebView::goForward() {
    if (canGoForward()) startLoad(history_[current_ + 1].url, WebViewNavigationType::BackForward, current_ + 1);
}

std::string WebView::title() const {
    // The match ignores case, so "<TITLE> Hi </title>" gives "Hi". A missing closing tag takes the
    // text up to the end of the content.
    const auto open = findNoCase(content_, "<title");
    if (open == std::string::npos) return {};
    const auto start = content_.find('>', open);
    if (start == std::string::npos) return {};
    const auto end = findNoCase(content_, "</title", start);
    return trimmed(content_.substr(start + 1, (end == std::string::npos ? content_.size() : end) - start - 1));
}

std::string WebView::shownText() const {
    if (content_.empty()) return {};
    // Built on first use; page_ is mutable so that this const method can cache it.
    if (!page_) page_ = std::make_unique<HtmlPage>(content_, contentUrl_, contentBytes_);
    return page_->text();
}

bool WebView::drawPage(GraphicsContext& context, const Rect& rect) {
    // Nothing loaded counts as success, since no page was refused.
    if (content_.empty()) return true;
    if (!page_) page_ = std::make_unique<HtmlPage>(content_, contentUrl_, contentBytes_);
    if (!backgroundColor()) context.fillRect(rect, Color::white());  // the page's canvas
    return page_->draw(context, rect);
}

void WebView::describe(std::vector<std::string>& out) const {
    View::describe(out);
    out.push_back("url=" + quoteForDump(url_));
    out.push_back("title=" + quoteForDump(title()));
    constexpr std::size_t kLongestDumpedText = 4000;
    auto text = shownText();
    if (text.size() > kLongestDumpedText) {
        std::size_t cut = kLongestDumpedText;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
        text = text.substr(0, cut) + "…";
    }
    if (!text.empty()) out.push_back("text=" + quoteForDump(text));
}

void WebView::loadRequest(const std::string& url, WebViewNavigationType type) { startLoad(url, type, std::nullopt); }

void WebView::startLoad(const std::string& url, WebViewNavigationType type, std::optional<std::size_t> pendingIndex) {
    // A refused load returns here with no callbacks posted.
    if (!begin(url, type, pendingIndex)) return;
    // Read after begin has bumped it, so it is this load's own generation.
    auto generation = generation_;
    // Checked before any scheme handling, so a scripted failure applies to any address, including
    // ones that would otherwise fail with kBadURL.
    if (auto scripted = foundation::SharedInstances::get<ScriptedFailures>().find(url)) {
        failWith(generation, std::move(*scripted));
        return;
    }
    if (startsWith(url, "file://")) {
        // A regular file only, never opened in a way that waits, and no more of it than a page
        // is drawn from (one byte more tells that it was cut).
        const auto path = filePathOfUrl(url);
        std::string why;
        std::uintmax_t size = 0;
        // An empty path gives nullopt without touching the file system. On success, `size`
        // receives the whole file's size, and at most maxBytes + 1 bytes are read.
        auto text = path.empty() ? std::nullopt
                                 : foundation::files::readRegularFileHead(path, HtmlBounds{}.maxBytes + 1, why, &size);
        if (text) {
            finish(generation, *text, static_cast<std::size_t>(size));
            return;
        }
        PLATFORM_LOG(foundation::LogLevel::Warning, "web page not loaded: " + (path.empty() ? "no file address" : why));
        std::error_code ec;
        // The file's kind picks the error code. Kinds other than missing or folder, including a
        // regular file that could not be read, get the permission code.
        const auto kind = path.empty() ? std::filesystem::file_type::not_found : std::filesystem::status(path, ec).type();
        if (kind == std::filesystem::file_type::not_found)
            fail(generation, kFileDoesNotExist, "The requested file does not exist.");
        else if (kind == std::filesystem::file_type::directory)
            fail(generation, kFileIsDirectory, "The requested file is a folder.");
        else
            fail(generation, kNoPermissionsToReadFile, "The requested file cannot be read.");
        return;
    }
    if (!startsWith(url, "http://") && !startsWith(url, "https://")) {
        fail(generation, kBadURL, "unsupported URL");
        return;
    }
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // The response only checks the generation; finish and fail check loading again when their
    // posted work runs.
    auto task = net::HttpClient::shared().send(net::Request::get(url), [weak, generation](net::Response response) {
        auto view = weak.lock();
        if (!view || view->generation_ != generation) return;
        if (response.ok()) view->finish(generation, response.body);
        else if (response.error == net::Error::Cancelled) return;  // stopLoading reports it
        else if (response.error == net::Error::Timeout) view->fail(generation, kTimedOut, "The request timed out.");
        else if (response.error == net::Error::NotConnected)
            view->fail(generation, kNotConnectedToInternet, "The Internet connection appears to be offline.");
        else view->fail(generation, kCannotConnect, net::errorName(response.error));
    });
    // The task is kept untyped so that stopLoading and the destructor can cancel it.
    task_ = std::make_shared<net::Task>(task);
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // Goes through begin like any load, so the delegate is asked about the base address and the
    // history records it.
    if (!begin(baseUrl.empty() ? "about:blank" : baseUrl, WebViewNavigationType::Other)) return;
    finish(generation_, html);
}

void WebView::loadFile(const std::filesystem::path& path) { loadRequest(fileUrlOfPath(path)); }

// Does nothing when idle, so no cancellation is reported.
void WebView::stopLoading() {
    if (!loading_) return;
    if (auto task = std::static_pointer_cast<net::Task>(task_)) task->cancel();
    task_.reset();
    loading_ = false;
    pendingIndex_.reset();
    ++generation_;  // what the stopped load still has posted is dropped
    std::weak_ptr<WebView> weak = sharedAs<WebView>();
    // Checks only that the view still exists and not the generation, so the cancellation is
    // reported even when begin starts a new load right after.
    dispatch::mainloop::post([weak] {
        auto view = weak.lock();
        if (!view) return;
        if (auto d = view->delegate())
            d->didFailLoad(*view, foundation::Error(kErrorDomain, kCancelled, {{"NSLocalizedDescription",
                                                                              foundation::Value("cancelled")}}));
    });
}

void WebView::reload() {
    // Reloads the last address that started, even if that load failed. It does nothing before the
    // first load.
    if (!url_.empty()) loadRequest(url_, WebViewNavigationType::Reload);
}

std::string WebView::stringByEvaluatingJavaScript(const std::string& script) {
    // RecentRecords keeps the count of all scripts given and only the last kKeptScripts of them.
    scripts_.push_back(script);
    return {};
}

}  // namespace ui
