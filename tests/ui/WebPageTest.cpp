// Web pages as the web view shows them: static HTML and CSS drawn into the
// picture, the text a page shows in the dump, images from the device only,
// and pages too large, too deep or broken held to their bounds, each with
// one log line.

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/HtmlBounds.h"
#include "platform/ui/WebView.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LumenhallTest.h"
#include "tests/ui/PageLog.h"

namespace {

namespace fs = std::filesystem;

using uitests::PageLog;

// The colour of a pixel without its alpha, and whether it is near another.
std::uint32_t rgb(std::uint32_t argb) { return argb & 0xFFFFFF; }
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 40) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
    return true;
}

// The rows [first, last] of the pixels near `colour` (-1, -1 when none), and how many there are.
struct Extent {
    int first = -1, last = -1, count = 0;
    int height() const { return first < 0 ? 0 : last - first + 1; }
};
Extent extentOf(const ui::Bitmap& b, std::uint32_t colour, int tolerance = 40) {
    Extent e;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (near(rgb(b.at(x, y)), colour, tolerance)) {
                if (e.first < 0) e.first = y;
                e.last = y;
                ++e.count;
            }
    return e;
}

class WebPageTest : public test::LumenhallTest {
protected:
    std::shared_ptr<ui::WebView> load(const std::string& html, const std::string& base = {}) {
        auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 240});
        view->loadHTMLString(html, base);
        settle(*view);
        return view;
    }
    std::shared_ptr<ui::WebView> loadFile(const fs::path& path) {
        auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 240});
        view->loadFile(path);
        settle(*view);
        return view;
    }
    void settle(ui::WebView& view) {
        ASSERT_TRUE(runUntil([&] { return !view.isLoading() && !view.content().empty(); }));
    }
    static ui::Bitmap picture(ui::View& view) {
        auto bitmap = ui::decodePng(ui::renderToPngData(view, 1));
        EXPECT_TRUE(bitmap);
        return bitmap.value_or(ui::Bitmap{});
    }
    static std::string dumped(const ui::View& view) {
        std::vector<std::string> details;
        view.describe(details);
        std::string out;
        for (const auto& d : details) out += d + "\n";
        return out;
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const auto path = root() / "pages" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, bytes, 0600));
        return path;
    }
};

TEST_F(WebPageTest, APageIsDrawnWithItsStylesAndItsTextIsInTheDump) {
    auto view = load(
        "<html><head><title>Page</title><style>html{background:#ffeecc} body{margin:10px}"
        " h1{color:#cc0000;font-size:32px;margin:0} .gone{display:none}</style></head>"
        "<body><h1>Heading</h1><p>Body text and <a href=\"next.html\">a link</a></p>"
        "<div class=\"gone\">hidden by a class</div><div hidden>hidden by the attribute</div>"
        "<script>document.write('from a script')</script></body></html>");
    const auto shot = picture(*view);
    EXPECT_EQ(rgb(shot.at(310, 230)), 0xFFEECCu);  // the page's background fills the view
    const auto heading = extentOf(shot, 0xCC0000);
    const auto link = extentOf(shot, 0x0000EE);
    const auto body = extentOf(shot, 0x000000, 60);
    EXPECT_GT(heading.count, 100);
    EXPECT_GT(link.count, 20);
    EXPECT_GT(body.count, 40);
    // The heading at 32 px stands above the 16-px paragraph and is taller.
    EXPECT_GE(heading.first, 8);
    EXPECT_LT(heading.last, body.first);
    EXPECT_GT(heading.height(), 20);
    EXPECT_LT(body.height(), 20);
    EXPECT_NEAR(link.last, body.last, 4);  // the link sits in the paragraph's line

    EXPECT_NE(dumped(*view).find("text=\"Heading\\nBody text and a link\"\n"), std::string::npos) << dumped(*view);
}

TEST_F(WebPageTest, TheTextShownLeavesOutWhatIsNotDisplayed) {
    const struct {
        const char* html;
        const char* text;
    } cases[] = {
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"<title>t</title><script>var s;</script><style>p{}</style><p>shown</p>", "shown"},
        {"<style>.x{display:none}</style><p class=x>no</p><div style='display:none'>no</div><div hidden>no</div>yes",
         "yes"},
        {"first<br>second", "first\nsecond"},
        {"&nbsp;&nbsp;spaced \t  out\n", "spaced out"},
        {"<!-- a comment --><b>bold</b> <i>italic</i>", "bold italic"},
        {"<ul><li>a</li><li>b</li></ul>", "a\nb"},
        {"<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>", "1 2\n3"},
        {"<p>un<b>closed <i>tags</table></span>&bogus; <<>>", "unclosed tags&bogus; <<>>"},
        {"", ""},
        {"<html><body></body></html>", ""},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<ui::WebView>(ui::Rect{0, 0, 320, 240});
        view->loadHTMLString(c.html);
        ASSERT_TRUE(runUntil([&] { return !view->isLoading(); })) << c.html;
        EXPECT_EQ(view->shownText(), c.text) << c.html;
    }
}

TEST(HtmlBounds, PagesAreCutFlattenedOrRefusedToStayWithinTheirBounds) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<div>";
    deep += "deep inside";
    const auto flattened = ui::boundHtml(deep);
    EXPECT_FALSE(flattened.refused);
    EXPECT_EQ(flattened.droppedTags, 10000u - 128u);
    EXPECT_LE(flattened.treeDepth, 128 + 4);
    EXPECT_NE(flattened.html.find("deep inside"), std::string::npos);
    EXPECT_NE(flattened.note.find("9,872 tags nested deeper than 128 left out"), std::string::npos) << flattened.note;

    // Cut at the bound, never inside a character.
    std::string chinese;
    while (chinese.size() < 1000) chinese += "中文";
    const auto cut = ui::boundHtml(chinese, {.maxBytes = 100});
    EXPECT_EQ(cut.html.size(), 99u);
    EXPECT_EQ(cut.html.substr(96), "中");
    EXPECT_NE(cut.note.find("drawn from its first 99 of 1,002 bytes"), std::string::npos) << cut.note;

    // Tags the first pass cannot follow (an object's scope keeps a div open that
    // the end tag seems to close) still nest: the parsed depth refuses them.
    std::string tricky;
    for (int i = 0; i < 40; ++i) tricky += "<div><object></div>";
    const auto refused = ui::boundHtml(tricky, {.maxNesting = 8, .maxTreeDepth = 16});
    EXPECT_TRUE(refused.refused);
    EXPECT_TRUE(refused.html.empty());
    EXPECT_NE(refused.note.find("refused: its elements nest"), std::string::npos) << refused.note;

    // Ordinary pages pass as they are.
    const std::string plain = "<ul><li>a<li>b<li>c</ul><p>one<p>two<!-- <div><div> --><script>if (a<b) {}</script>";
    const auto kept = ui::boundHtml(plain, {.maxNesting = 4});
    EXPECT_EQ(kept.html, plain);
    EXPECT_EQ(kept.note, "");
    EXPECT_EQ(ui::htmlTreeDepth("<p>x</p>"), 4);  // html, body, p, the text
}

TEST_F(WebPageTest, BadPagesAreDrawnOrRefusedWithOneLogLineAndNothingHangs) {
    // A PNG whose header promises 65535 x 65535 pixels, and nothing after it.
    const auto bigHeader = hostile::pngHeader(65535, 65535);
    write("huge.png", std::string(bigHeader.begin(), bigHeader.end()));
    std::string missing;
    for (int i = 0; i < 1000; ++i) missing += "<img src=\"missing-" + std::to_string(i) + ".png\">";
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<div>";
    deep += "deep inside";
    std::string large;
    while (large.size() < (5u << 20)) large += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
    std::string tricky;
    for (int i = 0; i < 600; ++i) tricky += "<div><object></div>";
    std::string spans = "<table>";  // every row as wide as the widest span
    for (int i = 0; i < 20; ++i) spans += "<tr><td colspan=1000000 rowspan=99999999>span</td></tr>";

    // Stylesheets that import each other in a cycle of two and of three, one that
    // imports itself, a chain of 200, and one that imports one file 1,000 times:
    // each is read once, and its rules apply.
    const std::string green = "p { color: #00aa00 }\n";
    write("two-a.css", "@import url(two-b.css);\n" + green);
    write("two-b.css", "@import url(two-a.css);\n");
    write("three-a.css", "@import url(three-b.css);\n" + green);
    write("three-b.css", "@import url(three-c.css);\n");
    write("three-c.css", "@import url(three-a.css);\n");
    write("self.css", "@import url(self.css);\n" + green);
    for (int i = 0; i < 200; ++i)
        write("chain-" + std::to_string(i) + ".css",
              "@import url(chain-" + std::to_string(i + 1) + ".css);\n" + (i == 0 ? green : std::string()));
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "@import url(one.css);\n";
    write("many.css", many);
    write("one.css", green);
    // One stylesheet that imports itself under new spellings (through a folder and
    // back, through ".", with a query), quoted imports in a cycle, and 300 distinct
    // stylesheets named by one: each file is read once, and no more files than the
    // page's bound.
    fs::create_directories(root() / "pages" / "x");
    write("spelled.css", "@import url(x/../spelled.css);\n@import url(./spelled.css?2);\n"
                         "@import url(spelled.css?1);\n" + green);
    write("quoted-a.css", "@import \"quoted-b.css\";\n");
    write("quoted-b.css", "@import 'quoted-a.css' screen;\n" + green);
    std::string fan;
    for (int i = 0; i < 300; ++i) {
        fan += "@import \"fan-" + std::to_string(i) + ".css\";\n";
        write("fan-" + std::to_string(i) + ".css", "h1 { margin: " + std::to_string(i) + "px }\n");
    }
    write("fan.css", fan + green);
    const auto styled = [](const char* sheet, const char* text) {
        return std::string("<link rel=stylesheet href=\"") + sheet + "\"><p>" + text + "</p>";
    };

    // Pictures at the size bound, each decoded into 64 MiB: a page shows as many as its budget holds.
    const auto bound = ui::pngData(*ui::drawImage({4096, 4096}, 1, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 4096, 4096}, ui::Color::fromHex(0xFF8800));
    }));
    const auto firstPicture = write("bound-0.png", std::string(bound.begin(), bound.end()));
    std::string tenPictures = "<p>ten pictures</p>", thousandPictures = "<p>a thousand pictures</p>";
    for (int i = 0; i < 1000; ++i) {
        const auto name = "bound-" + std::to_string(i) + ".png";
        if (i > 0) fs::create_hard_link(firstPicture, firstPicture.parent_path() / name);
        (i < 10 ? tenPictures : thousandPictures) += "<img src=\"" + name + "\">";
        if (i < 10) thousandPictures += "<img src=\"" + name + "\">";
    }

    const struct {
        const char* name;
        std::string html;
        bool drawn;
        const char* logged;  // what the one log line says; nullptr: no line
        const char* shows;
        std::uint32_t ink = 0;  // a colour the picture shows (0: none asked for)
    } cases[] = {
        {"malformed.html", "<p>un<b>closed <table><td>cell</div></span><img src=><<>>&bogus;", true, nullptr, "cell"},
        {"cells.html", "<style>*{display:table-cell}</style><p>the root as a cell<p>b", true, nullptr, "the root as a cell"},
        {"nul.html", std::string("<p>before\0after</p>", 19), true, nullptr, "before\xEF\xBF\xBD""after"},
        {"spans.html", spans, true, nullptr, "span"},
        {"missing.html", "<p>pictures</p>" + missing, true, "1000 images not shown", "pictures"},
        {"huge.html", "<p>a huge picture</p><img src=\"huge.png\">", true, "1 image not shown", "a huge picture"},
        {"deep.html", deep, true, "9,872 tags nested deeper than 128 left out", "deep inside"},
        {"large.html", large, true, "drawn from its first 262,144 of 5,242,", "Lorem ipsum"},
        {"tricky.html", tricky, false, "refused: its elements nest", nullptr},
        {"cycle-two.html", styled("two-a.css", "a cycle of two"), true,
         "stylesheets not read: 1 read already for the page", "a cycle of two", 0x00AA00},
        {"cycle-three.html", styled("three-a.css", "a cycle of three"), true,
         "stylesheets not read: 1 read already for the page", "a cycle of three", 0x00AA00},
        {"self.html", styled("self.css", "a stylesheet importing itself"), true,
         "stylesheets not read: 1 read already for the page", "importing itself", 0x00AA00},
        {"chain.html", styled("chain-0.css", "200 nested imports"), true,
         "stylesheets not read: 1 imported more than 16 deep", "200 nested imports", 0x00AA00},
        {"many.html", styled("many.css", "one file imported 1,000 times"), true,
         "stylesheets not read: 999 read already for the page", "imported 1,000 times", 0x00AA00},
        {"spelled.html", styled("spelled.css", "one file under new spellings"), true,
         "stylesheets not read: 3 read already for the page", "new spellings", 0x00AA00},
        {"quoted-cycle.html", styled("quoted-a.css", "a cycle of quoted imports"), true,
         "stylesheets not read: 1 read already for the page", "quoted imports", 0x00AA00},
        {"quoted.html", "<style>@import \"one.css\";</style><p>a quoted import</p>", true, nullptr,
         "a quoted import", 0x00AA00},
        {"fan.html", styled("fan.css", "300 stylesheets"), true,
         "stylesheets not read: 45 past the page's 256 stylesheet files", "300 stylesheets", 0x00AA00},
        {"ten-pictures.html", tenPictures, true, "9 images not shown", "ten pictures", 0xFF8800},
        {"thousand-pictures.html", thousandPictures, true, "999 images not shown", "a thousand pictures", 0xFF8800},
    };
    for (const auto& c : cases) {
        PageLog log;
        auto view = loadFile(write(c.name, c.html));
        const auto text = dumped(*view);
        const auto first = picture(*view);
        const auto again = picture(*view);  // laid out once, logged once
        if (c.shows) EXPECT_NE(text.find(c.shows), std::string::npos) << c.name << "\n" << text.substr(0, 300);
        else EXPECT_EQ(text.find("text="), std::string::npos) << c.name;
        // A refused page is outlined: its corner holds the outline's ink.
        EXPECT_EQ(first.width, 320) << c.name;
        EXPECT_EQ(rgb(first.at(0, 120)) != 0xFFFFFF, !c.drawn) << c.name;
        EXPECT_EQ(first.pixels, again.pixels) << c.name;
        if (c.ink) {
            EXPECT_GT(extentOf(first, c.ink, 10).count, 50) << c.name;
        }
        const auto lines = log.lines();
        if (!c.logged) {
            EXPECT_TRUE(lines.empty()) << c.name << ": " << (lines.empty() ? "" : lines.front());
        } else {
            ASSERT_EQ(lines.size(), 1u) << c.name << ::testing::PrintToString(lines);
            EXPECT_NE(lines.front().find(c.logged), std::string::npos) << c.name << ": " << lines.front();
        }
    }
}

TEST_F(WebPageTest, ImagesAndStylesheetsComeFromTheDeviceNeverFromTheNetwork) {
    // A local picture (red) and stylesheet (the paragraph green) are used; the
    // server's are never asked for.
    const auto png = ui::pngData(*ui::drawImage({40, 40}, 1, [](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 40, 40}, ui::Color::red());
    }));
    write("red.png", std::string(png.begin(), png.end()));
    write("style.css", "p { color: #00aa00; font-size: 24px }");
    httplib::Server server;
    std::atomic<int> asked{0};
    server.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content("p { color: #0000ff }", "text/css");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    const std::string remote = "http://127.0.0.1:" + std::to_string(port);

    PageLog log;
    auto view = loadFile(write("images.html", "<link rel=stylesheet href=\"style.css\">"
                                              "<link rel=stylesheet href=\"" + remote + "/style.css\">"
                                              "<p>green text</p><img src=\"red.png\"> <img src=\"" + remote +
                                              "/far.png\" width=40 height=40>"));
    const auto shot = picture(*view);
    server.stop();
    thread.join();
    EXPECT_EQ(asked.load(), 0);
    EXPECT_GT(extentOf(shot, 0x00AA00).count, 50);
    EXPECT_EQ(extentOf(shot, 0x0000FF, 10).count, 0);
    const auto red = extentOf(shot, 0xFF0000, 10);
    EXPECT_EQ(red.height(), 40);
    EXPECT_EQ(red.count, 40 * 40);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines().front().find("1 image not shown"), std::string::npos) << log.lines().front();
}

}  // namespace
