// The cache file of measured text sizes: what a later launch takes its sizes
// from, only when it was measured with the same fonts, never when damaged, and
// no larger than its bound.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextMeasure.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TextMetricsDamage.h"

namespace {

using ui::Font;
using ui::TextMeasure;

class TextMeasureCacheTest : public test::LumenhallTest {
protected:
    std::filesystem::path file() const { return root() / "caches" / "TextMetrics"; }
    std::string read() const { return foundation::files::readFile(file()).value_or(""); }
    void write(const std::string& bytes) const { ASSERT_TRUE(foundation::files::writeFileAtomic(file(), bytes)); }
    // A new launch: nothing measured in memory, the file named again.
    void relaunch() const {
        foundation::SharedInstances::resetAll();
        TextMeasure::keepCacheIn(file());
    }
    // The file's bytes with the size `measured` changed to 99 x 77, to tell a size taken from the
    // file from a new measure.
    std::string withSizeChanged(const ui::Size& measured) const {
        auto number = [](double v) { return std::to_string(long(v)); };
        const std::string line = " " + number(measured.width) + " " + number(measured.height) + "\n";
        std::string bytes = read();
        const auto at = bytes.find(line);
        EXPECT_NE(at, std::string::npos) << bytes;
        return at == std::string::npos ? bytes : bytes.replace(at, line.size(), " 99 77\n");
    }
};

TEST_F(TextMeasureCacheTest, ALaterLaunchTakesTheSizesOfTheSameFontsFromTheFile) {
    const Font font = Font::systemFont(17);
    TextMeasure::keepCacheIn(file());
    const auto measured = TextMeasure::measure("登录 Sign in", font);
    ASSERT_EQ(measured, ui::PangoTextMeasure::measure("登录 Sign in", font));
    advance(std::chrono::milliseconds(1900));
    EXPECT_FALSE(foundation::files::exists(file())) << "written a moment after the size was added";
    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(foundation::files::exists(file()));

    // The file's size for the text is what the next launch answers.
    const std::string bytes = withSizeChanged(measured);
    write(bytes);
    relaunch();
    EXPECT_EQ(TextMeasure::measure("登录 Sign in", font), (ui::Size{99, 77}));

    // Measured with other fonts (another stamp): measured again, and written again when saved.
    const auto stampEnd = bytes.find('\n', bytes.find('\n') + 1);
    write(bytes.substr(0, bytes.find('\n') + 1) + "pango 0.0; other fonts" + bytes.substr(stampEnd));
    relaunch();
    EXPECT_EQ(TextMeasure::measure("登录 Sign in", font), measured);
    TextMeasure::saveCache();
    EXPECT_NE(read().find(ui::PangoTextMeasure::fontsStamp()), std::string::npos);
}

TEST_F(TextMeasureCacheTest, ADamagedFileIsMeasuredAgainAndReplaced) {
    const Font font = Font::boldSystemFont(15);
    const auto measured = ui::PangoTextMeasure::measure("Settings", font);
    TextMeasure::keepCacheIn(file());
    TextMeasure::measure("Settings", font);
    TextMeasure::saveCache();
    const std::string good = read();
    for (const auto& damaged : test::damagedTextMetrics(good)) {
        write(damaged.bytes);
        relaunch();
        EXPECT_EQ(TextMeasure::measure("Settings", font), measured) << damaged.what;
        TextMeasure::saveCache();
        EXPECT_EQ(read(), good) << damaged.what << ": replaced whole";
    }
}

TEST_F(TextMeasureCacheTest, AMeasureBeyondTheBoundIsNotWrittenAndTheFileStaysReadable) {
    const Font font = Font::systemFont(15);
    const std::string wide(80, 'W');
    const std::string unseen = "\u200B";  // a zero-width space: a text drawn 0 wide
    TextMeasure::keepCacheIn(file());
    ASSERT_GT(TextMeasure::measure(wide, Font::systemFont(2000)).width, 100000);
    ASSERT_EQ(TextMeasure::measure(unseen, font).width, 0);
    const auto measured = TextMeasure::measure("Settings", font);
    TextMeasure::saveCache();
    EXPECT_EQ(read().find(wide), std::string::npos) << "a size beyond the bound is not written";
    EXPECT_EQ(read().find(unseen), std::string::npos) << "a text 0 wide is not written";

    // The next launch takes the other sizes from the file.
    write(withSizeChanged(measured));
    relaunch();
    EXPECT_EQ(TextMeasure::measure("Settings", font), (ui::Size{99, 77}));
}

TEST_F(TextMeasureCacheTest, TheFileKeepsTheMostRecentlyUsedSizesUpToItsBound) {
    const Font font = Font::systemFont(12);
    TextMeasure::keepCacheIn(file());
    for (int i = 0; i < 2100; ++i) TextMeasure::measure("row " + std::to_string(i), font);
    TextMeasure::measure("row 0", font);  // used again: among the most recent
    TextMeasure::saveCache();
    const std::string bytes = read();
    auto kept = [&](int i) { return bytes.find(std::string(1, '\0') + "row " + std::to_string(i) + "\n") != std::string::npos; };
    EXPECT_TRUE(kept(0));
    EXPECT_TRUE(kept(2099));
    EXPECT_FALSE(kept(1)) << "the least recently used are left out";
    EXPECT_FALSE(kept(100));
    EXPECT_TRUE(kept(101));
}

}  // namespace
