/*
 * Serves as the engine's document container: it supplies fonts and text widths, draws text,
 * markers, backgrounds and borders onto cairo, reads pictures and imported stylesheets from device
 * files, and describes the viewport. A font handle is a 1-based index into faces_; text_width
 * caches widths by handle and text, and draw_text lays text out in the same way, so measuring and
 * drawing agree. Drawing methods do nothing while cr_ is null, and each one applies the clips_
 * stack that set_clip and del_clip keep. Pictures and stylesheets share per-page counters that
 * stop further file reads once a budget is spent.
 */
#include "platform/ui/HtmlContainer.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <litehtml/el_td.h>
#include <litehtml/url.h>

#include "platform/foundation/Files.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/GraphicsImpl.h"
#include "platform/ui/Image.h"

namespace ui {

namespace {

// Unhinted metrics at 72 dots an inch, as the toolkit's text: one CSS pixel is one point.
void configure(PangoContext* context) {
    pango_cairo_context_set_resolution(context, 72);
    cairo_font_options_t* options = cairo_font_options_create();
    // With metric hinting off, glyph advances are not rounded to whole device pixels, so a width
    // measured here matches the width drawn at any position.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    // The context keeps its own copy of the options, so this one can be freed straight away.
    cairo_font_options_destroy(options);
}

// The context text is measured in (the drawing context lays it out the same way).
PangoContext* measuringContext() {
    // Built once, on the first call, and never freed. The map can be released because the context
    // holds its own reference to it.
    static PangoContext* context = [] {
        auto* map = pango_cairo_font_map_new();
        auto* made = pango_font_map_create_context(map);
        g_object_unref(map);
        configure(made);
        return made;
    }();
    return context;
}

std::string lowered(std::string s) {
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The installed families for a CSS family list: monospace, serif or sans-serif
// faces (DejaVu for Latin, WenQuanYi Micro Hei for Chinese).
const char* familiesFor(const char* cssFamilies) {
    // A null family list reads as empty and falls through to the sans faces.
    const auto names = lowered(cssFamilies ? cssFamilies : "");
    const auto has = [&](const char* part) { return names.find(part) != std::string::npos; };
    // For example, "Courier New, monospace" contains "courier" and gets the mono faces.
    // "sans-serif" contains both "serif" and "sans", so it gets the sans faces. "Times New Roman"
    // gets the serif faces.
    if (has("mono") || has("courier") || has("consol") || has("menlo"))
        return "DejaVu Sans Mono,WenQuanYi Micro Hei Mono";
    if ((has("serif") && !has("sans")) || has("times") || has("georgia") || has("song"))
        return "DejaVu Serif,WenQuanYi Micro Hei";
    return "DejaVu Sans,WenQuanYi Micro Hei";
}

void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A rectangle with the corners' radii (each corner's larger radius).
void roundedRect(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r) {
    const double x = p.x, y = p.y, w = p.width, h = p.height;
    // No radius is larger than half the shorter side. A 40×20 box asking for a 15 radius gets 10,
    // so opposite arcs never cross.
    const double limit = std::min(w, h) / 2;
    const double tl = std::min<double>(std::max(r.top_left_x, r.top_left_y), limit);
    const double tr = std::min<double>(std::max(r.top_right_x, r.top_right_y), limit);
    const double br = std::min<double>(std::max(r.bottom_right_x, r.bottom_right_y), limit);
    const double bl = std::min<double>(std::max(r.bottom_left_x, r.bottom_left_y), limit);
    // A new sub-path keeps this outline from joining whatever is already on the path. draw_borders
    // puts two outlines on one path and fills them even-odd.
    cairo_new_sub_path(cr);
    cairo_move_to(cr, x + tl, y);
    cairo_line_to(cr, x + w - tr, y);
    // A corner whose radius is 0 gets no arc, and the two straight lines meet at the corner.
    if (tr > 0) cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_line_to(cr, x + w, y + h - br);
    if (br > 0) cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_line_to(cr, x + bl, y + h);
    if (bl > 0) cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_line_to(cr, x, y + tl);
    if (tl > 0) cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// An imported address without the quotes of a CSS string: the engine hands
// `@import "b.css"` over as it is written.
std::string_view unquoted(std::string_view address) {
    while (!address.empty() && (address.front() == ' ' || address.front() == '\t')) address.remove_prefix(1);
    while (!address.empty() && (address.back() == ' ' || address.back() == '\t')) address.remove_suffix(1);
    // Quotes are only removed when they match. "b.css" in double quotes becomes b.css, while
    // 'b.css" keeps both marks.
    if (address.size() >= 2 && (address.front() == '"' || address.front() == '\'') && address.back() == address.front())
        address = address.substr(1, address.size() - 2);
    return address;
}

bool shows(const litehtml::border& b) {
    // A side counts only when it has width, a style that draws and a colour that is not fully
    // transparent.
    return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
           b.color.alpha > 0;
}

bool sameBorder(const litehtml::border& a, const litehtml::border& b) {
    return a.width == b.width && a.style == b.style && a.color.red == b.color.red && a.color.green == b.color.green &&
           a.color.blue == b.color.blue && a.color.alpha == b.color.alpha;
}

// The root element, always a block: the engine can neither wrap a root that a
// page makes part of a table (it has no parent to put the table in) nor lay
// out one it hides.
class RootElement : public litehtml::html_tag {
public:
    using litehtml::html_tag::html_tag;
    void parse_styles(bool is_reparse) override {
        litehtml::html_tag::parse_styles(is_reparse);
        // Set after the base parse, so block replaces whatever display the page's styles gave the
        // root.
        m_display = litehtml::display_block;
    }
};

// A table cell whose spans stay within the limits browsers keep (1 to 1,000
// columns, 1 to 65,534 rows): the engine gives every row of a table as many
// cells as its widest span, so a span of millions would take gigabytes.
class TableCell : public litehtml::el_td {
public:
    using litehtml::el_td::el_td;
    void set_attr(const char* name, const char* value) override {
        const std::string_view attribute = name ? name : "";
        // A limit of 0 marks any other attribute, which passes through unchanged.
        const long largest = attribute == "colspan" ? 1000 : attribute == "rowspan" ? 65534 : 0;
        if (largest == 0 || !value) return litehtml::el_td::set_attr(name, value);
        // Text that does not start with a number parses as 0 and becomes 1. A colspan of "5000"
        // becomes "1000" and "-3" becomes "1". An overflowing number is clamped to the largest
        // value as well.
        const auto span = std::to_string(std::clamp(std::strtol(value, nullptr, 10), 1L, largest));
        litehtml::el_td::set_attr(name, span.c_str());
    }
};

}  // namespace

HtmlContainer::HtmlContainer(Metrics metrics, std::string address, int viewportWidth, int viewportHeight)
    : metrics_(metrics), address_(std::move(address)), viewportWidth_(viewportWidth), viewportHeight_(viewportHeight) {}

HtmlContainer::~HtmlContainer() {
    // Only descriptions still held are freed. delete_font nulls the ones it frees, so none is
    // freed twice.
    for (auto& f : faces_)
        if (f.description) pango_font_description_free(f.description);
}

const HtmlContainer::Face* HtmlContainer::face(litehtml::uint_ptr font) const {
    // 0 and any handle past the end are no font. Handle n is faces_[n-1].
    if (font == 0 || font > faces_.size()) return nullptr;
    return &faces_[font - 1];
}

litehtml::uint_ptr HtmlContainer::create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                              unsigned int decoration, litehtml::font_metrics* fm) {
    // Sizes are clamped to 1 to 1000 before anything is derived from them.
    size = std::clamp(size, 1, 1000);
    Face made;
    made.size = size;
    made.decoration = decoration;
    // Estimates used for Metrics::Estimated. Size 20 gives ascent 16, descent 5 and x-height 10.
    int ascent = size - size / 5, descent = size / 5 + 1, xHeight = size / 2;
    if (metrics_ == Metrics::Pango) {
        made.description = pango_font_description_from_string(familiesFor(faceName));
        pango_font_description_set_absolute_size(made.description, size * PANGO_SCALE);
        // The weight is clamped to 100 to 1000 and passed as it is, since Pango weights use the
        // same numeric scale as CSS.
        pango_font_description_set_weight(made.description, PangoWeight(std::clamp(weight, 100, 1000)));
        pango_font_description_set_style(made.description,
                                         italic == litehtml::fontStyleItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        // Measured in the shared measuring context, which is configured like the drawing layouts.
        auto* m = pango_context_get_metrics(measuringContext(), made.description, nullptr);
        ascent = int(std::lround(double(pango_font_metrics_get_ascent(m)) / PANGO_SCALE));
        descent = int(std::lround(double(pango_font_metrics_get_descent(m)) / PANGO_SCALE));
        pango_font_metrics_unref(m);
        auto* layout = pango_layout_new(measuringContext());
        pango_layout_set_font_description(layout, made.description);
        // The x-height is taken as the ink height of a single "x".
        pango_layout_set_text(layout, "x", 1);
        PangoRectangle ink;
        pango_layout_get_extents(layout, &ink, nullptr);
        xHeight = int(std::lround(double(ink.height) / PANGO_SCALE));
        g_object_unref(layout);
    }
    // draw_text places the baseline from this descent, so it must match the metrics reported to
    // the engine.
    made.descent = descent;
    if (fm) {
        fm->ascent = ascent;
        fm->descent = descent;
        fm->height = ascent + descent;
        fm->x_height = xHeight;
        // Set whenever underline, line-through or overline is asked for.
        fm->draw_spaces = (decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                                         litehtml::font_decoration_overline)) != 0;
    }
    faces_.push_back(made);
    // The new handle is the face's index plus one, so it is never 0. Slots are never removed, so
    // handles stay valid.
    return faces_.size();
}

void HtmlContainer::delete_font(litehtml::uint_ptr font) {
    // An unknown handle is ignored. The slot stays, with a null description, so text_width falls
    // back to estimates for it.
    if (font == 0 || font > faces_.size()) return;
    auto& f = faces_[font - 1];
    if (f.description) pango_font_description_free(f.description);
    f.description = nullptr;
}

int HtmlContainer::text_width(const char* text, litehtml::uint_ptr font) {
    const Face* f = face(font);
    if (!f || !text || !*text) return 0;
    // Estimate for size 16: "Aé" counts 8 for 'A' and 16 for the lead byte of 'é'. Its
    // continuation byte is skipped, giving 24.
    if (metrics_ == Metrics::Estimated || !f->description) {
        int width = 0;  // half the size for each Latin character, the size for others
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
            if ((*c & 0xC0) != 0x80) width += *c < 0x80 ? f->size / 2 : f->size;
        return width;
    }
    // The key is the handle, a newline and the text, so the same text in two fonts is cached
    // separately.
    std::string key = std::to_string(font);
    key += '\n';
    key += text;
    if (auto it = widths_.find(key); it != widths_.end()) return it->second;
    auto* layout = pango_layout_new(measuringContext());
    pango_layout_set_font_description(layout, f->description);
    pango_layout_set_text(layout, text, -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    // Rounded up, so the width given to the engine is never less than the drawn extent.
    const int width = int(std::ceil(double(logical.width) / PANGO_SCALE));
    widths_.emplace(std::move(key), width);
    return width;
}

// All the stacked rectangles go on one path, so the clip is the area covered by any of them.
// Callers save the cairo state first, because the clip lasts until it is restored.
void HtmlContainer::applyClips() const {
    for (const auto& clip : clips_) cairo_rectangle(cr_, clip.x, clip.y, clip.width, clip.height);
    if (!clips_.empty()) cairo_clip(cr_);
}

void HtmlContainer::draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos) {
    const Face* f = face(font);
    if (!cr_ || !f || !f->description || !text || !*text || color.alpha == 0) return;
    cairo_save(cr_);
    applyClips();
    auto* layout = pango_cairo_create_layout(cr_);
    // Configured like the measuring context. pango_layout_context_changed makes the layout take up
    // the changed options before it is measured.
    configure(pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_layout_set_font_description(layout, f->description);
    pango_layout_set_text(layout, text, -1);
    auto* attributes = pango_attr_list_new();
    if (f->decoration & litehtml::font_decoration_underline)
        pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (f->decoration & litehtml::font_decoration_linethrough)
        pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
    pango_layout_set_attributes(layout, attributes);
    // The layout holds its own reference to the list.
    pango_attr_list_unref(attributes);
    // The text's baseline lies its font's descent above the bottom of its box.
    const double baseline = pos.bottom() - f->descent;
    setColor(cr_, color);
    // The layout is drawn from its top, so it is raised by its own baseline offset. With a bottom
    // of 100 and a descent of 5, the baseline is 95; a layout baseline of 16 puts the top at 79.
    cairo_move_to(cr_, pos.x, baseline - double(pango_layout_get_baseline(layout)) / PANGO_SCALE);
    pango_cairo_show_layout(cr_, layout);
    g_object_unref(layout);
    cairo_restore(cr_);
}

void HtmlContainer::draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) {
    if (!cr_) return;
    const auto& p = marker.pos;
    cairo_save(cr_);
    applyClips();
    // A marker image that cannot be shown falls back to the drawn shape below.
    if (!marker.image.empty() && drawPicture(resolve(marker.image.c_str(), marker.baseurl), p)) {
        cairo_restore(cr_);
        return;
    }
    setColor(cr_, marker.color);
    switch (marker.marker_type) {
        case litehtml::list_style_type_disc:
            cairo_arc(cr_, p.x + p.width / 2.0, p.y + p.height / 2.0, p.width / 2.0, 0, 2 * M_PI);
            cairo_fill(cr_);
            break;
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr_, 1);
            // The radius shrinks by half the 1-unit line width, so the stroke stays inside the
            // marker box. It is never less than 0.5.
            cairo_arc(cr_, p.x + p.width / 2.0, p.y + p.height / 2.0, std::max(0.5, p.width / 2.0 - 0.5), 0, 2 * M_PI);
            cairo_stroke(cr_);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr_, p.x, p.y, p.width, p.height);
            cairo_fill(cr_);
            break;
        default: break;  // numbered markers are drawn as text
    }
    cairo_restore(cr_);
}

std::string HtmlContainer::resolve(const char* src, const char* base) const {
    // An empty source gives an empty address, which picture() answers with an empty picture.
    if (!src || !*src) return {};
    const std::string from = base && *base ? std::string(base) : address_;
    // Resolved against the given base, or against the page's address when no base is given.
    return litehtml::resolve(litehtml::url(from), litehtml::url(std::string(src))).string();
}

HtmlContainer::Picture& HtmlContainer::picture(const std::string& address) {
    static Picture none;  // what an element without an address shows: nothing, and nothing to note
    // The shared empty picture is never stored in pictures_.
    if (address.empty()) return none;
    if (auto it = pictures_.find(address); it != pictures_.end()) return it->second;
    // The entry is made before any read, so an address that fails is remembered with no image and
    // is never read again.
    Picture& made = pictures_[address];
    // Only files of the device: nothing is fetched from the network. Once the
    // page's budget of pixels, picture files or their bytes is spent, no
    // further file is read.
    const auto path = filePathOfUrl(address);
    // Addresses that are not device files get no image and are noted as not shown.
    if (!path.empty()) {
        if (picturePixels_ >= kPagePixels || pictureFileBytes_ >= kPagePictureFileBytes ||
            pictureFiles_ >= kPagePictureFiles) {
            ++imagesPastBudget_;
        } else {
            made.image = readPicture(path);
        }
    }
    if (!made.image) imagesNotShown_.insert(address);
    return made;
}

std::shared_ptr<Image> HtmlContainer::readPicture(const std::string& path) {
    // The head first: the picture's decoder reads its size from there, and one that
    // claims more pixels than a picture may have, or than the page has left, is
    // refused before the rest is read. Every byte read counts against the page.
    ++pictureFiles_;
    // Cannot wrap, because picture() calls this only while pictureFileBytes_ is below the page
    // budget.
    const std::uintmax_t left = kPagePictureFileBytes - pictureFileBytes_;
    const std::uintmax_t most = std::min<std::uintmax_t>(left, kLargestImageFileBytes);
    std::string why;
    std::uintmax_t whole = 0;
    // whole receives the file's full size, which tells whether the head covered all of it.
    auto head = foundation::files::readRegularFileHead(path, std::min<std::uintmax_t>(kPictureHeadBytes, most), why, &whole);
    if (!head) return nullptr;
    // Counted as soon as it is read, even if the picture is refused later.
    pictureFileBytes_ += head->size();
    const auto withinPage = [&](Size pixels) {
        // Any refusal here also counts the picture as past the budget.
        if (picturePixels_ + pixels.width * pixels.height <= kPagePixels) return true;
        ++imagesPastBudget_;
        return false;
    };
    foundation::Data bytes(head->begin(), head->end());
    // When the head does not give a size, the check waits for the decoded image below.
    if (const auto claimed = headerPixelSize(bytes)) {
        if (!pixelSizeRefusal(claimed->width, claimed->height).empty() || !withinPage(*claimed)) return nullptr;
    }
    // The file is read again from its start, limited to what the page has left and the per-file
    // cap.
    if (bytes.size() < whole) {  // the rest, read whole (a header that lies further on is read there)
        if (whole > kLargestImageFileBytes) return nullptr;
        if (whole > left) {
            ++imagesPastBudget_;
            return nullptr;
        }
        auto rest = foundation::files::readRegularFile(path, most, why);
        // A failed read still counts up to the file's size against the page.
        pictureFileBytes_ += rest ? rest->size() : std::min(whole, most);
        if (!rest) return nullptr;
        bytes.assign(rest->begin(), rest->end());
    }
    auto image = Image::fromData(bytes, 1);
    if (!image || !withinPage(image->size())) return nullptr;
    // Pixels are charged only for a picture that is accepted.
    picturePixels_ += image->size().width * image->size().height;
    return image;
}

bool HtmlContainer::drawPicture(const std::string& address, const litehtml::position& box) {
    auto& shown = picture(address);
    // Returning false lets callers fall back, as draw_list_marker does.
    if (!shown.image) return false;
    const auto surface = decodeImageSurface(*shown.image);  // once, however often it is drawn
    if (!surface) return false;
    drawImageSurface(cr_, surface.get(), {double(box.x), double(box.y), double(box.width), double(box.height)});
    return true;
}

void HtmlContainer::load_image(const char* src, const char* baseurl, bool) {
    // Estimated layouts read no pictures, so get_image_size reports 0×0 for every image there.
    if (metrics_ == Metrics::Pango) (void)picture(resolve(src, baseurl));
}

void HtmlContainer::get_image_size(const char* src, const char* baseurl, litehtml::size& sz) {
    sz.width = sz.height = 0;
    if (metrics_ != Metrics::Pango) return;
    if (const auto& shown = picture(resolve(src, baseurl)).image) {
        sz.width = int(std::lround(shown->size().width));
        sz.height = int(std::lround(shown->size().height));
    }
}

void HtmlContainer::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    if (!cr_) return;
    cairo_save(cr_);
    applyClips();
    // The background colour and image are confined to the rounded clip box.
    roundedRect(cr_, bg.clip_box, bg.border_radius);
    cairo_clip(cr_);
    if (bg.color.alpha > 0) {
        setColor(cr_, bg.color);
        cairo_paint(cr_);
    }
    if (!bg.image.empty()) {
        const auto address = resolve(bg.image.c_str(), bg.baseurl.c_str());
        if (const auto& shown = picture(address).image) {
            const int w = bg.image_size.width > 0 ? bg.image_size.width : int(std::lround(shown->size().width));
            const int h = bg.image_size.height > 0 ? bg.image_size.height : int(std::lround(shown->size().height));
            // Drawn once, at the engine's position, at its given size or the picture's own size.
            drawPicture(address, litehtml::position(bg.position_x, bg.position_y, w, h));
        }
    }
    cairo_restore(cr_);
}

void HtmlContainer::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders,
                                 const litehtml::position& box, bool) {
    if (!cr_) return;
    cairo_save(cr_);
    applyClips();
    const auto& b = borders;
    // One border all round is filled as a ring: the outer rounded box, then the box inset by the
    // width, filled even-odd. A 100×50 box with a 2-wide border and radius 10 gets an inner box of
    // 96×46 at +2,+2 with radius 8.
    if (shows(b.top) && sameBorder(b.top, b.left) && sameBorder(b.top, b.right) && sameBorder(b.top, b.bottom)) {
        // One border all round: stroked along the rounded box.
        const double w = b.top.width;
        litehtml::position inner(box.x, box.y, box.width, box.height);
        roundedRect(cr_, inner, b.radius);
        inner = litehtml::position(int(box.x + w), int(box.y + w), int(box.width - 2 * w), int(box.height - 2 * w));
        litehtml::border_radiuses r = b.radius;
        for (int* v : {&r.top_left_x, &r.top_left_y, &r.top_right_x, &r.top_right_y, &r.bottom_right_x,
                       &r.bottom_right_y, &r.bottom_left_x, &r.bottom_left_y})
            *v = std::max(0, *v - int(w));
        // When the border covers the whole box, no inner outline is added and the whole box is
        // filled.
        if (inner.width > 0 && inner.height > 0) roundedRect(cr_, inner, r);
        cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
        setColor(cr_, b.top.color);
        cairo_fill(cr_);
    } else {
        // Otherwise each visible side is filled as its own rectangle. The left and right sides run
        // the full height, overlapping the top and bottom at the corners.
        const auto side = [&](const litehtml::border& s, double x, double y, double w, double h) {
            if (!shows(s)) return;
            setColor(cr_, s.color);
            cairo_rectangle(cr_, x, y, w, h);
            cairo_fill(cr_);
        };
        side(b.top, box.x, box.y, box.width, b.top.width);
        side(b.bottom, box.x, box.bottom() - b.bottom.width, box.width, b.bottom.width);
        side(b.left, box.x, box.y, b.left.width, box.height);
        side(b.right, box.right() - b.right.width, box.y, b.right.width, box.height);
    }
    cairo_restore(cr_);
}

void HtmlContainer::set_base_url(const char* base_url) {
    // Resolved against the current address, so a relative base works.
    if (base_url && *base_url) address_ = resolve(base_url, nullptr);
}

void HtmlContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    // ASCII letters only. A word starts after a space, tab, newline or hyphen, so capitalize turns
    // "a-b c" into "A-B C". A digit ends the word start, so "3d" stays as it is.
    bool wordStart = true;
    for (auto& c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart)) {
            if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        } else if (tt == litehtml::text_transform_lowercase) {
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        }
        wordStart = !letter && (c == ' ' || c == '\t' || c == '\n' || c == '-');
        if (letter) wordStart = false;
    }
}

void HtmlContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    // Cleared first, so every refusal below leaves the engine an empty sheet.
    text.clear();
    const auto address = resolve(std::string(unquoted(url)).c_str(), baseurl.c_str());
    const auto path = filePathOfUrl(address);
    if (path.empty()) return;  // only stylesheets on the device
    // The engine imports recursively. A stylesheet file is read once for the page
    // however its address is spelled (through a folder and back, ".", a query):
    // it is known by the file opened, so a cycle of imports ends at its first
    // repeat. The depth is that of the stylesheet that imports it (its address
    // is the base it imports against) plus one. Every file opened counts
    // against the page's files, read or not.
    if (stylesheetDepth_.count(address)) {
        ++stylesheetsLeftOut_.again;
        return;
    }
    const auto importer = stylesheetDepth_.find(baseurl);
    // A sheet imported by the page gets depth 1, because the page's address has no entry. A sheet
    // that sheet imports gets depth 2.
    const int depth = importer == stylesheetDepth_.end() ? 1 : importer->second + 1;
    if (depth > kDeepestImport) {
        ++stylesheetsLeftOut_.tooDeep;
        return;
    }
    if (stylesheetFilesOpened_ >= kStylesheetFilesPerPage) {
        ++stylesheetsLeftOut_.tooMany;
        return;
    }
    ++stylesheetFilesOpened_;
    std::string why;
    const auto opened = foundation::files::openRegularFile(path, true, why);
    if (!opened) return;
    // Device and inode identify the file, however its address is spelled.
    const std::pair file{opened->identity.device, opened->identity.inode};
    if (stylesheetFiles_.count(file)) {
        ++stylesheetsLeftOut_.again;
        return;
    }
    // A sheet larger than what the page has left is refused from its size,
    // before it is read; what is read counts against the page.
    const std::size_t left = kStylesheetBytesPerPage - stylesheetBytes_;
    // Refusing here, before the read, means that bytes which would be refused are never read.
    if (opened->identity.size > left && opened->identity.size <= kLargestStylesheetBytes) {
        ++stylesheetsLeftOut_.pastBudget;
        return;
    }
    // Reads are limited to what the page has left, so stylesheetBytes_ stays within the page
    // budget.
    auto bytes = foundation::files::readOpenedFile(*opened, path, std::min(left, kLargestStylesheetBytes), why);
    if (!bytes) return;
    stylesheetBytes_ += bytes->size();
    stylesheetFiles_.insert(file);
    // Recorded by address, so the sheet's own imports find their depth through their base.
    stylesheetDepth_.emplace(address, depth);
    text.assign(bytes->begin(), bytes->end());
    // The engine resolves this sheet's imports and links against its own address.
    baseurl = address;
}

void HtmlContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) {
    // Only the box is kept, and corner radii are ignored. The stack grows and shrinks in step with
    // del_clip.
    clips_.push_back(pos);
}

void HtmlContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

std::shared_ptr<litehtml::element> HtmlContainer::create_element(const char* tag, const litehtml::string_map&,
                                                                const std::shared_ptr<litehtml::document>& document) {
    const std::string_view name = tag ? tag : "";
    if (name == "html") return std::make_shared<RootElement>(document);
    if (name == "td" || name == "th") return std::make_shared<TableCell>(document);
    // nullptr leaves the engine to make its own element for every other tag.
    return nullptr;
}

void HtmlContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewportWidth_, viewportHeight_);
}

void HtmlContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = viewportWidth_;
    media.height = media.device_height = viewportHeight_;
    // Fixed values: the page sees an 8-bit colour screen at 96 dpi, sized to the viewport.
    media.color = 8;
    media.color_index = 256;
    media.monochrome = 0;
    media.resolution = 96;
}

void HtmlContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    // Every page is told the language is zh and the culture is CN.
    language = "zh";
    culture = "CN";
}

}  // namespace ui
