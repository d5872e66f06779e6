#pragma once

// Text measurement: the one measure that lays views out, the same that draws
// them. Sizes come from Pango over the installed fonts (PangoText.h), set
// exactly as the drawing sets them, so a view sized to its text draws that
// text whole, at its font size.
//
// Measured sizes are kept in memory, and, once keepCacheIn() names a file, in
// that file too: a launch that shows the texts of an earlier launch takes
// their sizes from it and loads neither Pango nor the font configuration. The
// file is stamped with the fonts' files and the Pango version it was measured
// with; a file of other fonts, of another format or damaged (a key length
// past its end, a size that cannot be the measure of its text: no whole number
// of points below 100,000, a text 0 wide or 0 high) is not used (one log line)
// and is replaced at the next save. A measure that no file may hold (beyond
// 100,000 points, a text drawn 0 wide) is not written to the file.
//
// A size can be whole and in range and still false. So the first eight sizes a
// launch takes from the file are measured again with the fonts a second after
// the first of them was taken (after the first screen, so that the launch
// itself loads no fonts). When one differs, the file is damaged: one log line,
// every size read from it is dropped, the windows lay their views out and draw
// them again with new measures, and the file is written again from those.
//
// Main thread, like the views (the cache itself is locked).

#include <filesystem>
#include <functional>
#include <string>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

// How a text is set: what its measure and its drawing share.
struct TextSetting {
    Font font;
    // Runs over the font: their fonts and kerning set the size (their colours are only drawn).
    const AttributedString* attributes = nullptr;
    double width = 0;  // the width lines wrap at; <= 0: one line per paragraph
    int maxLines = 0;  // 0: any number
    double maxHeight = 0;  // > 0: no more lines than fit this high (at least one)
    // Wrapping at words or characters, and how the last line shown ends when lines are left out.
    LineBreakMode lineBreak = LineBreakMode::TruncatingTail;
    double lineSpacing = 0;  // points between lines
    double fontScale = 1;    // every font scaled (a label that shrinks its text to fit)

    // Text in one font, wrapped at `width` (<= 0: not at all), in at most `maxLines` (0: any).
    static TextSetting plain(Font font, double width = 0, int maxLines = 0) {
        TextSetting setting;
        setting.font = std::move(font);
        setting.width = width;
        setting.maxLines = maxLines;
        return setting;
    }
};

class TextMeasure {
public:
    // maxWidth <= 0: no wrapping; maxLines 0: any number of lines.
    using Measurer = std::function<Size(const std::string& text, const Font& font, double maxWidth, int maxLines)>;

    // The size that the text takes in the font, wrapped at maxWidth, cut at maxLines
    // (its last line then truncated at the tail), rounded up to whole points.
    static Size measure(const std::string& text, const Font& font, double maxWidth = 0, int maxLines = 0);
    // The size that the text takes set as `setting` says, rounded up to whole points.
    static Size measure(const std::string& text, const TextSetting& setting);
    // Height of one line of the font.
    static double lineHeight(const Font& font);

    // Installs a measurer in place of the fonts' own (tests); nullptr puts the fonts back.
    // An installed measurer gets attributed text in the font of its first run.
    static void setMeasurer(Measurer measurer);

    // Keeps measured sizes in `file` from now on: reads what it holds (when it was
    // measured with these fonts) and writes it again, whole, on the main run loop
    // two seconds after sizes were added (once for all added meanwhile), and at
    // saveCache(). Main thread.
    static void keepCacheIn(const std::filesystem::path& file);
    // Writes the cache file now when sizes were added since it was last written.
    static void saveCache();
    // Where the device keeps measured sizes: a cache of its system, beside no application's data.
    static std::filesystem::path deviceCacheFile();
};

}  // namespace ui
