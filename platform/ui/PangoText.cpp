#include "platform/ui/PangoText.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

#include "platform/ui/TextMeasure.h"

namespace ui {

namespace {
constexpr const char* kLatinFamilies = "DejaVu Sans,WenQuanYi Micro Hei";
constexpr const char* kCjkFamilies = "WenQuanYi Micro Hei,DejaVu Sans";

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

LayoutPtr makeLayout(const std::string& text, const Font& font, double maxWidth) {
    LayoutPtr layout(pango_layout_new(sharedContext()));
    auto* desc = pango_font_description_from_string(pangoFontDescription(font).c_str());
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
    if (maxWidth > 0) {
        pango_layout_set_width(layout.get(), int(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    return layout;
}
}  // namespace

std::string pangoFontDescription(const Font& font) {
    auto mapped = mapName(font);
    auto px = std::to_string(std::max(1.0, font.size));
    px.erase(px.find_last_not_of('0') + 1);
    if (px.back() == '.') px.pop_back();
    return std::string(mapped.families) + (mapped.bold ? " Bold " : " ") + px + "px";
}

Size PangoTextMeasure::measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    if (text.empty()) return {0, 0};
    auto layout = makeLayout(text, font, maxWidth);
    int lines = pango_layout_get_line_count(layout.get());
    int shown = maxLines > 0 ? std::min(lines, maxLines) : lines;
    double width = 0, height = 0;
    for (int i = 0; i < shown; ++i) {
        PangoRectangle logical;
        pango_layout_line_get_extents(pango_layout_get_line_readonly(layout.get(), i), nullptr, &logical);
        width = std::max(width, double(logical.width) / PANGO_SCALE);
    }
    if (shown == lines) {
        PangoRectangle logical;
        pango_layout_get_extents(layout.get(), nullptr, &logical);
        height = double(logical.height) / PANGO_SCALE;
    } else {
        height = shown * lineHeight(font);
    }
    if (maxWidth > 0) width = std::min(width, maxWidth);
    return {std::ceil(width), std::ceil(height)};
}

int PangoTextMeasure::lineCount(const std::string& text, const Font& font, double maxWidth) {
    if (text.empty()) return 0;
    return pango_layout_get_line_count(makeLayout(text, font, maxWidth).get());
}

double PangoTextMeasure::lineHeight(const Font& font) {
    auto layout = makeLayout("Hg", font, 0);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    return std::ceil(double(logical.height) / PANGO_SCALE);
}

void installPangoTextMeasure() {
    TextMeasure::setMeasurer([](const std::string& text, const Font& font, double maxWidth, int maxLines) {
        return PangoTextMeasure::measure(text, font, maxWidth, maxLines);
    });
}

}  // namespace ui
