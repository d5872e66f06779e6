// The older application detail against the loopback company server: the
// fold rule of its texts and the sections that follow a fold, the header and
// delivery rows, the notice section, the button, and where its replies and
// ticks differ from the live detail's.

#include <string>

#include "controllers/applist/controllers/QZNewAppDetailViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "tests/applist/AppDetailFixture.h"
#include "view/QZFoldText.h"

namespace {

using namespace applist_test;

std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

const std::string kBlanks = "      ";

class OlderDetailTest : public AppDetailTest {
protected:
    // The older detail of the record pushed, its reply taken.
    void openOlder(const Value& record, std::optional<std::uint64_t> state = std::nullopt) {
        detail_ = push<QZNewAppDetailViewController>(record, state);
    }
    std::shared_ptr<QZNewAppDetailViewController> older() const {
        return std::dynamic_pointer_cast<QZNewAppDetailViewController>(detail_);
    }
    // The mail record with these fields changed.
    static Value mailWith(std::initializer_list<std::pair<const char*, Value>> fields) {
        Value record = mailRecord();
        for (const auto& [key, value] : fields) record.set(key, value);
        return record;
    }
    // Opens the detail of the mail record as its kind of application, on the reply of `record`.
    void openOn(const Value& record, std::optional<std::uint64_t> state = std::nullopt,
                const Value& info = userInfo()) {
        answerDetail(reply(record, info));
        openOlder(mailWith({{"pkgName", record["pkgName"]}, {"platform", record["platform"]}, {"appSort", record["appSort"]}}),
                  state);
        ASSERT_TRUE(older());
    }
    std::shared_ptr<ui::ImageView> arrow(ui::View& holder, long tag) {
        return std::dynamic_pointer_cast<ui::ImageView>(holder.viewWithTag(tag));
    }
    std::shared_ptr<ui::Button> tapArea(const char* id) {
        return std::dynamic_pointer_cast<ui::Button>(uit::findById(older()->BgScrollView(), id));
    }
    // Notice rows shown, by text.
    std::vector<std::string> shownNotices() {
        std::vector<std::string> out;
        for (long tag = QZNewAppDetailViewController::kFirstNoticeTag;; ++tag) {
            auto row = std::dynamic_pointer_cast<ui::Label>(older()->noticeView()->viewWithTag(tag));
            if (!row) break;
            if (!row->isHidden()) out.push_back(uit::textOf(*row));
        }
        return out;
    }
    static std::string policyWith(const std::string& permissions) {
        return R"({"content":{"app":{"pkg":"com.a.mail"},"permission":{)" + permissions + "}}}";
    }
};

// A page 405 points wide holds a text view 375 wide: four lines of 100 characters.
TEST_F(OlderDetailTest, TextsFoldAtFourLinesAndTheSectionsBelowFollow) {
    ui::Screen::main().setSize({405, 720});
    const struct {
        std::string text;
        std::string shown;
        bool folded;
    } cases[] = {
        {repeat("字", 93), repeat("字", 93) + kBlanks, false},
        // n − 6: the cut would lie past the end, so it shows whole.
        {repeat("字", 94), repeat("字", 94) + kBlanks, false},
        {repeat("字", 95), repeat("字", 95) + "....." + kBlanks, true},
        {repeat("字", 120), repeat("字", 95) + "....." + kBlanks, true},
        // The cut falls inside the emoji, which stays whole or goes whole.
        {repeat("字", 94) + "\U0001F600" + repeat("字", 30), repeat("字", 94) + "....." + kBlanks, true},
        {"", kBlanks, false},
    };
    for (const auto& c : cases) {
        openOn(mailWith({{"appDesc", c.text}, {"abstract", c.text}}));
        auto intro = older()->intrTextView();
        EXPECT_EQ(intro->frame().width(), 375);
        EXPECT_EQ(intro->text(), c.shown) << c.text.size();
        EXPECT_EQ(older()->upDatetextView()->text(), c.shown);
        EXPECT_EQ(older()->isMoreInfo(), c.folded);
        EXPECT_EQ(older()->isMoreNews(), c.folded);
        EXPECT_EQ(static_cast<bool>(arrow(*intro, QZNewAppDetailViewController::kIntroductionArrowTag)), c.folded);
        EXPECT_EQ(static_cast<bool>(tapArea("introductionFold")), c.folded);
        EXPECT_EQ(intro->isHidden(), c.text.empty());
        EXPECT_EQ(intro->textColor(), ui::Color::rgb(140, 140, 140));
    }

    // Unfolding moves every section below by the growth; folding again gives the build's text.
    const std::string text = repeat("说明文字", 80);
    openOn(mailWith({{"appDesc", text}, {"abstract", text}}));
    auto page = older();
    auto intro = page->intrTextView();
    const std::string folded = intro->text();
    const double newsTop = page->upDateView()->frame().y(), foldedHeight = intro->frame().height();
    auto unfold = tapArea("introductionFold");
    ASSERT_TRUE(unfold);
    EXPECT_TRUE(uit::tap(unfold));
    EXPECT_EQ(intro->text(), text + kBlanks);
    EXPECT_FALSE(page->isMoreInfo());
    const double growth = intro->frame().height() - foldedHeight;
    EXPECT_GT(growth, 100);
    EXPECT_EQ(page->upDateView()->frame().y(), newsTop + growth);
    EXPECT_EQ(page->noticeView()->frame().y(), page->upDateView()->frame().maxY());
    EXPECT_EQ(page->publishView()->frame().y(), page->noticeView()->frame().maxY());
    EXPECT_EQ(page->BgScrollView()->contentSize().height, page->publishView()->frame().maxY() + 20);
    EXPECT_EQ(unfold->frame(), intro->frame());
    auto introArrow = arrow(*intro, QZNewAppDetailViewController::kIntroductionArrowTag);
    EXPECT_EQ(introArrow->image()->name(), "arrow_up");
    EXPECT_EQ(introArrow->frame(), (ui::Rect{350, intro->frame().height() - 22, 14, 10}));
    EXPECT_TRUE(uit::tap(unfold));
    EXPECT_EQ(intro->text(), folded);
    EXPECT_TRUE(page->isMoreInfo());
    EXPECT_EQ(page->upDateView()->frame().y(), newsTop);

    // The latest news grows its own section.
    const double newsHeight = page->upDateView()->frame().height();
    EXPECT_TRUE(uit::tap(tapArea("newsFold")));
    EXPECT_EQ(page->upDatetextView()->text(), text + kBlanks);
    EXPECT_GT(page->upDateView()->frame().height(), newsHeight + 100);
    EXPECT_EQ(page->noticeView()->frame().y(), page->upDateView()->frame().maxY());
}

TEST_F(OlderDetailTest, HeaderAndDeliveryRowsTellVersionSizeAndTags) {
    const struct {
        const char* version;
        std::int64_t size;
        std::int64_t guard;
        const char* property;
        const char* line;
        const char* row;
        std::vector<const char*> tags;
    } cases[] = {
        {"1.0", 1536, 1, "1", "V1.0     1.50KB", "v1.0", {"Safe", "Featured"}},
        {"2.1#qze3.0", 1048576, 0, "1", "V2.1     1.00MB", "v2.1", {"Featured"}},
        {"3", 1023 * 1024, 1, "2", "V3     1023.00KB", "v3", {"Safe"}},
        {"3", 0, 0, "", "V3     0.00KB", "v3", {}},
    };
    for (const auto& c : cases) {
        openOn(mailWith({{"versionName", c.version},
                         {"appSize", c.size},
                         {"appGuard", c.guard},
                         {"appProperty", c.property},
                         {"iconFid", Value::null()},
                         {"publisher", Value::null()},
                         {"modifiedTime", 86400000},
                         {"minVersion", "9.0"}}));
        auto page = older()->BgScrollView();
        EXPECT_TRUE(uit::findByText(page, c.line)) << c.line;
        EXPECT_TRUE(uit::findByText(page, c.row)) << c.row;
        EXPECT_TRUE(uit::findByText(page, "iOS 9.0"));
        EXPECT_TRUE(uit::findByText(page, "1970-01-02"));
        EXPECT_EQ(static_cast<bool>(uit::findByText(page, "Safe")), c.tags.size() && std::string(c.tags[0]) == "Safe");
        EXPECT_EQ(static_cast<bool>(uit::findByText(page, "Featured")),
                  !c.tags.empty() && std::string(c.tags.back()) == "Featured");
    }
    // The bar below the page, and the page above it.
    auto bar = older()->view()->viewWithTag(QZNewAppDetailViewController::kBottomBarTag);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), (ui::Rect{-1, 667 - 64 - 50, 377, 51}));
    EXPECT_EQ(older()->BgScrollView()->frame().height(), 553);
    EXPECT_EQ(older()->operationButton()->frame(), (ui::Rect{87.5, 5, 200, 40}));
    EXPECT_EQ(QZNewAppDetailViewController::pageHeight(812), 812 - 114);
    ui::Screen::main().useNotchedPhone();
    EXPECT_EQ(QZNewAppDetailViewController::pageHeight(812), 812 - 114 - 40);
}

TEST_F(OlderDetailTest, NoticesFoldAfterFourAndFollowTheKindOfApplicationAndUser) {
    const std::string seven =
        policyWith(R"("watermark":{"ctl":2},"window":{"shots":2},"clipboard":{"ctl":2},"file":{"ctl":2},)"
                   R"("vpn":{"ctl":2},"net":{"wifi":2,"mobile":2})");
    openOn(mailWith({{"appPolicyConfig", seven}}));
    auto notices = older()->noticeView();
    EXPECT_EQ(shownNotices().size(), 4u);
    EXPECT_EQ(notices->frame().height(), 122);
    auto noticeArrow = arrow(*notices, QZNewAppDetailViewController::kNoticeArrowTag);
    ASSERT_TRUE(noticeArrow);
    EXPECT_EQ(noticeArrow->frame(), (ui::Rect{335, 100, 14, 10}));
    auto toggle = std::dynamic_pointer_cast<ui::Button>(uit::findById(notices, "noticeFold"));
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(uit::tap(toggle));
    EXPECT_EQ(shownNotices().size(), 7u);
    EXPECT_EQ(shownNotices().back(), "Mobile data is blocked");
    EXPECT_EQ(notices->frame().height(), 182);
    EXPECT_EQ(noticeArrow->image()->name(), "arrow_up");
    EXPECT_EQ(older()->publishView()->frame().y(), notices->frame().maxY());
    EXPECT_TRUE(uit::tap(toggle));
    EXPECT_EQ(shownNotices().size(), 4u);
    EXPECT_EQ(notices->frame().height(), 122);

    // Four: all shown, no arrow.
    openOn(mailWith({{"appPolicyConfig", policyWith(R"("watermark":{"ctl":2},"window":{"shots":2},)"
                                                    R"("clipboard":{"ctl":2},"file":{"ctl":2})")}}));
    EXPECT_EQ(shownNotices().size(), 4u);
    EXPECT_EQ(older()->noticeView()->frame().height(), 30 + 7 + 80 + 10);
    EXPECT_FALSE(arrow(*older()->noticeView(), QZNewAppDetailViewController::kNoticeArrowTag));

    // A common user sees the VPN notice alone; native and H5 applications show the title alone.
    Value common = userInfo();
    common.set("userType", 3);
    openOn(mailWith({{"appPolicyConfig", seven}}), std::nullopt, common);
    EXPECT_EQ(shownNotices(), std::vector<std::string>{"Network access goes through the VPN"});
    for (const auto& kind : {mailWith({{"appPolicyConfig", seven}, {"appSort", "0"}}),
                             mailWith({{"appPolicyConfig", seven}, {"platform", "3"}, {"appSort", "0"}})}) {
        openOn(kind);
        EXPECT_TRUE(shownNotices().empty());
        EXPECT_LE(older()->noticeView()->frame().height(), 64);
    }
    // An H5 application has no latest news: the notices follow after a one-point spacer.
    EXPECT_FALSE(older()->upDatetextView());
    EXPECT_EQ(older()->upDateView()->frame().height(), 1);
    // A policy that is a JSON list gives no notices.
    openOn(mailWith({{"appPolicyConfig", "[1,2]"}}));
    EXPECT_TRUE(shownNotices().empty());
}

TEST_F(OlderDetailTest, ButtonByStateAndTheDeleteItemOfAnInstalledH5Application) {
    openOn(mailWith({{"platform", "3"}, {"appSort", "0"}, {"pkgName", "com.a.h5"}}), 4);
    auto page = older();
    auto button = page->operationButton();
    // Not installed on the device: the load gives state 1.
    EXPECT_EQ(buttonTitle(), "Install");
    const struct {
        std::uint64_t state;
        const char* title;
        bool enabled;
        bool deleteItem;
    } cases[] = {{4, "Installing...", false, false}, {2, "Open", true, true}, {5, "Open", true, false},
                 {0, "Loading...", false, false}, {6, "Loading...", false, false}, {3, "Update", true, false}};
    for (const auto& c : cases) {
        page->setAppState(c.state);
        page->setTheAppStateOnButton();
        EXPECT_EQ(buttonTitle(), c.title) << c.state;
        EXPECT_EQ(button->isUserInteractionEnabled(), c.enabled) << c.state;
        EXPECT_EQ(static_cast<bool>(page->navigationItem()->rightBarButtonItem()), c.deleteItem) << c.state;
    }
}

TEST_F(OlderDetailTest, RepliesBuildThePageUnlikeTheLiveDetailWithoutAPolicyAndRemovedOnes) {
    // Installed and unchanged, but the reply carries no policy: the page still shows; nothing goes
    // to the framework and the row stays as it was.
    const std::string installedTable = table(store().clientUserFileName());
    installApp("com.a.mail", "1.0.0#qze2.1.2.512");
    Value stored = mailWith({{"appName", "Old name"}});
    write(installedTable, {model(stored)});
    openOn(mailWith({{"appPolicyConfig", Value::null()}}), 2);
    EXPECT_TRUE(older()->BgScrollView());
    EXPECT_EQ(storedPolicy("com.a.mail"), "<none>");
    ASSERT_EQ(rowsOf(installedTable).size(), 1u);
    EXPECT_EQ(rowsOf(installedTable)[0]->appName, "Old name");

    // Removed on the server: the removed page in place of the page, and no more ticks.
    answerDetail(Value::dict({{"code", 80}}));
    openOlder(mailRecord());
    EXPECT_TRUE(detail_->isRemovedPageShown());
    EXPECT_FALSE(older()->BgScrollView());
    EXPECT_FALSE(older()->view()->viewWithTag(QZNewAppDetailViewController::kBottomBarTag));
    uit::advance(12);
    EXPECT_FALSE(detail_->refreshTimer()->timer());
}

// On system 11.x an "appSort" that reads as 1 in another text than "1" is not taken for a wrapped
// application: a plain copy on the device counts as installed (here with an update), where the
// live detail shows it not installed.
TEST_F(OlderDetailTest, OnSystem11ASortTextOtherThanOneCountsAsPlain) {
    ui::Device::current().setSystemVersion("11.4");
    installApp("com.a.mail", "0.9.0");
    answerDetail(reply(mailWith({{"appSort", "01"}})));
    openOlder(mailWith({{"appSort", "01"}}));
    uit::advance(1);
    EXPECT_EQ(buttonTitle(), "Update");

    auto live = std::make_shared<QZAppDetailController2010>();
    live->setAppInfoModel(model(mailWith({{"appSort", "01"}})));
    navigation_->pushViewController(live, false);
    uit::settle();
    EXPECT_EQ(uit::textOf(*live->operationButton()), "Install");
}

TEST_F(OlderDetailTest, BadRecordsCrashNothing) {
    std::string huge;
    for (int i = 0; i < 25000; ++i) huge += "长文\U0001F600";
    const Value records[] = {
        mailWith({{"appDesc", "abc"}, {"abstract", Value::null()}}),
        mailWith({{"appDesc", huge}, {"abstract", huge}, {"iconFid", Value::null()}, {"appPolicyConfig", "[\"x\"]"}}),
        mailWith({{"versionName", Value::null()}, {"pkgName", "com.a.mail"}, {"appCategoryName", Value::null()}}),
    };
    for (const auto& record : records) {
        openOn(record, 2);
        ASSERT_TRUE(older()->BgScrollView());
        EXPECT_LT(QZFoldText::length(older()->intrTextView()->text()), 120);
    }
    // A rotation builds the page again at the new size.
    older()->viewWillTransitionToSize({667, 375});
    EXPECT_EQ(older()->intrTextView()->frame().width(), 667 - 30);
}

}  // namespace
