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
    static std::string sizeLine(const ui::Size& size) {
        auto number = [](double v) { return std::to_string(long(v)); };
        return " " + number(size.width) + " " + number(size.height) + "\n";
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

    // The file's size for the text is what the next launch answers (here changed, to tell it
    // from a new measure).
    std::string bytes = read();
    const auto at = bytes.find(sizeLine(measured));
    ASSERT_NE(at, std::string::npos) << bytes;
    bytes.replace(at, sizeLine(measured).size(), " 99 77\n");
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
    const auto entry = good.find('\n', good.find('\n') + 1) + 1;  // after the header and the stamp
    const auto width = good.find(' ', entry) + 1;
    const std::string damaged[] = {
        "",                                                                    // empty
        "not a cache at all\n",                                                // another file
        good.substr(0, good.size() - 4),                                       // cut short
        good.substr(0, width) + "x" + good.substr(good.find(' ', width)),      // a size that is no number
        good.substr(0, entry) + "999" + good.substr(good.find(' ', entry)),    // a key longer than the file
    };
    for (const auto& bytes : damaged) {
        write(bytes);
        relaunch();
        EXPECT_EQ(TextMeasure::measure("Settings", font), measured) << bytes;
        TextMeasure::saveCache();
        EXPECT_EQ(read(), good) << "replaced whole";
    }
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
