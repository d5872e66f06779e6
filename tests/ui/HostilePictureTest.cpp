// Pictures made to cost more than they seem, through both paths that draw
// pictures: a web page that names them, read for its text and drawn twice, and
// an image view drawn twice. Each is drawn or refused with one log line, at
// the size its decoder reads, and the program answers after it.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LumenhallTest.h"
#include "tests/ui/PageLog.h"

namespace {

namespace fs = std::filesystem;

// The log lines about pages and pictures written while it is installed.
struct PictureLog : uitests::PageLog {
    PictureLog() : PageLog(" not decoded") {}
};

bool near(std::uint32_t a, std::uint32_t b, int tolerance = 40) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}
int countNear(const ui::Bitmap& b, std::uint32_t colour) {
    int n = 0;
    for (auto p : b.pixels) n += near(p & 0xFFFFFF, colour);
    return n;
}

// Each expected fragment in a line of its own, and no other line.
void expectLines(const std::vector<std::string>& lines, const std::vector<std::string>& fragments,
                 const std::string& context) {
    std::string all;
    for (const auto& line : lines) all += "\n  " + line;
    EXPECT_EQ(lines.size(), fragments.size()) << context << all;
    for (const auto& fragment : fragments) {
        int found = 0;
        for (const auto& line : lines) found += line.find(fragment) != std::string::npos;
        EXPECT_EQ(found, 1) << context << ": " << fragment << all;
    }
}

class HostilePictureTest : public test::LumenhallTest {
protected:
    fs::path folder() const { return root() / "pages"; }
    void put(const std::string& name, const foundation::Data& bytes) {
        fs::create_directories(folder());
        ASSERT_FALSE(bytes.empty()) << name;
        ASSERT_TRUE(foundation::files::writeFileAtomic(folder() / name, std::string(bytes.begin(), bytes.end()), 0600));
    }
    static ui::Bitmap picture(ui::View& view) {
        auto bitmap = ui::decodePng(ui::renderToPngData(view, 1));
        EXPECT_TRUE(bitmap);
        return bitmap.value_or(ui::Bitmap{});
    }
    // The main loop still runs posted work.
    void expectAnswers(const std::string& context) {
        bool answered = false;
        dispatch::mainloop::post([&] { answered = true; });
        EXPECT_TRUE(runUntil([&] { return answered; })) << context;
    }
};

TEST_F(HostilePictureTest, EachIsDrawnOrRefusedWithOneLogLineOnAPageAndInAnImageView) {
    // Ten JPEGs of 4096 x 4096 behind a hidden 1 x 1 frame header; a progressive
    // JPEG of 10,000 empty scans; a file of 32 MiB whose header claims 65535 x 65535;
    // a small picture.
    for (int i = 0; i < 10; ++i) put("hidden-" + std::to_string(i) + ".jpg", hostile::jpegWithHiddenFrame());
    put("scans.jpg", hostile::jpegOfEmptyScans(10000));
    auto claims = hostile::pngHeader(65535, 65535);
    claims.resize(32u << 20, 0);
    put("claims.png", claims);
    put("tiny.png", hostile::smallPng(ui::Color::fromHex(0xFF8800)));
    const auto naming = [](int count, const std::string& name, bool numbered) {
        std::string page = "<p>pictures</p>";
        for (int i = 0; i < count; ++i) {
            const auto n = std::to_string(i);
            page += "<img src=\"" + (numbered ? name + "-" + n + ".jpg" : name + "?" + n) + "\">";
        }
        return page;
    };

    const struct {
        const char* name;
        std::string page;
        std::vector<std::string> pageLines;  // each in a line of its own, for the page
        std::uint32_t pageInk;               // a colour the page's picture shows; 0: none asked for
        const char* viewed;                  // the picture an image view shows; nullptr: none
        std::optional<ui::Size> viewedSize;  // its size as read; nullopt: refused from its header
        std::vector<std::string> viewLines;  // each in a line of its own, for two draws of the view
        bool viewDrawn;
    } cases[] = {
        {"hidden-frames", naming(10, "hidden", true), {"9 images not shown"}, 0xFF0000,
         "hidden-0.jpg", ui::Size{4096, 4096}, {}, true},
        {"scans", naming(1, "scans.jpg", false), {"JPEG not decoded: the picture has more than 100 scans"}, 0,
         "scans.jpg", ui::Size{4096, 4096}, {"JPEG not decoded: the picture has more than 100 scans"}, false},
        {"claims", naming(200, "claims.png", false), {"200 images not shown"}, 0, "claims.png", std::nullopt, {}, false},
        {"many", naming(100000, "tiny.png", false), {"drawn from its first 262,144", " past that budget"}, 0xFF8800,
         nullptr, std::nullopt, {}, false},
    };
    for (const auto& c : cases) {
        {
            SCOPED_TRACE(std::string(c.name) + " on a page");
            PictureLog log;
            const auto path = folder() / (std::string(c.name) + ".html");
            ASSERT_TRUE(foundation::files::writeFileAtomic(path, c.page, 0600));
            auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 240});
            view->loadFile(path);
            ASSERT_TRUE(runUntil([&] { return !view->isLoading() && !view->content().empty(); }));
            EXPECT_EQ(view->shownText().rfind("pictures", 0), 0u) << view->shownText().substr(0, 100);
            const auto first = picture(*view);
            const auto again = picture(*view);
            EXPECT_EQ(first.pixels, again.pixels);
            if (c.pageInk) {
                EXPECT_GT(countNear(first, c.pageInk), 100);
            }
            expectLines(log.lines(), c.pageLines, "the page");
            expectAnswers("after the page");
        }
        if (!c.viewed) continue;
        SCOPED_TRACE(std::string(c.name) + " in an image view");
        PictureLog log;
        std::string why;
        auto image = ui::Image::fromFile(folder() / c.viewed, 1, &why);
        ASSERT_EQ(static_cast<bool>(image), c.viewedSize.has_value()) << why;
        if (!image) {
            EXPECT_NE(why.find("claims 65535 x 65535 pixels"), std::string::npos) << why;
            continue;
        }
        EXPECT_EQ(image->size(), *c.viewedSize);
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 64, 64});
        view->setImage(image);
        const auto first = picture(*view);
        const auto again = picture(*view);
        EXPECT_EQ(first.pixels, again.pixels);
        // Drawn, the picture's grey (the pixels its data lacks) fills the view; refused, its outline does.
        EXPECT_EQ(near(first.at(32, 32) & 0xFFFFFF, 0x808080, 8), c.viewDrawn) << std::hex << first.at(32, 32);
        expectLines(log.lines(), c.viewLines, "the image view");
        expectAnswers("after the image view");
    }
}

}  // namespace
