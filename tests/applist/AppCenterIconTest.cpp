// The app-center rows' icons from the loopback file server: an icon whose
// header claims more pixels than an image may have is refused before it is
// decoded, and its row shows the placeholder, as a row whose icon is missing.

#include <gtest/gtest.h>

#include "controllers/applist/controllers/QZAppCenterTableViewCell.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/URLImageView.h"
#include "tests/applist/AppCenterFixture.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LogCapture.h"

namespace applist_test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFilePath = "/file/download";

// A PNG's signature and an IHDR claiming 65535 x 65535 pixels (8-bit RGBA), as far as libpng reads.
std::string hugeIconHeader() {
    const auto header = hostile::pngHeader(65535, 65535);
    return std::string(header.begin(), header.end());
}

class AppCenterIconTest : public AppCenterTest {
protected:
    std::shared_ptr<QZAppCenterTableViewCell> row(long section) {
        return std::dynamic_pointer_cast<QZAppCenterTableViewCell>(
            screen_->tableView()->cellForRowAtIndexPath({section, 0}));
    }
    // The pixels of the view's rectangle in the screen's picture at scale 2.
    static std::vector<std::uint32_t> pixelsOf(const ui::Bitmap& picture, const ui::View& view) {
        const auto r = view.convertRectTo(view.bounds(), nullptr);
        std::vector<std::uint32_t> out;
        for (int y = int(r.minY() * 2); y < int(r.maxY() * 2); ++y)
            for (int x = int(r.minX() * 2); x < int(r.maxX() * 2); ++x) out.push_back(picture.at(x, y));
        return out;
    }
};

TEST_F(AppCenterIconTest, AnIconWhoseHeaderClaimsTooManyPixelsLeavesThePlaceholderAsAMissingOneDoes) {
    test::LogCapture log(root() / "log");
    store().setFileServerAddr(server_->baseUrl() + kFilePath);
    const auto good = ui::pngData(*ui::drawImage({60, 60}, 2, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 60, 60}, ui::Color::fromHex(0x2E7D32));
    }));
    server_->on("GET", kFilePath, [good](const test::RecordedRequest& request) {
        const auto fid = request.queryValue("fId").value_or("");
        test::ScriptedReply reply;
        reply.contentType = "image/png";
        if (fid == "icon-huge") reply.body = hugeIconHeader();
        else if (fid == "icon-good") reply.body.assign(good.begin(), good.end());
        else reply.status = 404;
        return reply;
    });
    scriptList(lastPage({record("huge"), record("gone"), record("good")}));
    open();

    ASSERT_TRUE(row(0) && row(1) && row(2));
    ASSERT_TRUE(runUntil(
        [&] {
            return server_->requests(kFilePath).size() >= 3 && !row(0)->iconImageView()->isLoadingImage() &&
                   !row(1)->iconImageView()->isLoadingImage() && !row(2)->iconImageView()->isLoadingImage();
        },
        20s));
    uit::settle();
    const auto huge = row(0)->iconImageView(), gone = row(1)->iconImageView(), shown = row(2)->iconImageView();
    ASSERT_TRUE(huge->image() && gone->image() && shown->image());
    EXPECT_EQ(huge->image()->path().filename(), "app默认图标@2x.png");
    EXPECT_EQ(gone->image()->path().filename(), "app默认图标@2x.png");
    EXPECT_EQ(shown->image()->size(), (ui::Size{120, 120})) << "the served picture";
    EXPECT_NE(log.text().find("remote image refused, the picture claims 65535 x 65535 pixels, more than 4096 x "
                              "4096; the placeholder stays"),
              std::string::npos)
        << log.text();

    // The picture of the screen: the refused icon's place shows what the missing one's does.
    advance(1s);  // the list's busy overlay ends its fade
    uit::settle();
    std::string why;
    const auto picture = ui::decodePng(ui::renderScreenPngData(2, why));
    ASSERT_TRUE(picture) << why;
    const auto placeholder = pixelsOf(*picture, *gone);
    ASSERT_FALSE(placeholder.empty());
    EXPECT_EQ(pixelsOf(*picture, *huge), placeholder);
    EXPECT_NE(pixelsOf(*picture, *shown), placeholder);
}

}  // namespace
}  // namespace applist_test
