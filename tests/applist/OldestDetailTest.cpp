// The oldest application detail against the loopback company server: its
// request body and reply form, the size text, the cut description, and the
// operation bar that the header folds out and in.

#include <cmath>
#include <string>

#include "controllers/applist/controllers/QZAPPDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "tests/applist/AppDetailFixture.h"
#include "tests/support/LogCapture.h"
#include "view/QZFoldText.h"

namespace {

using namespace applist_test;

// Fixture for the detail screen: SetUp stores a session token so the screen's request carries one,
// and TearDown drops the screen before the base fixture tears down, so the controller does not
// outlive the server and store.
class OldestDetailTest : public AppDetailTest {
protected:
    void SetUp() override {
        AppDetailTest::SetUp();
        // The token is a marker: the first test finds it in the request body and checks that it
        // never appears in the captured log.
        store().setSessionToken("secret-session-token");
    }
    void TearDown() override {
        oldest_.reset();
        AppDetailTest::TearDown();
    }
    // Data handed to the screen; the package name, version and appId reappear in the request body,
    // and the tests take the package name away to stop the request.
    static Value input() {
        return Value::dict({{"app_name", "Mail"}, {"appId", 1}, {"app_pkg_name", "com.a.mail"}, {"app_version_name", "1.0.0"}});
    }
    // Reply of the form the screen builds from, a status dictionary with code 1; the default size
    // of 13212057 bytes is used by every test that does not pass its own.
    static Value status(const std::string& description, const Value& size = Value(13212057)) {
        return Value::dict({{"status", Value::dict({{"code", 1},
                                                    {"app_icon_path", "https://127.0.0.1:1/icons/ a b.png"},
                                                    {"app_name", "Mail"},
                                                    {"app_version_name", "1.0.0"},
                                                    {"app_size", size},
                                                    {"app_description", description}})}});
    }
    // Pushes the screen with `data` on the reply `body`; true once the request was answered (or never sent).
    void show(const Value& body, const Value& data = input()) {
        // The reply is registered before the push, so the request the screen sends on appearing
        // finds it.
        answerDetail(body);
        auto root = std::make_shared<ui::ViewController>();
        navigation_ = std::make_shared<ui::NavigationController>(root);
        window_ = uit::showInWindow(navigation_);
        oldest_ = std::make_shared<QZAPPDetailViewController>();
        oldest_->setDataDictionary(data);
        // asked_ is the count before this push, so a test expects asked_ + 1 when the screen sent
        // its request and asked_ when it sent none.
        asked_ = server_->requests(kDetailPath).size();
        navigation_->pushViewController(oldest_, false);
        uit::settle();
        (void)runUntil([&] { return server_->requests(kDetailPath).size() > asked_; }, std::chrono::seconds(3));
        // The fake clock moves once more and the screen settles again, so a reply handled on the
        // main loop reaches the views.
        uit::advance(1);
        uit::settle();
    }
    std::shared_ptr<QZAPPDetailViewController> oldest_;
    std::size_t asked_ = 0;
};

// At 100 megabytes of 1024000 bytes and above the text is whole, below that it has one decimal:
// 102.4 gives "102" and 5 gives "5.0", while 99.96 is under 100 and rounds to "100.0". A null
// value gives "0.0", a numeric string is read as a number, and a word, an array or 1e40 give no
// text.
TEST(OldestDetailSize, MegabytesOfAThousandKilobytesWholeFromAHundred) {
    const struct {
        Value size;
        const char* text;
    } cases[] = {{Value(102.4 * 1024000), "102"}, {Value(100 * 1024000), "100"}, {Value(5 * 1024000), "5.0"},
                 {Value(99.96 * 1024000), "100.0"}, {Value(), "0.0"},         {Value("2048000"), "2.0"},
                 {Value("abc"), ""},                {Value(Value::Array{}), ""}, {Value(1e40), ""}};
    for (const auto& c : cases) EXPECT_EQ(QZAPPDetailViewController::sizeText(c.size), c.text) << c.text;
}

TEST_F(OldestDetailTest, ThePageOfTheOldFormWithItsCutDescriptionAndASecretFreeLog) {
    // The log is captured from before the push, so anything the request writes while logging its
    // body is in log.text().
    test::LogCapture log(root() / "logs");
    const std::string description = std::string(100, 'a');
    show(status(description, Value(102.4 * 1024000)));
    // The body of five entries.
    const auto requests = server_->requests(kDetailPath);
    // Exactly one request came from this screen.
    ASSERT_EQ(requests.size(), asked_ + 1);
    const auto body = Value::fromJson(requests.back().body);
    ASSERT_TRUE(body);
    // Five keys exactly, so any extra field in the body fails the count.
    EXPECT_EQ(body->keys().size(), 5u);
    EXPECT_EQ((*body)["token"].stringValue(), "secret-session-token");
    EXPECT_EQ((*body)["companyCode"].stringValue(), "ACME");
    EXPECT_EQ((*body)["app_pkg_name"].stringValue(), "com.a.mail");
    EXPECT_EQ((*body)["app_version_name"].stringValue(), "1.0.0");
    EXPECT_EQ((*body)["appId"].intValue(), 1);
    // The body is logged, since its marker is there, but the token inside it is not.
    EXPECT_EQ(log.text().find("secret-session-token"), std::string::npos);
    EXPECT_NE(log.text().find("httpBody = "), std::string::npos);

    EXPECT_EQ(oldest_->title(), "Mail");
    EXPECT_TRUE(uit::findByText(oldest_->view(), "Version:1.0.0  ,  102M"));
    EXPECT_EQ(uit::textOf(*oldest_->stateLabel()), "Open");
    // 345 points hold 73 characters in three lines: 63 are kept.
    auto text = oldest_->descriptionView();
    EXPECT_EQ(text->frame().width(), 345);
    // The cut text is the 63 kept characters followed by a suffix of five dots and two more
    // characters.
    EXPECT_EQ(text->text(), std::string(63, 'a') + ".....更多");
    const auto shown = text->attributedText();
    EXPECT_EQ(shown.attributesAt(62).foregroundColor, ui::Color::black());
    // Black runs through index 62, and red covers the suffix from 63 to 69, the seven units it
    // adds.
    EXPECT_EQ(shown.attributesAt(63).foregroundColor, ui::Color::rgb(244, 51, 60));
    EXPECT_EQ(shown.attributesAt(69).foregroundColor, ui::Color::rgb(244, 51, 60));

    // The header folds the bar out and back in; the state button and the bar change nothing.
    auto detail = oldest_->detailView();
    // The first frame is kept so that folding back in can be checked against it exactly.
    const auto start = detail->frame();
    auto header = uit::findById(oldest_->view(), "detailHeader");
    ASSERT_TRUE(header);
    ASSERT_TRUE(uit::tap(header));
    uit::advance(1);
    EXPECT_TRUE(oldest_->showOperationView());
    // Folding out moves the detail view down by 85 points.
    EXPECT_EQ(detail->frame().y(), start.y() + 85);
    // An a of -1 means the note image is turned half around while the bar is out.
    EXPECT_NEAR(oldest_->noteImageView()->transform().a, -1, 1e-9);
    auto bar = uit::findByTag(oldest_->view(), QZAPPDetailViewController::kOperationBarTag);
    ASSERT_TRUE(bar);
    // Taps on the bar and on the state button leave the detail view where the fold put it.
    EXPECT_TRUE(uit::tap(bar));
    EXPECT_TRUE(uit::tap(uit::findByTag(oldest_->view(), QZAPPDetailViewController::kStateButtonTag)));
    EXPECT_EQ(detail->frame().y(), start.y() + 85);
    ASSERT_TRUE(uit::tap(header));
    uit::advance(1);
    EXPECT_FALSE(oldest_->showOperationView());
    // Folding back in restores the first frame and turns the image back, with a of 1 and b of 0.
    EXPECT_EQ(detail->frame(), start);
    const auto turned = oldest_->noteImageView()->transform();
    EXPECT_NEAR(turned.a, 1, 1e-9);
    EXPECT_NEAR(turned.b, 0, 1e-9);
}

// Replies with code 10 and no status, with status code 2, or with status as a string are each
// asked for once but build no detail view.
TEST_F(OldestDetailTest, OnlyStatusCodeOneBuildsAndAMissingValueSendsNothing) {
    const Value replies[] = {Value::dict({{"code", 10}, {"msg", "ok"}}),
                             Value::dict({{"status", Value::dict({{"code", 2}})}}),
                             Value::dict({{"status", "1"}})};
    for (const auto& reply : replies) {
        show(reply);
        EXPECT_EQ(server_->requests(kDetailPath).size(), asked_ + 1);
        EXPECT_FALSE(oldest_->detailView());
    }
    // No package name, or no session: nothing goes out.
    Value lacking = input();
    // A null package name means no request, so the count stays at asked_.
    lacking.set("app_pkg_name", Value());
    show(status("x"), lacking);
    EXPECT_EQ(server_->requests(kDetailPath).size(), asked_);
    // An empty session token stops the request as well, and the screen has no detail view.
    store().setSessionToken("");
    show(status("x"));
    EXPECT_EQ(server_->requests(kDetailPath).size(), asked_);
    EXPECT_FALSE(oldest_->detailView());
}

TEST_F(OldestDetailTest, ShortLongAndOddDescriptions) {
    // The emoji takes two UTF-16 units, 62 and 63, so a cut at 63 would split it.
    const std::string emoji = std::string(62, 'a') + "\U0001F600" + std::string(40, 'b');
    const struct {
        std::string description;
        std::string shown;
    } cases[] = {
        {"abc", "abc"},
        {std::string(63, 'a'), std::string(63, 'a')},
        // Unit 63 is the emoji's second half: the emoji goes whole.
        {emoji, std::string(62, 'a') + ".....更多"},
        {std::string(100000, 'z'), std::string(63, 'z') + ".....更多"},
    };
    for (const auto& c : cases) {
        // A size that is not a number gives empty size text, so the version line ends in a bare
        // "M".
        show(status(c.description, Value("no size")));
        // The server has the request; its reply reaches the screen on the main loop.
        ASSERT_TRUE(runUntil([&] { return oldest_->descriptionView() != nullptr; }));
        uit::settle();
        EXPECT_EQ(oldest_->descriptionView()->text(), c.shown);
        EXPECT_TRUE(uit::findByText(oldest_->view(), "Version:1.0.0  ,  M"));
    }
}

}  // namespace
