// Web pages read and drawn as the web view shows them, on a phone's screen
// (375 x 667 points at scale 2): a page as small as the consent page, a page
// of 5 MB and a page nested 10,000 elements deep, the last two held to the
// page bounds. Each iteration starts from the page's text, as a new load does;
// a page drawn again is drawn by the page process that laid it out.
// Then hostile pages: import cycles and chains, pages full of pictures, and
// pages whose engine work runs away, which the page process's budget ends.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/PeakMemory.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Color.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/HtmlPage.h"
#include "tests/support/HostilePages.h"
#include "tests/support/HostilePictures.h"

namespace {

const std::string& smallPage() {
    static const std::string page =
        "<br/><h3 style=\"text-align:center\">《服务协议与隐私声明》</h3><p>&nbsp;&nbsp;&nbsp;&nbsp;"
        "本《服务协议与隐私声明》中加粗的条款说明了运营方与您之间的重要权利与义务，请您仔细阅读"
        "（<a href=\"https://example.test/#/license\">点击阅读全文</a>）。<br/>联系我们：support@example.test</p>";
    return page;
}

const std::string& largePage() {
    static const std::string page = [] {
        std::string made;
        while (made.size() < (5u << 20))
            made += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor.</p>\n";
        return made;
    }();
    return page;
}

const std::string& deepPage() {
    static const std::string page = [] {
        std::string made;
        for (int i = 0; i < 10000; ++i) made += "<div>";
        return made + "deep inside";
    }();
    return page;
}

const std::string& pageOf(int which) { return which == 0 ? smallPage() : which == 1 ? largePage() : deepPage(); }

void BM_PageText(benchmark::State& state) {
    for (auto _ : state) {
        ui::HtmlPage page(pageOf(int(state.range(0))), "about:blank");
        benchmark::DoNotOptimize(page.text().size());
    }
}
BENCHMARK(BM_PageText)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PageDrawn(benchmark::State& state) {
    for (auto _ : state) {
        ui::HtmlPage page(pageOf(int(state.range(0))), "about:blank");
        bool drawn = false;
        auto image = ui::drawImage({375, 667}, 2, [&](ui::GraphicsContext& c) { drawn = page.draw(c, {0, 0, 375, 667}); });
        if (!drawn || !image) state.SkipWithError("the page was not drawn");
    }
}
BENCHMARK(BM_PageDrawn)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// A new page read for its text and drawn once, as a web view first shows it.
void BM_PageTextAndFirstDraw(benchmark::State& state) {
    for (auto _ : state) {
        ui::HtmlPage page(pageOf(int(state.range(0))), "about:blank");
        benchmark::DoNotOptimize(page.text().size());
        bool drawn = false;
        auto image = ui::drawImage({375, 667}, 2, [&](ui::GraphicsContext& c) { drawn = page.draw(c, {0, 0, 375, 667}); });
        if (!drawn || !image) state.SkipWithError("the page was not drawn");
    }
}
BENCHMARK(BM_PageTextAndFirstDraw)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// A page drawn again at the size it was laid out at, as a picture of a screen
// that still shows it.
void BM_PageDrawnAgain(benchmark::State& state) {
    ui::HtmlPage page(pageOf(int(state.range(0))), "about:blank");
    const auto draw = [&] {
        bool drawn = false;
        auto image = ui::drawImage({375, 667}, 2, [&](ui::GraphicsContext& c) { drawn = page.draw(c, {0, 0, 375, 667}); });
        return drawn && image;
    };
    if (!draw()) state.SkipWithError("the page was not drawn");
    for (auto _ : state)
        if (!draw()) state.SkipWithError("the page was not drawn");
}
BENCHMARK(BM_PageDrawnAgain)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Hostile pages in a folder of their own: stylesheets importing each other in a
// cycle, a chain of 200 imports, one file imported 1,000 times, and pages of 10
// and of 1,000 pictures at the size bound (4096 x 4096), shown at their size and
// scaled to the page's width; then one stylesheet imported under ever new
// spellings, a cycle of quoted imports and 1,000 distinct imported stylesheets;
// then pictures that cost more than they seem: ten JPEGs whose hand-read header
// would say 1 x 1, a progressive JPEG of 10,000 scans, 200 addresses of one
// 32 MiB file that claims 65535 x 65535, and 100,000 addresses of one small
// picture. Each is read for its text and drawn twice, as a load that is dumped and
// pictured twice does; the goal is a second for all of it.
const std::filesystem::path& hostileFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "lumenhall-webpage-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const std::filesystem::path made = pattern;
        const auto put = [&](const std::string& name, const std::string& bytes) {
            if (!foundation::files::writeFileAtomic(made / name, bytes)) std::abort();
        };
        const std::string green = "p { color: #00aa00 }\n";
        put("a.css", "@import url(b.css);\n" + green);
        put("b.css", "@import url(c.css);\n");
        put("c.css", "@import url(a.css);\n");
        for (int i = 0; i < 200; ++i)
            put("chain-" + std::to_string(i) + ".css", "@import url(chain-" + std::to_string(i + 1) + ".css);\n" + green);
        std::string many;
        for (int i = 0; i < 1000; ++i) many += "@import url(one.css);\n";
        put("many.css", many);
        put("one.css", green);
        // A stylesheet importing itself under new spellings at every level, a
        // cycle of quoted imports, and a thousand distinct stylesheets (one file each).
        std::filesystem::create_directories(made / "x");
        std::filesystem::create_directories(made / "y");
        put("s.css", "@import url(x/../s.css);\n@import url(y/../s.css?1);\n@import url(./s.css?2);\n" + green);
        put("qa.css", "@import \"qb.css\";\n" + green);
        put("qb.css", "@import \"qa.css\";\n");
        std::string fan;
        for (int i = 0; i < 1000; ++i) {
            fan += "@import \"fan-" + std::to_string(i) + ".css\";\n";
            put("fan-" + std::to_string(i) + ".css", "p { margin: " + std::to_string(i % 7) + "px }\n");
        }
        put("fan.css", fan + green);
        const auto png = ui::pngData(*ui::drawImage({4096, 4096}, 1, [](ui::GraphicsContext& c) {
            c.fillRect({0, 0, 4096, 4096}, ui::Color::fromHex(0xFF8800));
        }));
        put("bound-0.png", std::string(png.begin(), png.end()));
        // Pictures that cost more than they seem: ten JPEGs of 4096 x 4096 each led by
        // a fill byte and a hidden 1 x 1 frame header, a progressive JPEG of 10,000
        // empty scans, a file of 32 MiB whose header claims 65535 x 65535, and a
        // picture of 8 x 8 (the page names it 100,000 times).
        const auto bytes = [](const foundation::Data& d) { return std::string(d.begin(), d.end()); };
        for (int i = 0; i < 10; ++i) put("hidden-" + std::to_string(i) + ".jpg", bytes(hostile::jpegWithHiddenFrame()));
        put("scans.jpg", bytes(hostile::jpegOfEmptyScans(10000)));
        auto claims = bytes(hostile::pngHeader(65535, 65535));
        claims.resize(32u << 20, '\0');
        put("claims.png", claims);
        put("tiny.png", bytes(hostile::smallPng(ui::Color::fromHex(0xFF8800))));
        for (const auto& costly : hostile::costlyPages())
            if (!costly.sideFile.empty()) put(costly.sideFile, costly.sideBytes);
        for (int i = 1; i < 1000; ++i)
            std::filesystem::create_hard_link(made / "bound-0.png", made / ("bound-" + std::to_string(i) + ".png"));
        std::atexit([] { std::filesystem::remove_all(hostileFolder()); });
        return made;
    }();
    return folder;
}

// Pages 0 to 12 are of stylesheets and pictures, and draw; then the pages whose
// engine work runs away (tests/support/HostilePages.h), which the page
// process's budget ends: they show as not drawn.
constexpr int kPictureAndSheetPages = 13;

std::string hostilePage(int which) {
    const auto sheet = [](const char* name) { return std::string("<link rel=stylesheet href=\"") + name + "\"><p>text</p>"; };
    const auto pictures = [](int count, const char* attributes) {
        std::string page = "<p>pictures</p>";
        for (int i = 0; i < count; ++i) page += "<img src=\"bound-" + std::to_string(i) + ".png\"" + attributes + ">";
        return page;
    };
    const auto named = [](int count, const std::function<std::string(int)>& name) {
        std::string page = "<p>pictures</p>";
        for (int i = 0; i < count; ++i) page += "<img src=\"" + name(i) + "\">";
        return page;
    };
    switch (which) {
        case 0: return sheet("a.css");
        case 1: return sheet("chain-0.css");
        case 2: return sheet("many.css");
        case 6: return sheet("s.css");
        case 7: return sheet("qa.css");
        case 8: return sheet("fan.css");
        case 3: return pictures(10, "");
        case 4: return pictures(1000, "");
        case 9: return named(10, [](int i) { return "hidden-" + std::to_string(i) + ".jpg"; });
        case 10: return named(1, [](int) { return std::string("scans.jpg"); });
        case 11: return named(200, [](int i) { return "claims.png?" + std::to_string(i); });
        case 12: return named(100000, [](int i) { return "tiny.png?" + std::to_string(i); });
        case 5: return pictures(10, " style=\"width:100%\"");
        default: return hostile::costlyPages().at(std::size_t(which - kPictureAndSheetPages)).html;
    }
}
constexpr int kHostilePages = kPictureAndSheetPages + 5;

// Reads the page for its text and draws it twice; false when it was not drawn.
bool readAndDrawTwice(const std::string& html) {
    ui::HtmlPage page(html, ui::fileUrlOfPath(hostileFolder() / "page.html"));
    benchmark::DoNotOptimize(page.text().size());
    bool drawn = true;
    for (int draw = 0; draw < 2; ++draw) {
        auto image = ui::drawImage({375, 667}, 2, [&](ui::GraphicsContext& c) { drawn = page.draw(c, {0, 0, 375, 667}) && drawn; });
        drawn = drawn && image;
    }
    return drawn;
}

void BM_HostilePageReadAndDrawnTwice(benchmark::State& state) {
    const auto html = hostilePage(int(state.range(0)));
    const bool draws = state.range(0) < kPictureAndSheetPages;
    (void)hostileFolder();  // made before the clock runs
    for (auto _ : state)
        if (readAndDrawTwice(html) != draws) state.SkipWithError(draws ? "the page was not drawn" : "the page was drawn");
}
BENCHMARK(BM_HostilePageReadAndDrawnTwice)->DenseRange(0, kHostilePages - 1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every hostile page in turn in one process, as one web view shown them one after
// another: the peak resident memory of the whole run (the folder made included).
void BM_HostilePagesAllInOneRun(benchmark::State& state) {
    std::vector<std::string> pages;
    for (int which = 0; which < kHostilePages; ++which) pages.push_back(hostilePage(which));
    (void)hostileFolder();
    for (auto _ : state)
        for (int which = 0; which < kHostilePages; ++which)
            if (readAndDrawTwice(pages[std::size_t(which)]) != (which < kPictureAndSheetPages))
                state.SkipWithError("a page was drawn or not drawn against its kind");
    state.counters["peak_mb"] = double(bench::statusKb("VmHWM:")) / 1024.0;
}
BENCHMARK(BM_HostilePagesAllInOneRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
