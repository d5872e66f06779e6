// Web pages read and drawn as the web view shows them, on a phone's screen
// (375 x 667 points at scale 2): a page as small as the consent page, a page
// of 5 MB and a page nested 10,000 elements deep, the last two held to the
// page bounds. Each iteration starts from the page's text, as a new load does.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/HtmlPage.h"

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

}  // namespace

BENCHMARK_MAIN();
