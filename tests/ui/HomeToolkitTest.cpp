// The toolkit pieces of the home screen: key-frame animations, snapshot
// views, remote images with a placeholder (against the loopback HTTPS
// server) and the dump of what is in sight.

#include <gtest/gtest.h>

#include <cfloat>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageDownloader.h"
#include "platform/ui/Dump.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/URLImageView.h"
#include "platform/ui/Window.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace uit = test::uitest;

namespace {

class HomeToolkitTest : public test::LumenhallTest {};

// The PNG bytes are returned as a string so that they can serve as an HTTP reply body.
std::string pngOfSize(double w, double h, ui::Color color) {
    auto image = ui::drawImage({w, h}, 1, [&](ui::GraphicsContext& c) { c.fillRect({0, 0, w, h}, color); });
    auto png = ui::pngData(*image);
    return {png.begin(), png.end()};
}

TEST_F(HomeToolkitTest, KeyframeAnimationIsKeptAsACopyUnderItsKeyAndRemovedByKey) {
    auto view = std::make_shared<ui::View>(ui::Rect{0, 0, 10, 10});
    auto rock = ui::KeyframeAnimation::withKeyPath("transform.rotation");
    rock->values = {-0.05, 0.05, -0.05};
    rock->duration = 0.2;
    // With FLT_MAX repeats of 0.2 s, the animation never runs out on its own.
    rock->repeatCount = FLT_MAX;  // runs longer than the clock can count
    rock->removedOnCompletion = false;
    std::vector<bool> stops;
    rock->completion = [&](bool finished) { stops.push_back(finished); };
    view->layer()->addAnimation(rock, "rocking");
    // Clearing the caller's values after addAnimation tests that the layer kept its own copy. The
    // kept animation must still hold all three values.
    rock->values.clear();

    // The cast fails unless the stored copy is still a KeyframeAnimation.
    auto kept = std::dynamic_pointer_cast<ui::KeyframeAnimation>(view->layer()->animationForKey("rocking"));
    ASSERT_TRUE(kept) << "the layer keeps a key-frame animation, not a plain one";
    EXPECT_EQ(kept->values.size(), 3u);
    EXPECT_DOUBLE_EQ(std::any_cast<double>(kept->values[1]), 0.05);

    advance(std::chrono::hours(24 * 365));
    EXPECT_TRUE(stops.empty()) << "the rocking never ends by itself";
    view->layer()->removeAnimation("rocking");
    // Removing the animation by key reports completion once, with finished false.
    EXPECT_EQ(stops, (std::vector<bool>{false}));
    EXPECT_FALSE(view->layer()->animationForKey("rocking"));
}

TEST_F(HomeToolkitTest, SnapshotShowsThePictureAsTakenAtTheSourceSize) {
    auto source = std::make_shared<ui::View>(ui::Rect{40, 50, 30, 20});
    source->setBackgroundColor(ui::Color::red());
    auto snapshot = ui::SnapshotView::of(*source, false);
    source->setBackgroundColor(ui::Color::blue());  // later changes do not reach the picture

    // The snapshot sits at the origin with the source's size, not at the source's position (40,
    // 50).
    EXPECT_EQ(snapshot->frame(), (ui::Rect{0, 0, 30, 20}));
    ASSERT_TRUE(snapshot->image());
    EXPECT_EQ(snapshot->image()->size(), (ui::Size{30, 20}));
    auto bitmap = ui::decodePng(ui::renderToPngData(*snapshot, 1));
    ASSERT_TRUE(bitmap);
    // The centre is still red, although the source turned blue after the snapshot was taken.
    EXPECT_EQ(bitmap->at(15, 10), 0xFFFF0000u);
    EXPECT_NE(ui::dump(snapshot).find("snapshot=View"), std::string::npos);

    // A view with no size gives a snapshot with no image.
    auto empty = ui::SnapshotView::of(*std::make_shared<ui::View>(), true);
    EXPECT_FALSE(empty->image());
}

class RemoteImageTest : public HomeToolkitTest {
protected:
    void SetUp() override {
        HomeToolkitTest::SetUp();
        server_ = std::make_unique<test::HttpsTestServer>();
        // Makes the shared HTTP client trust the loopback server's certificate.
        net::HttpClient::shared().setSystemCaFile(server_->caCertPath());
        placeholder_ = ui::Image::withColor(ui::Color::gray(), {60, 60});
    }
    void TearDown() override {
        // Shared instances are reset before the server is destroyed, so nothing set on them here
        // remains for later tests.
        foundation::SharedInstances::resetAll();
        server_.reset();
        HomeToolkitTest::TearDown();
    }
    std::string url(const std::string& path) const { return server_->baseUrl() + path; }
    // The content type is always image/png, even for the text body. A non-image reply must
    // therefore fail on decoding, not on its declared type.
    void serve(const std::string& path, std::string body, int status = 200) {
        test::ScriptedReply reply;
        reply.status = status;
        reply.body = std::move(body);
        reply.contentType = "image/png";
        server_->on("GET", path, reply);
    }
    std::unique_ptr<test::HttpsTestServer> server_;
    std::shared_ptr<ui::Image> placeholder_;
};

TEST_F(RemoteImageTest, ShowsThePlaceholderUntilThePictureArrives) {
    serve("/icon.png", pngOfSize(12, 8, ui::Color::green()));
    auto view = std::make_shared<ui::URLImageView>();
    view->setImageWithURL(url("/icon.png"), placeholder_);
    // The placeholder is shown at once, before any reply arrives.
    EXPECT_EQ(view->image(), placeholder_);
    EXPECT_TRUE(view->isLoadingImage());
    ASSERT_TRUE(runUntil([&] { return !view->isLoadingImage(); }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (ui::Size{12, 8}));
}

TEST_F(RemoteImageTest, FailuresAndNonImagesKeepThePlaceholder) {
    serve("/missing.png", "", 404);
    serve("/text.png", "this is no picture");
    for (const std::string path : {"/missing.png", "/text.png"}) {
        auto view = std::make_shared<ui::URLImageView>();
        view->setImageWithURL(url(path), placeholder_);
        ASSERT_TRUE(runUntil([&] { return !view->isLoadingImage(); })) << path;
        EXPECT_EQ(view->image(), placeholder_) << path;
    }
    auto unreachable = std::make_shared<ui::URLImageView>();
    // Nothing listens on port 1 of the loopback address, and the path contains a space. Either way
    // the load must end with the placeholder in place.
    unreachable->setImageWithURL("https://127.0.0.1:1/x y.png", placeholder_);
    ASSERT_TRUE(runUntil([&] { return !unreachable->isLoadingImage(); }));
    EXPECT_EQ(unreachable->image(), placeholder_);
}

TEST_F(RemoteImageTest, OnlyTheLatestAddressIsShown) {
    serve("/first.png", pngOfSize(10, 10, ui::Color::red()));
    serve("/second.png", pngOfSize(20, 20, ui::Color::blue()));
    auto view = std::make_shared<ui::URLImageView>();
    view->setImageWithURL(url("/first.png"), placeholder_);
    // The second address supersedes the first before either reply arrives.
    view->setImageWithURL(url("/second.png"), placeholder_);
    ASSERT_TRUE(runUntil([&] { return !view->isLoadingImage(); }));
    // Draining the main loop runs any posted completion of the first request, which must not
    // overwrite the 20 x 20 picture.
    dispatch::mainloop::drain();
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (ui::Size{20, 20}));

    // A local picture set afterwards is not replaced by a late answer.
    serve("/late.png", pngOfSize(30, 30, ui::Color::green()));
    view->setImageWithURL(url("/late.png"), placeholder_);
    auto local = ui::Image::withColor(ui::Color::white(), {5, 5});
    // An empty address with a local image shows that image. The pending reply for /late.png must
    // not replace it.
    view->setImageWithURL({}, local);
    // The predicate is never true, so this simply waits 300 ms for the late reply to arrive.
    runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(view->image(), local);
}

TEST_F(HomeToolkitTest, VisibleDumpLeavesOutHiddenViewsAndViewsOutOfSight) {
    auto window = std::make_shared<ui::Window>(ui::Rect{0, 0, 100, 100});
    window->makeKeyAndVisible();
    auto pages = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 100, 100});
    // Content 300 points wide makes three 100-point pages.
    pages->setContentSize({300, 100});
    window->addSubview(pages);
    auto label = [&](const std::string& text, ui::Rect frame) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setText(text);
        pages->addSubview(l);
        return l;
    };
    label("page0", {10, 10, 50, 20});
    label("page1", {110, 10, 50, 20});
    label("page2", {210, 10, 50, 20});
    label("hidden1", {120, 40, 50, 20})->setHidden(true);
    label("edge", {195, 60, 10, 10});  // reaches into page 1 from page 2's edge
    // An offset of 100 shows content from x 100 to 200. page1 lies inside that range. edge, at 195
    // to 205, overlaps it by 5 points. page0 (10 to 60) and page2 (210 to 260) lie outside it.
    pages->setContentOffset({100, 0});

    const std::string all = ui::dump(*window);
    for (const char* text : {"page0", "page1", "page2", "hidden1", "edge"})
        EXPECT_NE(all.find(text), std::string::npos) << "dump keeps printing everything: " << text;

    const std::string seen = ui::dumpVisible(*window);
    EXPECT_NE(seen.find("page1"), std::string::npos);
    EXPECT_NE(seen.find("edge"), std::string::npos);
    // hidden1 lies within sight but is hidden, so it is left out along with the views out of
    // sight.
    for (const char* text : {"page0", "page2", "hidden1"}) EXPECT_EQ(seen.find(text), std::string::npos) << seen;
    // A null view prints a fixed marker line.
    EXPECT_EQ(ui::dumpVisible(std::shared_ptr<ui::View>()), "(no view)\n");
    window->setHidden(true);
    EXPECT_EQ(ui::dumpVisible(*window), "") << "a hidden window shows nothing";
}

}  // namespace
