// An image view drawn twice, as a screen pictured twice draws it: with a
// progressive JPEG of 4096 x 4096 whose 10,000 scans hold no data (100 KB), the
// picture's decoder is held to its bound of scans once, and the second draw
// finds the refusal kept with the image. Each iteration starts from the bytes,
// as an icon downloaded again does.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/HostilePictures.h"

namespace {

void BM_ImageViewDrawsJpegOf10000ScansTwice(benchmark::State& state) {
    const auto bytes = hostile::jpegOfEmptyScans(10000);
    for (auto _ : state) {
        auto image = ui::Image::fromData(bytes);
        if (!image) {
            state.SkipWithError("the picture was refused from its header");
            break;
        }
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 375, 375});
        view->setImage(image);
        for (int draw = 0; draw < 2; ++draw) benchmark::DoNotOptimize(ui::renderToPngData(*view, 2).size());
    }
}
BENCHMARK(BM_ImageViewDrawsJpegOf10000ScansTwice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
