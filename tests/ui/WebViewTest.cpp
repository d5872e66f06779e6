// The web view's navigation callbacks in browser order, over files, HTML
// texts and a loopback HTTP server; scripts are recorded.

#include <gtest/gtest.h>

#include <httplib.h>

#include <thread>

#include "platform/foundation/Files.h"
#include "platform/ui/WebView.h"
#include "tests/support/LumenhallTest.h"

namespace {

class Recorder : public ui::WebViewDelegate {
public:
    bool shouldStartLoad(ui::WebView&, const std::string& url, ui::WebViewNavigationType) override {
        events.push_back("should " + url);
        return allow;
    }
    void didStartLoad(ui::WebView&) override { events.push_back("start"); }
    void didFinishLoad(ui::WebView& v) override { events.push_back("finish " + v.content()); }
    void didFailLoad(ui::WebView&, const foundation::Error& e) override {
        events.push_back("fail " + std::to_string(e.code()));
    }
    std::vector<std::string> events;
    bool allow = true;
};

class WebViewTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        test::LumenhallTest::SetUp();
        view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 480});
        recorder = std::make_shared<Recorder>();
        view->setDelegate(recorder);
    }
    // Runs the main loop until the load is over and what it posted has run.
    void settle() {
        runUntil([&] { return !view->isLoading(); });
        runUntil([] { return false; }, std::chrono::milliseconds(20));
    }
    std::shared_ptr<ui::WebView> view;
    std::shared_ptr<Recorder> recorder;
};

using Events = std::vector<std::string>;

TEST_F(WebViewTest, HtmlAndFilesFinishOrFailInBrowserOrder) {
    view->loadHTMLString("<p>hi</p>");
    EXPECT_EQ(recorder->events, Events{"should about:blank"});  // asked at once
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
    EXPECT_EQ(recorder->events, (Events{"should file://" + (root() / "missing.html").string(), "start", "fail -1100"}));

    recorder->events.clear();
    view->loadRequest("ftp://example.invalid/x");
    settle();
    EXPECT_EQ(recorder->events, (Events{"should ftp://example.invalid/x", "start", "fail -1000"}));
}

TEST_F(WebViewTest, RefusedAndStoppedLoads) {
    recorder->allow = false;
    view->loadHTMLString("<p>no</p>", "https://portal.example/");
    EXPECT_FALSE(view->isLoading());
    settle();
    EXPECT_EQ(recorder->events, Events{"should https://portal.example/"});
    EXPECT_EQ(view->content(), "");

    recorder->allow = true;
    recorder->events.clear();
    view->loadHTMLString("<p>one</p>");
    view->stopLoading();
    settle();
    EXPECT_EQ(recorder->events, (Events{"should about:blank", "fail -999"}));
    EXPECT_EQ(view->content(), "");
}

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
    EXPECT_EQ(recorder->events[2], "fail -1004");

    EXPECT_EQ(view->stringByEvaluatingJavaScript("document.title"), "");
    view->stringByEvaluatingJavaScript("window.close()");
    EXPECT_EQ(view->evaluatedScripts(), (Events{"document.title", "window.close()"}));
}

}  // namespace
