// The web view's navigation callbacks in browser order, over files, HTML
// texts and a loopback HTTP server; scripts are recorded.

#include <gtest/gtest.h>

#include <httplib.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/HtmlBounds.h"
#include "platform/ui/WebView.h"
#include "tests/support/LumenhallTest.h"
#include "tests/ui/PageLog.h"

namespace {

// Delegate that turns each navigation callback into one string in events, in the order the view
// calls it, and answers shouldStartLoad with allow.
class Recorder : public ui::WebViewDelegate {
public:
    bool shouldStartLoad(ui::WebView&, const std::string& url, ui::WebViewNavigationType) override {
        events.push_back("should " + url);
        return allow;
    }
    void didStartLoad(ui::WebView&) override { events.push_back("start"); }
    // Appends the view's content at finish, so a test sees which text was loaded, e.g. "finish
    // <p>hi</p>".
    void didFinishLoad(ui::WebView& v) override { events.push_back("finish " + v.content()); }
    void didFailLoad(ui::WebView&, const foundation::Error& e) override {
        // Only the code goes into events; the error's domain is kept apart in domains for the
        // scripted-failure test.
        events.push_back("fail " + std::to_string(e.code()));
        domains.push_back(e.domain());
    }
    std::vector<std::string> domains;
    std::vector<std::string> events;
    bool allow = true;
};

using uitests::PageLog;

class WebViewTest : public test::LumenhallTest {
protected:
    // Each test gets a fresh 320 by 480 view with its own Recorder as delegate, after the base
    // fixture's setup.
    void SetUp() override {
        test::LumenhallTest::SetUp();
        view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 480});
        recorder = std::make_shared<Recorder>();
        view->setDelegate(recorder);
    }
    // Runs the main loop until the load is over and what it posted has run.
    void settle() {
        runUntil([&] { return !view->isLoading(); });
        // The predicate never holds, so this only runs the loop for 20 ms, letting callbacks
        // posted at the end of the load arrive before events are compared.
        runUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    std::shared_ptr<ui::WebView> view;
    std::shared_ptr<Recorder> recorder;
};

using Events = std::vector<std::string>;

TEST_F(WebViewTest, HtmlAndFilesFinishOrFailInBrowserOrder) {
    view->loadHTMLString("<p>hi</p>");
    EXPECT_EQ(recorder->events, Events{"should about:blank"});  // asked at once
    // The load stays pending until the loop runs; start and finish come only during settle.
    EXPECT_TRUE(view->isLoading());
    settle();
    EXPECT_EQ(recorder->events, (Events{"should about:blank", "start", "finish <p>hi</p>"}));

    recorder->events.clear();
    auto page = root() / "page.html";
    ASSERT_TRUE(foundation::files::writeFileAtomic(page, "<b>file</b>"));
    view->loadFile(page);
    settle();
    EXPECT_EQ(recorder->events, (Events{"should file://" + page.string(), "start", "finish <b>file</b>"}));

    recorder->events.clear();
    view->loadFile(root() / "missing.html");
    settle();
    // A missing file still reports start before its failure, here code -1100.
    EXPECT_EQ(recorder->events, (Events{"should file://" + (root() / "missing.html").string(), "start", "fail -1100"}));

    recorder->events.clear();
    view->loadRequest("ftp://example.invalid/x");
    settle();
    // An ftp URL is asked about and started, then fails with -1000.
    EXPECT_EQ(recorder->events, (Events{"should ftp://example.invalid/x", "start", "fail -1000"}));
}

TEST_F(WebViewTest, RefusedAndStoppedLoads) {
    recorder->allow = false;
    view->loadHTMLString("<p>no</p>", "https://portal.example/");
    // A refused load never begins: isLoading is false at once, and only the should event is
    // recorded.
    EXPECT_FALSE(view->isLoading());
    settle();
    EXPECT_EQ(recorder->events, Events{"should https://portal.example/"});
    EXPECT_EQ(view->content(), "");

    recorder->allow = true;
    recorder->events.clear();
    view->loadHTMLString("<p>one</p>");
    // Stopping before the loop runs gives a failure with -999 and no start event, and leaves
    // content empty.
    view->stopLoading();
    settle();
    EXPECT_EQ(recorder->events, (Events{"should about:blank", "fail -999"}));
    EXPECT_EQ(view->content(), "");
}

TEST_F(WebViewTest, AFollowedLinkReadsOnlyARegularFileAndNoMoreOfItThanAPageIsDrawnFrom) {
    namespace fs = std::filesystem;
    const auto folder = root() / "links";
    fs::create_directories(folder);
    const auto pipe = folder / "pipe";
    // mkfifo makes a named pipe at pipe; its URL is expected to fail with -1102 as a named pipe.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto socketPath = folder / "socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a fixed array; the check keeps the path and its terminating zero within it
    // before strcpy.
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding places a socket file at socketPath, the third case's URL.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A gigabyte that takes no disk: a page is drawn from its first 256 KiB only.
    const auto huge = folder / "huge.html";
    {
        std::ofstream out(huge);
        out << "<p>the head of a huge page</p>";
    }
    // resize_file extends the file to 1 << 30 = 1,073,741,824 bytes, the total the cut note names.
    fs::resize_file(huge, std::uintmax_t(1) << 30);

    const struct {
        std::string url;
        const char* outcome;
        const char* logged;
    } cases[] = {
        {"file:///dev/zero", "fail -1102", "is a character device, not a regular file"},
        {ui::fileUrlOfPath(pipe), "fail -1102", "is a named pipe, not a regular file"},
        {ui::fileUrlOfPath(socketPath), "fail -1102", "is a socket, not a regular file"},
        {ui::fileUrlOfPath(folder), "fail -1101", "is a folder, not a regular file"},
        {ui::fileUrlOfPath(folder / "missing.html"), "fail -1100", "No such file"},
        {ui::fileUrlOfPath(huge), "finish", nullptr},
    };
    for (const auto& c : cases) {
        recorder->events.clear();
        PageLog log;
        view->loadRequest(c.url);
        settle();
        // Every case, good or bad, records should, start and one outcome.
        ASSERT_EQ(recorder->events.size(), 3u) << c.url;
        // Only the outcome's prefix is compared, so "finish" matches "finish" followed by the
        // page's content.
        EXPECT_EQ(recorder->events.back().substr(0, std::string(c.outcome).size()), c.outcome) << c.url;
        const auto lines = log.lines();
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u) << c.url;
            EXPECT_NE(lines.front().find(c.logged), std::string::npos) << lines.front();
        }
    }
    ::close(listening);
    // What was read of the huge page: the bound and one byte more, which tells that it was cut.
    EXPECT_EQ(view->content().size(), ui::HtmlBounds{}.maxBytes + 1);
    // A log opened after the loads: the test expects exactly one line, the cut note, once
    // shownText is asked for; 262,144 is 256 KiB, the maxBytes the content size above is checked
    // against.
    PageLog log;
    EXPECT_NE(view->shownText().find("the head of a huge page"), std::string::npos);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("drawn from its first 262,144 of 1,073,741,824 bytes"), std::string::npos)
        << log.lines().front();
}

// The server answers /page only and is stopped after the first load, so the reload has nothing to
// reach.
TEST_F(WebViewTest, HttpPagesAndScripts) {
    httplib::Server server;
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("<h1>ok</h1>", "text/html"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();

    auto url = "http://127.0.0.1:" + std::to_string(port) + "/page";
    view->loadRequest(url);
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    settle();
    EXPECT_EQ(recorder->events, (Events{"should " + url, "start", "finish <h1>ok</h1>"}));
    server.stop();
    thread.join();

    recorder->events.clear();
    view->reload();
    ASSERT_TRUE(runUntil([&] { return !view->isLoading(); }));
    settle();
    ASSERT_EQ(recorder->events.size(), 3u);
    // With the server gone the reload still starts and then fails with -1004.
    EXPECT_EQ(recorder->events[2], "fail -1004");

    // A script's result is empty here, and every evaluated string, whatever it returns, is
    // recorded in order.
    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "");
    view->stringByEvaluatingJavaScript("window.close()");
    EXPECT_EQ(view->evaluatedScripts(), (Events{"document.title", "window.close()"}));
}

TEST_F(WebViewTest, HistoryGoesBackAndForwardAndAnnouncesEachChange) {
    auto page = [&](const std::string& name) {
        auto path = root() / (name + ".html");
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, "<html><head><TITLE> Page " + name + " </TITLE></head></html>"));
        return "file://" + path.string();
    };
    const auto a = page("a"), b = page("b"), c = page("c"), d = page("d");
    // An int held by shared_ptr serves as the observer passed to addObserver.
    auto observer = std::make_shared<int>(0);
    std::vector<std::string> announced;
    foundation::NotificationCenter::defaultCenter().addObserver(
        observer, ui::WebView::kHistoryItemChangedNotification,
        [&](const foundation::Notification& n) { announced.push_back(n.object.stringValue()); });
    // The URL of the item at the current index of history.
    auto at = [&] { return view->history()[view->currentItemIndex()].url; };

    EXPECT_FALSE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());
    for (const auto& url : {a, b, c}) {
        view->loadRequest(url);
        settle();
    }
    // Each new page announced its URL once.
    EXPECT_EQ(announced, (Events{a, b, c}));
    EXPECT_TRUE(view->canGoBack());
    EXPECT_FALSE(view->canGoForward());

    view->goBack();
    settle();
    view->goBack();
    settle();
    EXPECT_EQ(at(), a);
    // The title is read from an upper-case TITLE tag with its surrounding spaces trimmed.
    EXPECT_EQ(view->title(), "Page a");
    EXPECT_FALSE(view->canGoBack());
    EXPECT_TRUE(view->canGoForward());
    view->goBack();  // nothing before the first item
    settle();
    EXPECT_EQ(at(), a);

    view->goForward();
    settle();
    EXPECT_EQ(at(), b);
    // A failed load leaves the history alone; a reload keeps the item.
    view->loadRequest("file://" + (root() / "missing.html").string());
    settle();
    view->reload();  // of the missing page: fails again
    settle();
    EXPECT_EQ(view->history().size(), 3u);
    EXPECT_EQ(at(), b);
    // A new page from the middle drops what lay ahead.
    view->loadRequest(d);
    settle();
    // History becomes a, b, d: c is dropped and d takes its slot, so the size stays three.
    ASSERT_EQ(view->history().size(), 3u);
    EXPECT_EQ(view->history()[2].url, d);
    EXPECT_EQ(view->history()[2].title, "Page d");
    EXPECT_FALSE(view->canGoForward());
    // Traced: loads a, b, c; back to b, back to a; the third goBack announces nothing; forward to
    // b; the failed load and its reload announce nothing; then d.
    EXPECT_EQ(announced, (Events{a, b, c, b, a, b, d}));
}

TEST_F(WebViewTest, ScriptedFailuresCarryTheirDomainAndTheDumpShowsAddressAndTitle) {
    struct Case {
        const char* domain;
        std::int64_t code;
    };
    const std::vector<Case> cases = {{"WebKitErrorDomain", 102}, {"WebKitErrorDomain", 204},
                                     {"QuickLookErrorDomain", 7}, {"NSURLErrorDomain", -1009}};
    for (const auto& c : cases) {
        const std::string url = "https://h5.example/" + std::string(c.domain) + std::to_string(c.code);
        // scriptFailure makes a load of this URL fail with the given domain and code, after should
        // and start.
        ui::WebView::scriptFailure(url, foundation::Error(c.domain, c.code));
        recorder->events.clear();
        recorder->domains.clear();
        view->loadRequest(url);
        settle();
        EXPECT_EQ(recorder->events, (Events{"should " + url, "start", "fail " + std::to_string(c.code)}));
        EXPECT_EQ(recorder->domains, Events{c.domain});
    }
    // None of the failed loads entered the history.
    EXPECT_TRUE(view->history().empty());

    // With the scripted failures removed, the next load finishes normally.
    ui::WebView::removeScriptedFailures();
    view->loadHTMLString("<title>考勤</title><p>ok</p>", "https://h5.example/index.html");
    settle();
    std::vector<std::string> described;
    view->describe(described);
    ASSERT_GE(described.size(), 3u);
    // describe ends with three lines, url, title and shown text, each quoted, with the non-ASCII
    // title kept as is.
    EXPECT_EQ(described[described.size() - 3], "url=\"https://h5.example/index.html\"");
    EXPECT_EQ(described[described.size() - 2], "title=\"考勤\"");
    EXPECT_EQ(described.back(), "text=\"ok\"");
}

}  // namespace
