// The feedback screen against a loopback server: the tags and the four
// layouts of the support rows, a commit without a tag, the commit's fields
// and archive as the server receives them (read back with unzip), the log
// flag, the thank-you alert that leaves, the hotline called only from the
// right half of its row, the keyboard lift, and replies and input that are
// out of shape.

#include <gtest/gtest.h>

#include "common/IOC/IOCInstanceLoader.h"
#include "controllers/setting/feedback/QZFeedbackViewController.h"
#include "controllers/setting/feedback/QZInfoView.h"
#include "controllers/setting/feedback/QZTextViews.h"
#include "model/reply/QZReplyModels.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "tests/session/SessionFixture.h"
#include "tests/support/GlobalQueueHold.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RunCommand.h"
#include "utility/language/QZLanguageUtil.h"

namespace {

using namespace session_test;
using requests_test::json;
namespace uit = test::uitest;
namespace fs = std::filesystem;
using Screen = QZFeedbackViewController;

// Exercises the feedback screen against the session fixture's loopback server. SetUp registers
// classes, signs in and scripts a successful save. open() scripts the tag reply, pushes a fresh
// screen over a new root, and waits for the service's log line about the tags before laying out.
// Tests drive taps, typing and commits through the helpers. They then read what the server
// received: the attrValArr query field, parsed as JSON, and the multipart parts. Positions are
// compared in the content view's coordinates through inContent().
constexpr const char* kGetPath = "/tavrix/ryn/device/rest/getFeedback";
constexpr const char* kSavePath = "/tavrix/ryn/device/rest/saveFeedback";
// Most cases use these four tags. The commit test ticks indexes 0 and 2 and expects them sent
// joined by a comma.
const std::string kFourTags = R"(["闪退","卡顿","登录失败","其他"])";

class FeedbackScreenTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ioc::registerClasses();
        signIn();
        // Every save in these tests is answered with code 10; only the tag reply varies per
        // open().
        server_->on("POST", kSavePath, json(R"({"code":10,"msg":"ok","data":"saved"})"));
    }
    // Opens the screen over a root screen after scripting the tag reply `data`,
    // and waits until the service logged the reply (and the screen heard of it).
    void open(const std::string& data, int code = 10) {
        // `data` is spliced in raw, so cases can pass JSON that is not an object. `code` is 10
        // unless a case passes another, such as the refused reply's 11.
        server_->on("POST", kGetPath, json(R"({"code":)" + std::to_string(code) + R"(,"msg":"ok","data":)" + data + "}"));
        // Each open() logs to its own file, so the wait sees only this open's "feedback tags" line
        // and not an earlier one.
        test::LogCapture log(root() / ("log-open-" + std::to_string(++opened_)));
        // A new root and navigation controller replace the window's root each time. This drops the
        // previous screen and lets checks compare against this root.
        root_ = std::make_shared<ui::ViewController>();
        nav_ = std::make_shared<ui::NavigationController>(root_);
        window_->setRootViewController(nav_);
        screen_ = std::dynamic_pointer_cast<Screen>(ui::ClassRegistry::shared().create("QZFeedbackViewController"));
        ASSERT_TRUE(screen_);
        nav_->pushViewController(screen_, false);
        ASSERT_TRUE(runUntil([&] { return log.text().find("feedback tags") != std::string::npos; },
                             std::chrono::seconds(30)));
        uit::settle();
        window_->layoutIfNeeded();
    }
    // Maps a nested view's bounds into the content view, so rows, bands and buttons at different
    // depths can be compared by y.
    ui::Rect inContent(const std::shared_ptr<ui::View>& view) const {
        return view->convertRectTo(view->bounds(), screen_->contentView().get());
    }
    void tapTag(std::size_t index) {
        ASSERT_TRUE(uit::tap(screen_->tagListView()->tagLabel(index))) << index;
        uit::settle();
    }
    void typeComment(const std::string& text) {
        auto view = screen_->textView()->textView();
        ASSERT_TRUE(view->becomeFirstResponder());
        ASSERT_TRUE(uit::type(view, text));
    }
    void commit() {
        ASSERT_TRUE(uit::tap(screen_->commitButton()));
        uit::settle();
    }
    // The attrValArr parameters of the save the server received last.
    foundation::Value savedFields(std::size_t before) {
        EXPECT_TRUE(runUntil([&] { return server_->requests(kSavePath).size() > before; }, std::chrono::seconds(30)));
        auto seen = server_->requests(kSavePath);
        if (seen.empty()) return {};
        return foundation::Value::fromJson(seen.back().queryValue("attrValArr").value_or("")).value_or(foundation::Value());
    }

    std::shared_ptr<ui::ViewController> root_;
    std::shared_ptr<ui::NavigationController> nav_;
    std::shared_ptr<Screen> screen_;
    int opened_ = 0;
};

// The other row sits 44 below the grey band when the hotline row shows above it, and 0 below it
// otherwise. The footer moves down 44 for each visible row, or to -20 with neither. The content
// height is the commit bottom plus 55, plus footerTop, plus 20. For "both" that is the commit
// bottom + 163; for "neither", the commit bottom + 55.
TEST_F(FeedbackScreenTest, SupportRowsFollowTheReply) {
    const struct {
        const char* what;
        const char* support;
        bool phone, other;
        double otherTop;   // below the grey band's bottom
        double footerTop;  // below the grey band's bottom
    } cases[] = {
        {"both", R"("phone":"400-800-1234","other":"mail us")", true, true, 44, 88},
        {"hotline only", R"("phone":"400-800-1234")", true, false, 44, 44},
        {"other only", R"("other":"mail us")", false, true, 0, 44},
        {"neither", R"("phone":"","other":"")", false, false, 0, -20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(R"({"advice":)" + kFourTags + "," + c.support + "}");
        uit::settle();
        window_->layoutIfNeeded();
        EXPECT_EQ(screen_->tagListView()->allTags().size(), 4u);
        EXPECT_EQ(screen_->phoneView()->isHidden(), !c.phone);
        EXPECT_EQ(screen_->otherView()->isHidden(), !c.other);
        EXPECT_EQ(screen_->phoneView()->detailLableText(), c.phone ? "400-800-1234" : "");
        EXPECT_EQ(screen_->otherView()->detailLableText(), c.other ? "mail us" : "");
        if (c.phone) {
            // The divider under the hotline row shows only when the other row follows it.
            EXPECT_EQ(screen_->phoneView()->lineView()->isHidden(), !c.other);
        }
        EXPECT_EQ(screen_->grayView()->isHidden(), !c.phone && !c.other);
        EXPECT_EQ(screen_->footerView()->isHidden(), !c.phone && !c.other);
        EXPECT_TRUE(screen_->moreView()->isHidden());
        const double band = inContent(screen_->grayView()).maxY();
        EXPECT_DOUBLE_EQ(inContent(screen_->otherView()).y() - band, c.otherTop);
        EXPECT_DOUBLE_EQ(inContent(screen_->footerView()).y() - band, c.footerTop);
        const double commitBottom = inContent(screen_->commitButton()).maxY();
        EXPECT_DOUBLE_EQ(screen_->contentView()->bounds().height(), commitBottom + 55 + c.footerTop + 20)
            << "the content ends 20 below the footer band's top";
    }
    // An empty advice after tags were shown leaves them.
    auto empty = std::make_shared<QZModelGetFeedbackData>();
    empty->advice = foundation::Value(foundation::Value::Array{});
    // The handler is called directly with an empty advice list. It keeps the four tags in both the
    // tag view and the screen.
    screen_->didGetFeedbackData(empty);
    EXPECT_EQ(screen_->tagListView()->allTags().size(), 4u);
    EXPECT_EQ(screen_->tags().size(), 4u);
}

TEST_F(FeedbackScreenTest, CommitWithoutATagSendsNothing) {
    open(R"({"advice":)" + kFourTags + R"(,"phone":"1"})");
    const auto hint = QZLocalizedString("QZFeedbackController_choice_problem");
    // Each commit without a tag shows the hint and re-enables the button within two seconds, so a
    // second try behaves the same.
    for (int i = 0; i < 2; ++i) {
        commit();
        EXPECT_TRUE(uit::findByText(hint)) << i;
        uit::advance(2);
        EXPECT_TRUE(screen_->commitButton()->isUserInteractionEnabled());
    }
    // Background work is drained first, so any queued save would have arrived before the
    // no-request check.
    ASSERT_TRUE(dispatch::waitForBackgroundWork());
    uit::settle();
    EXPECT_TRUE(server_->requests(kSavePath).empty());
    EXPECT_EQ(nav_->topViewController(), screen_);
}

TEST_F(FeedbackScreenTest, CommitSendsTheTrimmedTextTicksAndArchive) {
    const fs::path crashLog = foundation::sandbox::documents() / "crash.log";
    const struct {
        const char* what;
        std::string typed;
        std::string comment;
        bool untick;
    } cases[] = {
        {"untouched box, logs along", "", "", false},
        {"trimmed text, logs left out", "   slow sign-in \n", "slow sign-in", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The crash log is rewritten for each case, so the archive always has it to include.
        ASSERT_TRUE(foundation::files::writeFileAtomic(crashLog, "own crash"));
        const auto saves = server_->requests(kSavePath).size();
        open(R"({"advice":)" + kFourTags + R"(,"phone":"1"})");
        EXPECT_TRUE(screen_->checkboxButton()->isSelected()) << "logs go along at first";
        tapTag(0);
        tapTag(2);
        if (!c.typed.empty()) typeComment(c.typed);
        if (c.untick) {
            ASSERT_TRUE(uit::tap(screen_->checkboxButton()));
        }
        {
            // The thanks come at once, while the archive still waits to be made and sent.
            test::GlobalQueueHold hold;
            commit();
            // Right after the tap the button is disabled and the thanks show. No save has arrived
            // yet, and no zip exists in documents.
            EXPECT_FALSE(screen_->commitButton()->isUserInteractionEnabled());
            EXPECT_TRUE(uit::findByText(QZLocalizedString("QZFeedbackController_commit_tips")));
            EXPECT_EQ(server_->requests(kSavePath).size(), saves);
            EXPECT_FALSE(fs::exists(foundation::sandbox::documents() / "tavrixcrashInfo.zip"));
        }

        // The save arrives once the hold is released.
        auto fields = savedFields(saves);
        ASSERT_TRUE(fields.isDictionary());
        EXPECT_EQ(fields["DeviceFeedback.Comment"].stringValue(), c.comment);
        EXPECT_EQ(fields["DeviceFeedback.Problem"].stringValue(), "闪退,登录失败");
        const auto parts = server_->requests(kSavePath).back().parts;
        // There is always exactly one part. With the log flag off it carries an empty filename.
        ASSERT_EQ(parts.size(), 1u);
        if (c.untick) {
            EXPECT_EQ(parts[0].filename, "") << "log flag off: no archive goes";
        } else {
            // The archive's name is QZLOG_ followed by the Time field sent with the same save.
            EXPECT_EQ(parts[0].filename, "QZLOG_" + fields["DeviceFeedback.Time"].stringValue() + ".zip");
            const fs::path got = root() / "received.zip";
            ASSERT_TRUE(foundation::files::writeFileAtomic(got, parts[0].content));
            // An exit status of 0 from unzip -l means the received bytes form a readable zip, and
            // its listing must name crash.log.
            const auto [status, listing] = test::runCommand("unzip -l '" + got.string() + "'");
            EXPECT_EQ(status, 0);
            EXPECT_NE(listing.find("crash.log"), std::string::npos) << listing;
        }

        // Any button of the alert leaves, answered or not.
        ASSERT_TRUE(uit::tapText(QZLocalizedString("alertView_sure_button_title")));
        uit::settle();
        uit::advance(1);
        // Within a second of the tap the screen has been popped back to this open's root.
        EXPECT_EQ(nav_->topViewController(), root_);
        ASSERT_TRUE(dispatch::waitForBackgroundWork());
        uit::settle();
    }
}

// "12\\n34" is the JSON escape for a newline, so the phone holds one and the tel: URL carries it
// raw; "&" also passes through unescaped. Each case taps at a quarter and then at three quarters
// of the row's width, 22 points down.
TEST_F(FeedbackScreenTest, HotlineIsCalledOnlyFromTheRightHalf) {
    const struct {
        std::string phone;
        std::string url;
    } cases[] = {
        {"400-800-1234", "tel:400-800-1234"},
        {"1&2", "tel:1&2"},
        {"12\\n34", "tel:12\n34"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phone);
        open(R"({"advice":["a"],"phone":")" + c.phone + R"("})");
        auto row = screen_->phoneView();
        const auto before = ui::Application::shared().openedURLs().size();
        ASSERT_TRUE(uit::tapAt(row, {row->bounds().width() * 0.25, 22}));
        uit::settle();
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), before) << "the left half only ends editing";
        ASSERT_TRUE(uit::tapAt(row, {row->bounds().width() * 0.75, 22}));
        uit::settle();
        ASSERT_EQ(ui::Application::shared().openedURLs().size(), before + 1);
        EXPECT_EQ(ui::Application::shared().openedURLs().back(), c.url);
        // Each case starts over with the application active.
        ui::Application::shared().setApplicationState(ui::ApplicationState::Active);
    }
}

TEST_F(FeedbackScreenTest, KeyboardLiftsTheTextBoxAboveIt) {
    std::string many = "[";
    // Forty tags push the text box below the keyboard's top, as the assertion below requires.
    for (int i = 0; i < 40; ++i) many += std::string(i ? "," : "") + "\"problem " + std::to_string(i) + "\"";
    open(R"({"advice":)" + many + R"(],"phone":"1","other":"2"})");
    auto scroll = screen_->scrollView();
    const auto box = inContent(screen_->textView());
    const double viewHeight = screen_->view()->bounds().height();
    ASSERT_GT(box.maxY(), viewHeight - ui::Keyboard::shared().height()) << "the box lies under the keyboard";
    ASSERT_TRUE(screen_->textView()->textView()->becomeFirstResponder());
    uit::settle();
    // The offset is the box bottom, minus the view height less the keyboard height, plus 10. For
    // example, box bottom 700, view 667 and keyboard 216 give 700 − 451 + 10 = 259.
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, box.maxY() - (viewHeight - ui::Keyboard::shared().height()) + 10);
    // A drag of the scroll view ends editing; the keyboard goes and the offset stays (the content is taller).
    screen_->scrollViewWillBeginDragging(*scroll);
    uit::settle();
    EXPECT_FALSE(screen_->textView()->isTextViewFirstResponder());
}

TEST_F(FeedbackScreenTest, OutOfShapeRepliesAndInput) {
    // "advice" that is no list, and a list with no text in it: no tags, and a commit asks for one.
    for (const char* advice : {R"("crash")", R"([1,{"a":2},null])"}) {
        SCOPED_TRACE(advice);
        open(std::string(R"({"advice":)") + advice + R"(,"phone":"1"})");
        EXPECT_TRUE(screen_->tagListView()->allTags().empty());
        commit();
        EXPECT_TRUE(uit::findByText(QZLocalizedString("QZFeedbackController_choice_problem")));
        uit::advance(2);
    }
    // A refused tag reply reaches the screen not at all.
    open(R"({"advice":["a"],"phone":"1"})", 11);
    EXPECT_TRUE(screen_->tagListView()->allTags().empty());
    EXPECT_FALSE(screen_->phoneView()->isHidden()) << "the rows stay with empty details";

    // 500 tags, and a megabyte pasted into the box.
    std::string many = "[";
    // 500 tags are all shown.
    for (int i = 0; i < 500; ++i) many += std::string(i ? "," : "") + "\"tag " + std::to_string(i) + "\"";
    open(R"({"advice":)" + many + R"(],"phone":"1"})");
    EXPECT_EQ(screen_->tagListView()->allTags().size(), 500u);
    auto view = screen_->textView()->textView();
    ASSERT_TRUE(view->becomeFirstResponder());
    // A 1 MiB paste is cut to 240 characters, and the counter reads "240/240".
    ui::Pasteboard::general().setString(std::string(1 << 20, 'z'));
    (void)view->paste();
    EXPECT_EQ(screen_->textView()->text().size(), 240u);
    EXPECT_EQ(screen_->textView()->numbersLabel()->text(), "240/240");
}

}  // namespace
