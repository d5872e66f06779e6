#include "platform/ui/PangoText.h"

#include <pango/pango-features.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/ui/Utf16.h"

namespace ui {

namespace {
constexpr const char* kLatinFamilies = "DejaVu Sans,WenQuanYi Micro Hei";
constexpr const char* kCjkFamilies = "WenQuanYi Micro Hei,DejaVu Sans";
// The files of those families (the fonts-dejavu-core and fonts-wqy-microhei
// packages), and the font configuration's folder of rules.
constexpr const char* kFontFiles[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                      "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "/etc/fonts/conf.d"};
constexpr const char* kEllipsis = "\u2026";

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Family list and weight for a font name: CJK faces (PingFang, Heiti, Songti,
// Hiragino, STHeiti) map to WenQuanYi, everything else to DejaVu Sans.
struct Mapped {
    const char* families;
    bool bold;
};
Mapped mapName(const Font& font) {
    auto n = lower(font.name);
    bool cjk = contains(n, "pingfang") || contains(n, "heiti") || contains(n, "songti") || contains(n, "hiragino") ||
               contains(n, "wenquanyi") || contains(n, "wqy");
    bool bold = font.bold || contains(n, "bold") || contains(n, "semibold") || contains(n, "medium") ||
                contains(n, "heavy") || contains(n, "black");
    return {cjk ? kCjkFamilies : kLatinFamilies, bold};
}

struct LayoutOwner {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutOwner>;

// One context for measuring and drawing: 72 dpi, unhinted metrics, so glyphs sit where they
// were measured whatever the scale of the picture.
PangoContext* sharedContext() {
    static PangoContext* context = [] {
        auto* map = pango_cairo_font_map_new();
        auto* ctx = pango_font_map_create_context(map);
        g_object_unref(map);
        pango_cairo_context_set_resolution(ctx, 72);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        return ctx;
    }();
    return context;
}

guint16 channel(double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

// Pango attributes for the runs of an attributed text: fonts, colours, underline, kerning.
// Only the first `kept` bytes of the text are laid out; runs that reach them go on over
// what follows (the "…" of a truncated text).
PangoAttrList* attributesOf(const AttributedString& text, std::size_t kept) {
    auto* list = pango_attr_list_new();
    const auto& s = text.string();
    for (const auto& run : text.runs()) {
        const auto start = utf16::byteOffset(s, run.range.location);
        if (start >= kept) break;
        const auto end = utf16::byteOffset(s, run.range.end());
        auto add = [&](PangoAttribute* a) {
            a->start_index = guint(start);
            a->end_index = end >= kept ? PANGO_ATTR_INDEX_TO_TEXT_END : guint(end);
            pango_attr_list_insert(list, a);
        };
        const auto& at = run.attributes;
        if (at.font) {
            auto* desc = pango_font_description_from_string(pangoFontDescription(*at.font).c_str());
            add(pango_attr_font_desc_new(desc));
            pango_font_description_free(desc);
        }
        // Pango reads an alpha of 0 as "no alpha" (opaque): clear text gets the smallest alpha,
        // which no 8-bit pixel shows, and a clear background is left out.
        if (const auto& c = at.foregroundColor) {
            add(pango_attr_foreground_new(channel(c->r), channel(c->g), channel(c->b)));
            add(pango_attr_foreground_alpha_new(std::max<guint16>(channel(c->a), 1)));
        }
        if (const auto& c = at.backgroundColor; c && channel(c->a) > 0) {
            add(pango_attr_background_new(channel(c->r), channel(c->g), channel(c->b)));
            add(pango_attr_background_alpha_new(channel(c->a)));
        }
        if (at.underline.value_or(false)) add(pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        if (at.kern) add(pango_attr_letter_spacing_new(int(*at.kern * PANGO_SCALE)));
    }
    return list;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode mode) {
    switch (mode) {
        case LineBreakMode::TruncatingHead: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncatingMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        default: return PANGO_ELLIPSIZE_END;
    }
}

// A single line that is cut off at the edge is not wrapped.
bool wraps(const TextSetting& s) {
    return s.width > 0 && !(s.maxLines == 1 && s.lineBreak == LineBreakMode::Clipping);
}

// The text's first `kept` bytes (all: npos), with "…" after them when `marked`, set in the
// setting's fonts, wrapped at its width.
LayoutPtr makeLayout(const std::string& text, const TextSetting& s, std::size_t kept = std::string::npos,
                     bool marked = false) {
    LayoutPtr layout(pango_layout_new(sharedContext()));
    auto* desc = pango_font_description_from_string(pangoFontDescription(s.font).c_str());
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    std::string shown = kept < text.size() ? text.substr(0, kept) : text;
    if (marked) shown += kEllipsis;
    pango_layout_set_text(layout.get(), shown.c_str(), int(shown.size()));
    auto* list = s.attributes ? attributesOf(*s.attributes, kept) : pango_attr_list_new();
    if (s.fontScale != 1) pango_attr_list_insert_before(list, pango_attr_scale_new(s.fontScale));
    pango_layout_set_attributes(layout.get(), list);
    pango_attr_list_unref(list);
    if (s.lineSpacing > 0) pango_layout_set_spacing(layout.get(), int(s.lineSpacing * PANGO_SCALE));
    if (wraps(s)) {
        pango_layout_set_width(layout.get(), int(s.width * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(),
                              s.lineBreak == LineBreakMode::CharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}

// The logical extents of the first `count` lines, in Pango units.
PangoRectangle firstLinesExtents(PangoLayout* layout, int count) {
    PangoRectangle all{0, 0, 0, 0};
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    int i = 0;
    do {
        PangoRectangle line;
        pango_layout_iter_get_line_extents(it, nullptr, &line);
        if (i == 0) {
            all = line;
        } else {
            const int right = std::max(all.x + all.width, line.x + line.width);
            all.x = std::min(all.x, line.x);
            all.width = right - all.x;
            all.height = line.y + line.height - all.y;
        }
    } while (++i < count && pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return all;
}

// How many lines the setting shows: the first maxLines, no more than fit maxHeight, at least one.
int linesShown(PangoLayout* layout, const TextSetting& s) {
    const int lines = pango_layout_get_line_count(layout);
    int shown = s.maxLines > 0 ? std::min(lines, s.maxLines) : lines;
    if (s.maxHeight > 0 && shown > 1) {
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        int fit = 0;
        do {
            PangoRectangle line;
            pango_layout_iter_get_line_extents(it, nullptr, &line);
            if (fit > 0 && double(line.y + line.height) / PANGO_SCALE > s.maxHeight + 0.5) break;
            ++fit;
        } while (fit < shown && pango_layout_iter_next_line(it));
        pango_layout_iter_free(it);
        shown = fit;
    }
    return std::max(shown, 1);
}

// Where the paragraph that holds byte `from` ends (Pango's paragraph separators).
std::size_t paragraphEnd(const std::string& text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\n' || text[i] == '\r') return i;
        if (text.compare(i, 3, "\u2029") == 0) return i;
    }
    return text.size();
}

Rect pointsOf(const PangoRectangle& r) {
    return {double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE, double(r.width) / PANGO_SCALE,
            double(r.height) / PANGO_SCALE};
}
}  // namespace

std::string pangoFontDescription(const Font& font) {
    auto mapped = mapName(font);
    auto px = std::to_string(std::max(1.0, font.size));
    px.erase(px.find_last_not_of('0') + 1);
    if (px.back() == '.') px.pop_back();
    return std::string(mapped.families) + (mapped.bold ? " Bold " : " ") + px + "px";
}

PangoLayout* newPangoLayout(const std::string& text, const TextSetting& setting, bool* cut) {
    auto layout = makeLayout(text, setting);
    const int lines = pango_layout_get_line_count(layout.get());
    const int shown = linesShown(layout.get(), setting);
    bool left = shown < lines;
    if (!wraps(setting) && setting.width > 0) {
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        left = left || double(logical.width) / PANGO_SCALE > setting.width + 0.01;
    }
    if (cut) *cut = left;
    if (shown >= lines || !truncates(setting.lineBreak)) return layout.release();
    // Pango ellipsizes the last line of a paragraph that runs past a height: lay out up to
    // the end of the paragraph of the last line shown, within the height of the lines shown,
    // and mark paragraphs left out after it with "…".
    const auto start = std::size_t(pango_layout_get_line_readonly(layout.get(), shown - 1)->start_index);
    const auto end = paragraphEnd(text, start);
    const PangoRectangle kept = firstLinesExtents(layout.get(), shown);
    layout = makeLayout(text, setting, end, end < text.size());
    pango_layout_set_ellipsize(layout.get(), ellipsizeMode(setting.lineBreak));
    pango_layout_set_height(layout.get(), kept.y + kept.height + PANGO_SCALE / 2);
    return layout.release();
}

Rect shownTextExtents(PangoLayout* layout, const TextSetting& setting) {
    const int lines = pango_layout_get_line_count(layout);
    if (lines == 0) return {};
    return pointsOf(firstLinesExtents(layout, truncates(setting.lineBreak) ? lines : linesShown(layout, setting)));
}

Size PangoTextMeasure::measure(const std::string& text, const TextSetting& setting) {
    if (text.empty()) return {0, 0};
    LayoutPtr layout(newPangoLayout(text, setting));
    const Rect shown = shownTextExtents(layout.get(), setting);
    double width = shown.width();
    if (wraps(setting)) width = std::min(width, setting.width);
    return {std::ceil(width - 1e-6), std::ceil(shown.height() - 1e-6)};
}

Size PangoTextMeasure::measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    return measure(text, TextSetting::plain(font, maxWidth, maxLines));
}

int PangoTextMeasure::lineCount(const std::string& text, const Font& font, double maxWidth) {
    if (text.empty()) return 0;
    return pango_layout_get_line_count(makeLayout(text, TextSetting::plain(font, maxWidth)).get());
}

double PangoTextMeasure::lineHeight(const Font& font) {
    auto layout = makeLayout("Hg", TextSetting::plain(font));
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return std::ceil(double(logical.height) / PANGO_SCALE - 1e-6);
}

std::string PangoTextMeasure::fontsStamp() {
    std::string stamp = "pango " PANGO_VERSION_STRING;
    for (const char* path : kFontFiles) {
        std::error_code error;
        const auto size = std::filesystem::is_directory(path, error) ? 0 : std::filesystem::file_size(path, error);
        const auto time = error ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, error);
        stamp += std::string("; ") + path;
        if (error) {
            stamp += " missing";
            continue;
        }
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
        stamp += " " + std::to_string(size) + " " + std::to_string(since);
    }
    return stamp;
}

}  // namespace ui
