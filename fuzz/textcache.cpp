// The device's cache of text sizes as a launch finds it. The first byte picks
// the form of the file: even, the rest is the whole file; odd, the rest follows
// the file's header and this build's fonts stamp, so that its entries are read
// (a stamp depends on the fonts installed, so the seeds carry none). The file
// is named with keepCacheIn and a few texts are measured (every text wider and
// higher than 0, a line higher than 0); once the first sizes taken from the
// file were measured again, they are the fonts' own. The cache is saved, and a
// second launch takes the same sizes from what was saved.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/dispatch/Clock.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextMeasure.h"

namespace {

using ui::Font;
using ui::Size;
using ui::TextMeasure;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "textcache: %s\n", what.c_str());
    std::abort();
}

const char* const kWrapped = "A longer text that wraps at a hundred points, in two lines at most";

// What a launch measures; the seeds hold the sizes of these.
std::vector<Size> measureAll() {
    std::vector<Size> sizes = {
        TextMeasure::measure("登录 Sign in", Font::systemFont(17)),
        TextMeasure::measure("Settings", Font::boldSystemFont(15)),
        TextMeasure::measure(kWrapped, Font::systemFont(12), 100, 2),
        Size{0, TextMeasure::lineHeight(Font::systemFont(14))},
    };
    for (const auto& size : sizes) {
        const bool lineHeight = &size == &sizes.back();  // no width of its own
        if (!std::isfinite(size.width) || !std::isfinite(size.height) || !(size.height > 0) ||
            (lineHeight ? size.width != 0 : !(size.width > 0)))
            fail("a size that no text takes: " + std::to_string(size.width) + " x " + std::to_string(size.height));
    }
    return sizes;
}

// The same measured by the fonts themselves.
const std::vector<Size>& fontsSizes() {
    static const std::vector<Size> sizes = {
        ui::PangoTextMeasure::measure("登录 Sign in", Font::systemFont(17)),
        ui::PangoTextMeasure::measure("Settings", Font::boldSystemFont(15)),
        ui::PangoTextMeasure::measure(kWrapped, Font::systemFont(12), 100, 2),
        Size{0, ui::PangoTextMeasure::lineHeight(Font::systemFont(14))},
    };
    return sizes;
}

// Time enough for the sizes taken from the file to be measured again.
void letTheCheckRun() {
    dynamic_cast<dispatch::ManualClock&>(dispatch::Clock::current()).advance(std::chrono::seconds(1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fuzz::setUpDevice(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& device = fuzz::setUpDevice(false);
    static const std::string stamp = ui::PangoTextMeasure::fontsStamp();
    std::string bytes;
    if (data[0] & 1) bytes = "lumenhall text metrics 1\n" + stamp + "\n";
    bytes += fuzz::text(data + 1, size - 1);
    const auto file = TextMeasure::deviceCacheFile();
    std::filesystem::create_directories(file.parent_path());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("the cache file could not be written");
    }

    foundation::SharedInstances::resetAll();  // a launch: nothing measured yet
    TextMeasure::keepCacheIn(file);
    (void)measureAll();
    letTheCheckRun();
    if (measureAll() != fontsSizes()) fail("sizes from the file unlike the fonts' once measured again");
    TextMeasure::saveCache();

    foundation::SharedInstances::resetAll();
    TextMeasure::keepCacheIn(file);
    if (measureAll() != fontsSizes()) fail("the saved sizes read back otherwise");
    fuzz::settle();
    fuzz::checkNothingOutside(device);
    return 0;
}
