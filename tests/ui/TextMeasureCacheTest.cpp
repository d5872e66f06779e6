// The cache file of measured text sizes: what a later launch takes its sizes
// from, only when it was measured with the same fonts, never when damaged (its
// first sizes used are measured again), and no larger than its bound.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextMeasure.h"
#include "platform/ui/Window.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/TextMetricsDamage.h"

namespace {

using ui::Font;
using ui::TextMeasure;

// Labels in a window, one under the other, sized by their texts: more than the
// sizes a launch measures again, one of them wrapped.
struct Labels {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(ui::Rect{0, 0, 320, 480});
    std::vector<std::shared_ptr<ui::Label>> labels;

    Labels() {
        window->makeKeyAndVisible();
        const std::vector<std::pair<std::string, Font>> texts = {
            {"登录 Sign in", Font::systemFont(17)}, {"Settings", Font::boldSystemFont(15)},
            {"Messages", Font::systemFont(14)},     {"About", Font::systemFont(14)},
            {"Help", Font::systemFont(12)},         {"Feedback", Font::systemFont(12)},
            {"Version 2.4.1", Font::systemFont(11)}, {"退出登录", Font::boldSystemFont(16)},
            {"Clear the cache", Font::systemFont(13)},
        };
        std::shared_ptr<ui::View> above;
        for (const auto& [text, font] : texts) {
            auto label = std::make_shared<ui::Label>();
            label->setText(text);
            label->setFont(font);
            window->addSubview(label);
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                make.left().equalTo(window).offset(10);
                make.top().equalTo(above ? above->bottomAnchor() : window->topAnchor());
            });
            labels.push_back(label);
            above = label;
        }
        auto wrapped = std::make_shared<ui::Label>();
        wrapped->setNumberOfLines(0);
        wrapped->setText("A longer text that wraps at the width of the screen, in two lines or more");
        wrapped->setFont(Font::systemFont(14));
        window->addSubview(wrapped);
        wrapped->makeConstraints([&](ui::ConstraintMaker& make) {
            make.left().right().equalTo(window).insets({0, 20, 0, 20});
            make.top().equalTo(above->bottomAnchor());
        });
        labels.push_back(wrapped);
    }
    // Their frames after the next layout pass.
    std::vector<ui::Rect> frames() const {
        ui::View::runLayoutPass();
        std::vector<ui::Rect> out;
        for (const auto& label : labels) out.push_back(label->frame());
        return out;
    }
};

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

// Sizes whole and in range but false: the first ones used are measured again a
// moment after they were, after the first screen. The labels laid out from the
// file are laid out again as wide as with no cache, and the file is replaced.
TEST_F(TextMeasureCacheTest, FalseSizesAreFoundByMeasuringTheFirstUsedAgainAndTheLabelsLaidOutAgain) {
    TextMeasure::keepCacheIn(file());
    const auto trueFrames = Labels().frames();
    TextMeasure::saveCache();
    const std::string good = read();
    for (const auto& damaged : test::falseTextMetrics(good)) {
        write(damaged.bytes);
        relaunch();
        test::LogCapture log(root() / ("log " + std::string(damaged.what)));
        Labels shown;
        ASSERT_NE(shown.frames(), trueFrames) << damaged.what << ": laid out from the file first";
        advance(std::chrono::milliseconds(999));
        EXPECT_NE(shown.frames(), trueFrames) << damaged.what << ": measured again only a second later";
        advance(std::chrono::milliseconds(1));
        EXPECT_EQ(shown.frames(), trueFrames) << damaged.what << ": laid out again with the fonts' sizes";
        const std::string lines = log.text();
        const auto at = lines.find("text metrics unlike the fonts' measure");
        EXPECT_NE(at, std::string::npos) << damaged.what << "\n" << lines;
        EXPECT_EQ(lines.find("text metrics", at + 1), std::string::npos) << damaged.what << ": one line\n" << lines;
        advance(std::chrono::seconds(2));
        // Written again from new measures: the sizes of what was laid out since.
        const auto written = test::textMetricsEntries(read()), measured = test::textMetricsEntries(good);
        EXPECT_GE(written.size(), shown.labels.size()) << damaged.what;
        for (const auto& [key, size] : written)
            EXPECT_EQ(size, measured.count(key) ? measured.at(key) : "none") << damaged.what << ": " << key;
    }

    // A file of true sizes passes the check: no log line, and it is not written again.
    write(good);
    const auto before = foundation::files::regularFileIdentity(file());
    relaunch();
    test::LogCapture log(root() / "log-true");
    Labels shown;
    EXPECT_EQ(shown.frames(), trueFrames);
    advance(std::chrono::seconds(3));
    EXPECT_EQ(shown.frames(), trueFrames);
    EXPECT_EQ(log.text().find("text metrics"), std::string::npos) << log.text();
    EXPECT_EQ(foundation::files::regularFileIdentity(file()), before) << "not replaced";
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
