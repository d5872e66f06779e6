/*
 * Renders views, layers and images with cairo and pango, and decodes and encodes PNG and JPEG
 * bytes. drawView walks a view tree depth-first: shadow, mask clip, background, bar background,
 * layer contents, the view's own draw with a current GraphicsContext set, built-in content,
 * standalone sublayers, subviews in bounds coordinates, overlays and border, all under an alpha
 * group when the view is translucent. GraphicsContext methods draw into the cairo context held by
 * its Impl; the current context is one static pointer that CurrentContext scopes set and restore,
 * so nested drawing sees the innermost. Decoded image surfaces are cached once per image, and
 * screen pictures layer the windows, the keyboard and the status bar.
 */
#include "platform/ui/Graphics.h"

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <ctime>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/net/Reachability.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/PngReader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/GraphicsImpl.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/View.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// A function-local static: one current context for the process, null outside drawing.
GraphicsContext*& current() {
    static GraphicsContext* context = nullptr;
    return context;
}

// Sets the current context for the life of the object.
struct CurrentContext {
    // The context that was current before, restored on destruction so nested scopes unwind to the
    // outer one.
    GraphicsContext* previous;
    explicit CurrentContext(GraphicsContext* c) : previous(current()) { current() = c; }
    ~CurrentContext() { current() = previous; }
};

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedPath(cairo_t* cr, const Rect& r, double radius) {
    // The radius is clamped to half the shorter side: 100 x 20 with radius 15 becomes 10, so the
    // corner arcs never overlap.
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // A new sub-path keeps the first arc from being joined by a line from the current point.
    cairo_new_sub_path(cr);
    // The corners run clockwise from the top right, in cairo's y-down space.
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

cairo_status_t writePng(void* closure, const unsigned char* in, unsigned int length) {
    auto* out = static_cast<foundation::Data*>(closure);
    // cairo's stream callback: each chunk is appended, and it always reports success.
    out->insert(out->end(), in, in + length);
    return CAIRO_STATUS_SUCCESS;
}

// False (and a log line) when a header claims a picture too large to decode, or none at all.
bool decodableSize(const char* format, double width, double height) {
    // pixelSizeRefusal gives an empty string for an acceptable size, else the reason text that is
    // logged.
    const auto refused = pixelSizeRefusal(width, height);
    if (refused.empty()) return true;
    PLATFORM_LOG(foundation::LogLevel::Warning, std::string(format) + " not decoded: the picture " + refused);
    return false;
}

// Only the length and the first two signature bytes are checked here; the decoders reject anything
// else.
bool isPng(const foundation::Data& data) { return data.size() >= 8 && data[0] == 0x89 && data[1] == 'P'; }
bool isJpeg(const foundation::Data& data) { return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8; }

// A surface decoded from PNG bytes; nullptr when they are no readable PNG or
// their header claims a size that pixelSizeRefusal refuses (nothing allocated).
cairo_surface_t* decodePngSurface(const foundation::Data& data) {
    if (!isPng(data)) return nullptr;
    PngReader reader(data);
    // The header is read before decoding, so an oversized picture is refused before any pixel
    // memory exists.
    const auto claimed = reader.size();  // the IHDR that the decoder sizes its surface by
    if (!claimed || !decodableSize("PNG", claimed->width, claimed->height)) return nullptr;
    return reader.decodeSurface();
}

// libjpeg reports errors by jumping back here instead of ending the process.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
// Jumps back to the setjmp in readJpeg or encodeJpeg; mgr is the first member, so libjpeg's err
// pointer is also the JpegError.
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Silences libjpeg's warnings and messages.
void jpegQuiet(j_common_ptr) {}

// A progressive JPEG is decoded in one pass over the whole picture for each of
// its scans, and a scan may be ten bytes. Encoders write about ten (libjpeg's
// own progression ten for colour, six for grey), so a hundred leaves room for
// any of them while a picture at the size bound stays a fraction of a second of
// decoding; past it the picture is refused.
constexpr int kMostJpegScans = 100;

// libjpeg's progress monitor, called between the rows and scans it reads: it ends the
// decoding (as an error does) at the first scan past kMostJpegScans.
struct JpegScans {
    jpeg_progress_mgr mgr;  // first: libjpeg hands the monitor this
    // volatile because it is set during decoding and read in the setjmp handler after the long
    // jump.
    volatile bool tooMany = false;
};
void countJpegScans(j_common_ptr info) {
    auto* decoder = reinterpret_cast<j_decompress_ptr>(info);
    // input_scan_number counts the scans read so far; the 101st ends the decoding.
    if (decoder->input_scan_number <= kMostJpegScans) return;
    reinterpret_cast<JpegScans*>(decoder->progress)->tooMany = true;
    // Takes the same path as an error, so the setjmp block cleans up and logs the reason.
    jpegFail(info);
}

// A CMYK pixel as photo tools show it, ink taken away from white: R = 255 (1 - C) (1 - K).
// Adobe's files (those with its marker, YCCK ones among them) hold each ink inverted.
std::uint32_t rgbOfCmyk(const JSAMPLE* cmyk, bool inverted) {
    std::uint32_t left[4];  // of each ink, how much light it leaves: 255 - ink
    // For plain files the light left is 255 minus the ink; Adobe's files store the inverted byte,
    // which already is the light left.
    for (int i = 0; i < 4; ++i) left[i] = inverted ? cmyk[i] : 255u - cmyk[i];
    const auto times = [](std::uint32_t a, std::uint32_t b) {
        // t = a * b + 128, then (t + t / 256) / 256 is a rounded division by 255: a = b = 255
        // gives t = 65153, 65153 + 254 = 65407, and 65407 >> 8 = 255.
        const std::uint32_t t = a * b + 0x80;
        return (t + (t >> 8)) >> 8;  // a * b / 255, rounded
    };
    // Opaque, and each channel is its ink's light times black's light: C = 0, K = 0 in a plain
    // file gives 255 for red, so white.
    return 0xFF000000u | (times(left[0], left[3]) << 16) | (times(left[1], left[3]) << 8) | times(left[2], left[3]);
}

// JPEG bytes through libjpeg. `header` (when given) receives the size that
// jpeg_read_header reads, and nothing more is done; else the pixels are decoded
// into a surface: nullptr when the bytes are no readable JPEG, their frame header
// claims a size that pixelSizeRefusal refuses (nothing allocated), the picture
// has more than kMostJpegScans scans, or its colour space is none that libjpeg
// turns into RGB or CMYK (a log line for these three). CMYK and YCCK pictures
// are read as CMYK and shown as rgbOfCmyk makes them.
cairo_surface_t* readJpeg(const foundation::Data& data, std::optional<Size>* header) {
    // A quick signature check before libjpeg is involved.
    if (!isJpeg(data)) return nullptr;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.output_message = jpegQuiet;
    JpegScans scans{};
    scans.mgr.progress_monitor = countJpegScans;
    // volatile because it is assigned after setjmp and read in the handler after the long jump.
    cairo_surface_t* volatile surface = nullptr;
    // setjmp returns 0 the first time and nonzero after jpegFail, so every libjpeg error from here
    // on lands in this block.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        // Only the scan limit is logged here; other read errors pass silently, since
        // output_message is muted.
        if (scans.tooMany)
            PLATFORM_LOG(foundation::LogLevel::Warning, "JPEG not decoded: the picture has more than " +
                                                            std::to_string(kMostJpegScans) + " scans");
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    // TRUE requires an image, so a stream of tables only errors and jumps.
    jpeg_read_header(&info, TRUE);
    // Header-only mode for headerPixelSize: the decoder is released without decoding.
    if (header) {
        *header = Size{double(info.image_width), double(info.image_height)};
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Checked before jpeg_start_decompress, so a refused size allocates no buffers.
    if (!decodableSize("JPEG", info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    switch (info.jpeg_color_space) {
        // libjpeg converts grey, RGB and YCbCr to RGB, so one three-component path handles them
        // all.
        case JCS_GRAYSCALE: case JCS_RGB: case JCS_YCbCr: info.out_color_space = JCS_RGB; break;
        // libjpeg converts YCCK to CMYK; rgbOfCmyk then makes RGB of both.
        case JCS_CMYK: case JCS_YCCK: info.out_color_space = JCS_CMYK; break;
        default:
            PLATFORM_LOG(foundation::LogLevel::Warning,
                         "JPEG not decoded: its colour space (" + std::to_string(info.num_components) +
                             " components) is neither grey, RGB, YCbCr, CMYK nor YCCK");
            jpeg_destroy_decompress(&info);
            return nullptr;
    }
    // The scan monitor is attached only for the decoding, not for the header read.
    info.progress = &scans.mgr;
    jpeg_start_decompress(&info);
    // RGB24 uses 32 bits a pixel with the top byte unused; the pixels are still written opaque.
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {  // a side longer than cairo takes
        PLATFORM_LOG(foundation::LogLevel::Warning, "JPEG not decoded: no surface of " +
                                                        std::to_string(info.output_width) + " x " +
                                                        std::to_string(info.output_height) + " pixels");
        cairo_surface_destroy(surface);
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // Flushed before its pixel memory is written directly; mark_dirty follows afterwards.
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned components = unsigned(info.output_components);  // 3 (RGB) or 4 (CMYK)
    // The Adobe marker decides whether the CMYK inks are stored inverted.
    const bool inverted = info.saw_Adobe_marker;
    // The row buffer is libjpeg's own, freed with the decoder however decoding ends.
    JSAMPARRAY rows = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                info.output_width * components, 1);
    const unsigned char* row = rows[0];
    while (info.output_scanline < info.output_height) {
        // Taken before reading, because jpeg_read_scanlines advances output_scanline.
        unsigned y = info.output_scanline;
        jpeg_read_scanlines(&info, rows, 1);
        // Rows are addressed through the stride, which may exceed width x 4.
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (unsigned x = 0; x < info.output_width; ++x)
            out[x] = components == 4 ? rgbOfCmyk(row + x * 4, inverted)
                                     : 0xFF000000u | (std::uint32_t(row[x * 3]) << 16) |
                                           (std::uint32_t(row[x * 3 + 1]) << 8) | row[x * 3 + 2];
    }
    // Finish, then destroy; on success the row buffer is released with the decoder.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Tells cairo that the pixel memory changed outside its drawing calls.
    cairo_surface_mark_dirty(surface);
    return surface;
}
cairo_surface_t* decodeJpegSurface(const foundation::Data& data) { return readJpeg(data, nullptr); }

// JPEG bytes of a surface (transparent parts over white); empty on failure.
foundation::Data encodeJpeg(cairo_surface_t* surface, int quality) {
    // Pending drawing is flushed before the pixels are read.
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.output_message = jpegQuiet;
    // volatile for the setjmp handler, which frees it after a long jump.
    unsigned char* volatile buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality is clamped to 1-100; TRUE forces baseline quantisation tables.
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(w) * 3);
    // The top byte of an RGB24 surface is not alpha, so such a surface is treated as opaque.
    bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    while (info.next_scanline < info.image_height) {
        auto* in = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            std::uint32_t a = alpha ? p >> 24 : 255;
            for (int c = 0; c < 3; ++c) {
                // c = 0 takes red from bits 16-23, c = 1 green from bits 8-15, c = 2 blue from
                // bits 0-7.
                std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;  // premultiplied
                // A premultiplied value over white is v + (255 - a): half-transparent red (a =
                // 128, r = 128) becomes r 255, g and b 127.
                row[std::size_t(x) * 3 + c] = static_cast<unsigned char>(v + (255 - a));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // From here a jump would free the encoder's buffer in the handler; before this, the handler
    // frees a null pointer.
    buffer = out;
    // The bytes are copied out before the buffer that jpeg_mem_dest allocated is freed with free.
    foundation::Data data(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return data;
}

foundation::Data encodePng(cairo_surface_t* surface) {
    foundation::Data out;
    cairo_surface_flush(surface);
    // A write error gives empty data, dropping any partial output.
    if (cairo_surface_write_to_png_stream(surface, writePng, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

cairo_surface_t* makeSurface(Size size, double scale) {
    // Pixel sides are rounded up, with at least 1 pixel: 10.2 points at scale 2 give 21 pixels.
    int w = std::max(1, int(std::ceil(size.width * scale)));
    int h = std::max(1, int(std::ceil(size.height * scale)));
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Any other alignment is drawn from the left.
PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

// How a run of text is set: its font and colour (runs of `attributes` over them), alignment,
// lines (0: any), how a text that does not fit ends, whether it sits in the middle of its
// rectangle or at the top, and how far it may shrink to fit (1: not at all).
struct TextStyle {
    Font font;
    Color color;
    TextAlignment alignment = TextAlignment::Left;
    int maxLines = 0;
    bool centerVertically = false;
    // Not owned: the string it points to must outlive the drawing of this style.
    const AttributedString* attributes = nullptr;
    double lineSpacing = 0;  // points between lines
    LineBreakMode lineBreak = LineBreakMode::TruncatingTail;
    double minimumScale = 1;
};

struct LayoutOwner {
    // Releases a pango layout through its GObject reference.
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutOwner>;

// The text laid out in the rectangle as the toolkit measures it (TextMeasure): wrapped at its
// width, with no more lines than the style allows and, when it truncates, than fit its height.
// A style that may shrink takes the largest font scale down to its minimum at which the text
// fits; text that does not fit even then is cut as its line breaks say.
LayoutPtr fittedLayout(const std::string& text, const Rect& rect, const TextStyle& style, TextSetting& setting) {
    // Starts with no height limit and the full font scale.
    setting = TextSetting{style.font, style.attributes, rect.width(), style.maxLines, 0, style.lineBreak,
                          style.lineSpacing, 1};
    // A height limit is needed only to truncate or shrink; a negative height becomes 0.
    if (truncates(style.lineBreak) || style.minimumScale < 1) setting.maxHeight = std::max(rect.height(), 0.0);
    bool cut = false;
    LayoutPtr layout(newPangoLayout(text, setting, &cut));
    // The text fits at full size, or the style may not shrink: the first layout is used, cut or
    // not.
    if (!cut || style.minimumScale >= 1) return layout;
    // The minimum scale is floored at 0.01.
    setting.fontScale = std::max(style.minimumScale, 0.01);
    layout.reset(newPangoLayout(text, setting, &cut));
    // The text is cut even at the minimum scale, so the minimum-scale layout stands, cut as its
    // line breaks say.
    if (cut) return layout;
    // The largest scale that fits, to within a hundredth, in a few layouts whatever the text's length.
    double fits = setting.fontScale, high = 1;
    while (high - fits > 0.01) {
        setting.fontScale = (fits + high) / 2;
        layout.reset(newPangoLayout(text, setting, &cut));
        (cut ? high : fits) = setting.fontScale;
    }
    setting.fontScale = fits;
    // The last layout of the loop may have been a cut one, so the layout is redone at the largest
    // scale that fits.
    layout.reset(newPangoLayout(text, setting));
    return layout;
}

// Text placed in the rectangle; answers where its lines went (logical extents).
Rect drawTextIn(cairo_t* cr, const std::string& text, const Rect& rect, const TextStyle& style) {
    // Nothing is drawn; the answer is a zero-size rectangle at the rectangle's origin.
    if (text.empty() || rect.width() <= 0) return {rect.x(), rect.y(), 0, 0};
    TextSetting setting;
    auto layout = fittedLayout(text, rect, style, setting);
    pango_layout_set_alignment(layout.get(), pangoAlignment(style.alignment));
    Rect shown = shownTextExtents(layout.get(), setting);
    double x = rect.x();
    // A negative pango width means no wrapping, where pango's alignment has no effect, so the
    // offset is added here: a 40-point line centred in 100 points moves 30.
    if (pango_layout_get_width(layout.get()) < 0 && shown.width() < rect.width()) {
        // An unwrapped line (cut off at the edge) is placed by the alignment here.
        if (style.alignment == TextAlignment::Center) x += (rect.width() - shown.width()) / 2;
        if (style.alignment == TextAlignment::Right) x += rect.width() - shown.width();
    }
    const double h = shown.height();
    // Vertical centring: text 21 high in a 44-point rectangle starts 11.5 lower.
    const double y = style.centerVertically ? rect.y() + (rect.height() - h) / 2 : rect.y();
    cairo_save(cr);
    // Clips to the rectangle, so overflowing text does not spill outside it.
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    PangoRectangle all;
    pango_layout_get_extents(layout.get(), nullptr, &all);
    // When pango's full layout (in pango units) is taller than the lines shown, a second clip to
    // the shown band hides any partial next line.
    if (double(all.height) / PANGO_SCALE > h + 0.01) {
        // Lines past those shown are left out.
        cairo_rectangle(cr, rect.x(), y, rect.width(), h);
        cairo_clip(cr);
    }
    setColor(cr, style.color);
    // shown.y is where the shown lines start in the layout, so moving up by it puts their top at
    // y.
    cairo_move_to(cr, x, y - shown.y());
    pango_cairo_show_layout(cr, layout.get());
    cairo_restore(cr);
    // In the rectangle's coordinates; the text field's caret uses its maxX.
    return {x + shown.x(), y, shown.width(), h};
}

void drawTextIn(cairo_t* cr, const std::string& text, const Rect& rect, const Font& font, const Color& color,
                TextAlignment alignment, int maxLines, bool centerVertically) {
    // The other TextStyle fields keep their defaults: tail truncation, no attributes, no
    // shrinking.
    drawTextIn(cr, text, rect, TextStyle{font, color, alignment, maxLines, centerVertically});
}

// Template images take the tint; a control's image darkens while highlighted and fades while disabled.
enum class ImageLook { Plain, Darkened, Faded };

void drawSurfaceIn(cairo_t* cr, cairo_surface_t* surface, const Rect& rect, std::optional<Color> tint, ImageLook look);

// False when the image holds nothing that can be drawn.
bool drawImageIn(cairo_t* cr, const Image& image, const Rect& rect, std::optional<Color> tint = std::nullopt,
                 ImageLook look = ImageLook::Plain) {
    // An empty rectangle counts as drawn.
    if (rect.width() <= 0 || rect.height() <= 0) return true;
    // The disabled look draws at 45% alpha.
    const double alpha = look == ImageLook::Faded ? 0.45 : 1;
    if (image.color()) {
        // A template image takes the tint in place of its own colour.
        auto c = tint && image.renderingMode() == Image::RenderingMode::AlwaysTemplate ? *tint : *image.color();
        setColor(cr, c.withAlpha(c.a * alpha));
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        // fill_preserve keeps the rectangle, so the second fill lays a black veil over the same
        // area: 30% when darkened, none otherwise.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, look == ImageLook::Darkened ? 0.3 : 0);
        cairo_fill(cr);
        return true;
    }
    // The decoded surface is cached; null when neither PNG nor JPEG decoding works.
    const auto surface = decodeImageSurface(image);
    if (!surface) return false;
    drawSurfaceIn(cr, surface.get(), rect,
                  tint && image.renderingMode() == Image::RenderingMode::AlwaysTemplate ? tint : std::nullopt, look);
    return true;
}

// Decoded pixels scaled into the rectangle; a tint draws them as a template (their alpha only).
void drawSurfaceIn(cairo_t* cr, cairo_surface_t* surface, const Rect& rect, std::optional<Color> tint,
                   ImageLook look) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    const double alpha = look == ImageLook::Faded ? 0.45 : 1;
    double pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    // The scale maps surface pixels onto the rectangle: a 100-pixel picture in 50 points scales by
    // 0.5, whatever the image's own scale.
    cairo_scale(cr, rect.width() / pw, rect.height() / ph);
    auto* pattern = cairo_pattern_create_for_surface(surface);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    if (tint) {
        setColor(cr, tint->withAlpha(tint->a * alpha));
        // As a mask, only the surface's alpha matters; the tint is painted wherever it is opaque.
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    if (look == ImageLook::Darkened) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        // Darkened through the same mask, so only opaque pixels darken and transparent ones stay
        // clear.
        cairo_mask(cr, pattern);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
}

// What the toolkit cannot draw: a light, dashed, crossed box with its name in the corner.
void drawOutline(cairo_t* cr, const Rect& b, const std::string& name) {
    if (b.width() <= 0 || b.height() <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
    // The clip keeps the cross and the name inside the box.
    cairo_clip(cr);
    cairo_set_source_rgba(cr, 0.94, 0.94, 0.96, 0.9);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgba(cr, 0.55, 0.55, 0.6, 0.4);
    cairo_move_to(cr, b.minX(), b.minY());
    cairo_line_to(cr, b.maxX(), b.maxY());
    cairo_move_to(cr, b.maxX(), b.minY());
    cairo_line_to(cr, b.minX(), b.maxY());
    cairo_stroke(cr);
    const double dash[] = {4, 3};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgba(cr, 0.4, 0.4, 0.45, 1);
    // The half-point offset puts a 1-point line on whole pixels at scale 1.
    cairo_rectangle(cr, b.x() + 0.5, b.y() + 0.5, b.width() - 1, b.height() - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
    // The name is inset 4 at the sides and 3 at top and bottom, on up to three lines.
    drawTextIn(cr, name, b.insetBy({3, 4, 3, 4}), Font::systemFont(11), Color::white(0.25), TextAlignment::Left, 3,
               false);
}

void addPath(cairo_t* cr, const BezierPath& path) {
    // Starts a new path, discarding any current path.
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case BezierPath::ElementType::MoveTo: cairo_move_to(cr, e.point.x, e.point.y); break;
        case BezierPath::ElementType::LineTo: cairo_line_to(cr, e.point.x, e.point.y); break;
        case BezierPath::ElementType::CurveTo:
            cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
            break;
        case BezierPath::ElementType::QuadCurveTo: {
            // The same curve as a cubic one: each control point two thirds of the way to the quadratic one.
            double x0 = e.point.x, y0 = e.point.y;
            if (cairo_has_current_point(cr)) cairo_get_current_point(cr, &x0, &y0);
            const Point c = e.control1, p = e.point;
            // From (0, 0) through control (3, 3) to (6, 0), the cubic controls are (2, 2) and (4,
            // 2).
            cairo_curve_to(cr, x0 + 2.0 / 3 * (c.x - x0), y0 + 2.0 / 3 * (c.y - y0), p.x + 2.0 / 3 * (c.x - p.x),
                           p.y + 2.0 / 3 * (c.y - p.y), p.x, p.y);
            break;
        }
        case BezierPath::ElementType::Close: cairo_close_path(cr); break;
        }
    }
}

void drawGradient(cairo_t* cr, const GradientLayer& layer, const Rect& b) {
    const auto stops = layer.stops();
    if (stops.empty() || b.isEmpty()) return;
    const auto start = layer.startPoint(), end = layer.endPoint();
    // Unit points are scaled to the bounds: the default (0.5, 0)-(0.5, 1) on 100 x 40 runs from
    // (50, 0) to (50, 40).
    cairo_pattern_t* pattern = cairo_pattern_create_linear(b.width() * start.x, b.height() * start.y,
                                                           b.width() * end.x, b.height() * end.y);
    for (const auto& [at, c] : stops) cairo_pattern_add_color_stop_rgba(pattern, at, c.r, c.g, c.b, c.a);
    // Filling the rounded path keeps the gradient inside the layer's corners.
    roundedPath(cr, b, layer.cornerRadius());
    cairo_set_source(cr, pattern);
    cairo_fill(cr);
    cairo_pattern_destroy(pattern);
}

// Standalone layers added to a view's layer: fill, contents, shape layers' paths, borders, their own sublayers.
void drawLayer(cairo_t* cr, const Layer& layer) {
    // A hidden or nearly transparent layer skips its sublayers too.
    if (layer.isHidden() || layer.opacity() <= 0.01) return;
    const auto frame = layer.frame();
    // Drawn in the layer's own coordinates, after translating by its frame origin.
    const Rect b{0, 0, frame.width(), frame.height()};
    cairo_save(cr);
    cairo_translate(cr, frame.x(), frame.y());
    const bool group = layer.opacity() < 1;
    // A group applies the opacity once to the composite, so overlapping parts do not show through
    // one another.
    if (group) cairo_push_group(cr);
    if (auto bg = layer.backgroundColor(); bg && bg->a > 0) {
        roundedPath(cr, b, layer.cornerRadius());
        setColor(cr, *bg);
        cairo_fill(cr);
    }
    if (layer.contents()) drawImageIn(cr, *layer.contents(), b);
    if (auto* gradient = dynamic_cast<const GradientLayer*>(&layer)) drawGradient(cr, *gradient, b);
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&layer); shape && !shape->path().isEmpty()) {
        if (auto fill = shape->fillColor(); fill && fill->a > 0) {
            addPath(cr, shape->path());
            setColor(cr, *fill);
            cairo_fill(cr);
        }
        if (auto stroke = shape->strokeColor(); stroke && stroke->a > 0 && shape->lineWidth() > 0) {
            addPath(cr, shape->path());
            const auto& dash = shape->lineDashPattern();
            if (!dash.empty()) cairo_set_dash(cr, dash.data(), int(dash.size()), shape->lineDashPhase());
            cairo_set_line_width(cr, shape->lineWidth());
            setColor(cr, *stroke);
            cairo_stroke(cr);
            // The dash is reset, so later strokes are solid.
            cairo_set_dash(cr, nullptr, 0, 0);
        }
    }
    // Sublayers go before the border, so the border lies on top of them.
    for (const auto& sub : layer.sublayers()) drawLayer(cr, *sub);
    if (layer.borderWidth() > 0 && layer.borderColor()) {
        const double w = layer.borderWidth();
        // The stroke is inset by half its width so it stays inside the bounds, and the radius
        // shrinks with it: width 2 and radius 10 give an inset of 1 and a radius of 9.
        roundedPath(cr, b.insetBy({w / 2, w / 2, w / 2, w / 2}), std::max(0.0, layer.cornerRadius() - w / 2));
        cairo_set_line_width(cr, w);
        setColor(cr, *layer.borderColor());
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, layer.opacity());
    }
    cairo_restore(cr);
}

// A mask layer cuts what shows to its shape (a shape layer's path, else its rounded frame).
void clipToMask(cairo_t* cr, const Layer& mask) {
    // The mask's frame is in the view's coordinates.
    const auto frame = mask.frame();
    cairo_save(cr);
    cairo_translate(cr, frame.x(), frame.y());
    if (auto* shape = dynamic_cast<const ShapeLayer*>(&mask); shape && !shape->path().isEmpty())
        addPath(cr, shape->path());
    else
        roundedPath(cr, {0, 0, frame.width(), frame.height()}, mask.cornerRadius());
    // cairo_restore leaves the path alone, so the clip after it uses the translated path but lives
    // in the caller's state.
    cairo_restore(cr);
    cairo_clip(cr);
}

// Where an image view puts its image.
Rect imageRect(const ImageView& view, Size image) {
    Rect b{0, 0, view.bounds().width(), view.bounds().height()};
    // An image without size fills the bounds.
    if (image.width <= 0 || image.height <= 0) return b;
    double sx = b.width() / image.width, sy = b.height() / image.height;
    switch (view.contentMode()) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            // Fit takes the smaller scale, fill the larger: 200 x 100 in 100 x 100 fits as 100 x
            // 50 at y 25, and fills as 200 x 100 at x -50.
            double s = view.contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = image.width * s, h = image.height * s;
            return {(b.width() - w) / 2, (b.height() - h) / 2, w, h};
        }
        case ContentMode::Center:
            return {(b.width() - image.width) / 2, (b.height() - image.height) / 2, image.width, image.height};
        default:
            // Every other mode stretches the image over the bounds.
            return b;
    }
}

// The button a view is the title label or image view of, if any.
const Button* owningButton(const View& view) {
    auto* button = dynamic_cast<const Button*>(view.superview().get());
    // Only the button's own parts count, not any other subview.
    return button && button->isPartOfButton(&view) ? button : nullptr;
}

ImageLook lookOf(const Button& button) {
    // Disabled wins over highlighted.
    if (!button.isEnabled() && button.adjustsImageWhenDisabled()) return ImageLook::Faded;
    if (button.isHighlighted() && button.adjustsImageWhenHighlighted()) return ImageLook::Darkened;
    return ImageLook::Plain;
}

// A button's background image, unless the state has one of its own.
ImageLook backgroundLookOf(const Button& button) {
    // A state's own background image is drawn as it is; the shared one takes the button's look.
    if (!button.isEnabled()) return button.backgroundImage(ControlStateDisabled) ? ImageLook::Plain : lookOf(button);
    if (button.isHighlighted())
        return button.backgroundImage(button.state()) || button.backgroundImage(ControlStateHighlighted)
                   ? ImageLook::Plain
                   : lookOf(button);
    return ImageLook::Plain;
}

std::size_t characterCount(const std::string& text) {
    std::size_t n = 0;
    // Counts UTF-8 lead bytes by skipping continuation bytes (10xxxxxx): "é", two bytes, counts as
    // 1.
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

bool showsInMode(TextFieldViewMode mode, bool editing) {
    return mode == TextFieldViewMode::Always || (mode == TextFieldViewMode::WhileEditing && editing) ||
           (mode == TextFieldViewMode::UnlessEditing && !editing);
}

void drawTextField(cairo_t* cr, const TextField& field, const Rect& b) {
    const bool editing = field.isEditing();
    // The disabled background is used only when the field is disabled and has one.
    auto background = !field.isEnabled() && field.disabledBackground() ? field.disabledBackground() : field.background();
    if (background) drawImageIn(cr, *background, b);
    double inset = 0;
    switch (field.borderStyle()) {
    case TextBorderStyle::RoundedRect:
        // A custom background replaces the drawn rounded box, but the inset still applies.
        if (!background) {
            roundedPath(cr, b.insetBy({0.5, 0.5, 0.5, 0.5}), 5);
            setColor(cr, Color::white());
            cairo_fill_preserve(cr);
            setColor(cr, Color::rgb(204, 204, 204));
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        inset = 7;
        break;
    case TextBorderStyle::Line:
    case TextBorderStyle::Bezel:
        cairo_rectangle(cr, 0.5, 0.5, b.width() - 1, b.height() - 1);
        setColor(cr, field.borderStyle() == TextBorderStyle::Line ? Color::black() : Color::gray());
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        inset = 4;
        break;
    case TextBorderStyle::None: break;
    }
    // Insets at the left and right: 7 for a rounded box, 4 for a line or bezel.
    Rect text = b.insetBy({0, inset, 0, inset});
    if (auto left = field.leftView(); left && !left->isHidden())
        text = {left->frame().maxX(), text.y(), std::max(0.0, text.maxX() - left->frame().maxX()), text.height()};
    if (auto right = field.rightView(); right && !right->isHidden())
        text = {text.x(), text.y(), std::max(0.0, right->frame().minX() - text.x()), text.height()};
    if (!field.text().empty() && showsInMode(field.clearButtonMode(), editing)) {
        // The clear button: a grey disc with a cross.
        const double d = 16, cx = text.maxX() - d / 2 - 2, cy = b.midY();
        cairo_arc(cr, cx, cy, d / 2, 0, 2 * M_PI);
        setColor(cr, Color::rgb(178, 178, 178));
        cairo_fill(cr);
        cairo_move_to(cr, cx - 3.5, cy - 3.5);
        cairo_line_to(cr, cx + 3.5, cy + 3.5);
        cairo_move_to(cr, cx + 3.5, cy - 3.5);
        cairo_line_to(cr, cx - 3.5, cy + 3.5);
        setColor(cr, Color::white());
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        text = {text.x(), text.y(), std::max(0.0, text.width() - d - 6), text.height()};
    }
    const bool empty = field.text().empty();
    std::string shown = field.text();
    if (!empty && field.isSecureTextEntry()) {
        shown.clear();
        // One bullet for each character, so "héllo" shows five.
        for (std::size_t i = characterCount(field.text()); i > 0; --i) shown += "\u2022";
    }
    // A single line, centred vertically.
    TextStyle style{field.font(), field.textColor(), field.textAlignment(), 1, true};
    std::optional<AttributedString> placeholder;
    if (empty) {
        placeholder = field.attributedPlaceholder();
        shown = placeholder ? placeholder->string() : field.placeholder();
        // The placeholder is drawn in grey; the runs of an attributed placeholder override it.
        style.color = Color::white(0.7);
        style.attributes = placeholder ? &*placeholder : nullptr;
    }
    const Rect drawn = drawTextIn(cr, shown, text, style);
    if (editing) {
        // The caret after the text (before the placeholder).
        const double h = std::min(text.height(), TextMeasure::lineHeight(field.font()));
        // After the drawn text; with no text, at the start, the middle or the end of the area, by
        // alignment.
        double x = empty ? text.minX() : drawn.maxX();
        if (empty && style.alignment == TextAlignment::Center) x = text.midX();
        if (empty && style.alignment == TextAlignment::Right) x = text.maxX() - 2;
        setColor(cr, field.tintColor());
        // Kept at least 2 points inside the right edge.
        cairo_rectangle(cr, std::min(x, text.maxX() - 2), text.midY() - h / 2, 2, h);
        cairo_fill(cr);
    }
}

void drawChevron(cairo_t* cr, double x, double midY, const Color& color) {
    cairo_move_to(cr, x, midY - 6.5);
    cairo_line_to(cr, x + 6.5, midY);
    cairo_line_to(cr, x, midY + 6.5);
    setColor(cr, color);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void drawTableViewCell(cairo_t* cr, const TableViewCell& cell, const Rect& b) {
    if ((cell.isSelected() || cell.isHighlighted()) && cell.selectionStyle() != TableViewCellSelectionStyle::None) {
        auto selected = cell.selectedBackgroundView();
        // A default grey when the selected background view has no colour.
        setColor(cr, selected && selected->backgroundColor() ? *selected->backgroundColor() : Color::rgb(217, 217, 217));
        cairo_paint(cr);
    }
    // A custom accessory view draws itself as a subview.
    if (cell.accessoryView()) return;
    const double midY = b.midY();
    const Color tint = cell.tintColor();
    switch (cell.accessoryType()) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        // 15 points in from the right edge.
        drawChevron(cr, b.maxX() - 15 - 7, midY, Color::rgb(199, 199, 204));
        break;
    case TableViewCellAccessoryType::Checkmark:
        cairo_move_to(cr, b.maxX() - 15 - 14, midY);
        cairo_line_to(cr, b.maxX() - 15 - 9, midY + 5);
        cairo_line_to(cr, b.maxX() - 15, midY - 6);
        setColor(cr, tint);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case TableViewCellAccessoryType::DetailButton:
    case TableViewCellAccessoryType::DetailDisclosureButton: {
        const bool chevron = cell.accessoryType() == TableViewCellAccessoryType::DetailDisclosureButton;
        // The info circle moves 20 points left when a chevron follows it.
        const double cx = b.maxX() - 15 - 11 - (chevron ? 20 : 0);
        cairo_arc(cr, cx, midY, 10, 0, 2 * M_PI);
        setColor(cr, tint);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        drawTextIn(cr, "i", {cx - 10, midY - 10, 20, 20}, Font::boldSystemFont(13), tint, TextAlignment::Center, 1,
                   true);
        if (chevron) drawChevron(cr, b.maxX() - 15 - 7, midY, Color::rgb(199, 199, 204));
        break;
    }
    case TableViewCellAccessoryType::None: break;
    }
}

// The line under a table's row, from the cell's separator inset.
void drawSeparator(cairo_t* cr, const TableViewCell& cell, const Rect& b) {
    auto* table = dynamic_cast<const TableView*>(cell.superview().get());
    // Only single-line separators, and only in a table.
    if (!table || table->separatorStyle() != TableViewCellSeparatorStyle::SingleLine) return;
    const auto inset = cell.separatorInset();
    // A half-point line at the bottom, between the left and right insets.
    cairo_rectangle(cr, inset.left, b.height() - 0.5, std::max(0.0, b.width() - inset.left - inset.right), 0.5);
    setColor(cr, table->separatorColor().value_or(Color::rgb(200, 199, 204)));
    cairo_fill(cr);
}

void drawSwitch(cairo_t* cr, const Switch& s) {
    // A fixed 51 x 31 track, whatever the bounds.
    const Rect track{0, 0, 51, 31};
    roundedPath(cr, track.insetBy({0.75, 0.75, 0.75, 0.75}), 15);
    if (s.isOn()) {
        setColor(cr, s.onTintColor().value_or(Color::rgb(76, 217, 100)));
        cairo_fill(cr);
    } else {
        setColor(cr, Color::white());
        cairo_fill_preserve(cr);
        setColor(cr, Color::rgb(229, 229, 229));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // The thumb is 27 across and 2 in from an edge: x 22 when on, 2 when off.
    const double x = s.isOn() ? 51 - 2 - 27 : 2;
    cairo_arc(cr, x + 13.5, 15.5, 13.5, 0, 2 * M_PI);
    setColor(cr, s.thumbTintColor().value_or(Color::white()));
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

void drawSegments(cairo_t* cr, const SegmentedControl& control, const Rect& b) {
    const auto n = control.numberOfSegments();
    if (n == 0 || b.width() <= 0) return;
    const Color tint = control.isEnabled() ? control.tintColor() : Color::gray();
    // Equal widths: 300 points and 3 segments give 100 each.
    const double w = b.width() / double(n);
    const Rect box = b.insetBy({0.5, 0.5, 0.5, 0.5});
    for (std::size_t i = 0; i < n; ++i) {
        const Rect segment{w * double(i), 0, w, b.height()};
        const bool selected = long(i) == control.selectedSegmentIndex();
        // A disabled segment draws at 40% of the tint; the selected one is white on the tint; the
        // others use the tint.
        const Color ink = !control.isEnabledForSegment(i) ? tint.withAlpha(0.4) : selected ? Color::white() : tint;
        if (selected) {
            // The selected fill is clipped to the rounded outline, so the end segments keep their
            // round corners.
            cairo_save(cr);
            roundedPath(cr, box, 4);
            cairo_clip(cr);
            setColor(cr, tint);
            cairo_rectangle(cr, segment.x(), segment.y(), segment.width(), segment.height());
            cairo_fill(cr);
            cairo_restore(cr);
        }
        if (auto image = control.imageForSegment(i)) {
            auto s = image->size();
            drawImageIn(cr, *image, {segment.midX() - s.width / 2, segment.midY() - s.height / 2, s.width, s.height},
                        ink);
        } else {
            drawTextIn(cr, control.titleForSegment(i), segment.insetBy({0, 4, 0, 4}),
                       TextStyle{Font::systemFont(13), ink, TextAlignment::Center, 1, true});
        }
        // A divider on the left edge of each segment but the first.
        if (i > 0) {
            cairo_rectangle(cr, segment.x() - 0.5, 0, 1, b.height());
            setColor(cr, tint);
            cairo_fill(cr);
        }
    }
    roundedPath(cr, box, 4);
    setColor(cr, tint);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void drawPageDots(cairo_t* cr, const PageControl& control, const Rect& b) {
    const long pages = control.numberOfPages();
    // A single page is hidden when the control asks for it.
    if (pages <= 0 || (pages == 1 && control.hidesForSinglePage())) return;
    // Dots 7 across and 16 apart span 16n - 9: three pages take 39 points, centred.
    const double total = 16.0 * double(pages) - 9, x0 = (b.width() - total) / 2;
    for (long i = 0; i < pages; ++i) {
        cairo_arc(cr, x0 + 16.0 * double(i) + 3.5, b.midY(), 3.5, 0, 2 * M_PI);
        setColor(cr, i == control.currentPage() ? control.currentPageIndicatorTintColor().value_or(Color::white())
                                                : control.pageIndicatorTintColor().value_or(Color::white(1, 0.35)));
        cairo_fill(cr);
    }
}

void drawSpinner(cairo_t* cr, const ActivityIndicatorView& spinner, const Rect& b) {
    const Color color = spinner.color().value_or(
        spinner.style() == ActivityIndicatorViewStyle::Gray ? Color::gray() : Color::white());
    const double r = std::min(b.width(), b.height()) / 2;
    if (r <= 0) return;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, r * 0.18);
    // Twelve spokes clockwise from the top, alpha rising from 0.25 to 1.
    for (int i = 0; i < 12; ++i) {
        const double angle = i * M_PI / 6 - M_PI / 2;
        cairo_move_to(cr, b.midX() + std::cos(angle) * r * 0.5, b.midY() + std::sin(angle) * r * 0.5);
        cairo_line_to(cr, b.midX() + std::cos(angle) * r * 0.9, b.midY() + std::sin(angle) * r * 0.9);
        setColor(cr, color.withAlpha(color.a * (0.25 + 0.75 * i / 11.0)));
        cairo_stroke(cr);
    }
    // Puts the default cap back, as it was not saved.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void fillBar(cairo_t* cr, const Rect& r, const std::optional<Color>& color) {
    setColor(cr, color.value_or(Color::rgb(247, 247, 247)));
    cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
}

// A line along a bar's edge: its shadow image (an empty one shows nothing), else a thin grey line.
void drawHairline(cairo_t* cr, const std::shared_ptr<Image>& image, const Rect& line) {
    // An image without size means no line at all.
    if (image && (image->size().width <= 0 || image->size().height <= 0)) return;
    // An image that cannot be drawn falls back to the grey line.
    if (image && drawImageIn(cr, *image, line)) return;
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_rectangle(cr, line.x(), line.y(), line.width(), line.height());
    cairo_fill(cr);
}

// The background a view of the toolkit shows without one of its own (bars), and what
// reaches beyond it: a navigation bar just below the status bar colours the status bar too.
void drawBarBackground(cairo_t* cr, View& view, const Rect& b) {
    if (auto* bar = dynamic_cast<NavigationBar*>(&view)) {
        const double top = view.convertPointTo({0, 0}, nullptr).y;
        const auto statusBar = Application::shared().statusBarFrame().height();
        Rect area = b;
        // A bar whose top sits within half a point of the status bar's height reaches up over it:
        // with a 20-point status bar, the area starts at -20 and grows by 20.
        if (statusBar > 0 && std::abs(top - statusBar) < 0.5) area = {0, -statusBar, b.width(), b.height() + statusBar};
        // The tint fills only when the view has no background colour, which drawView has already
        // filled.
        if (!view.backgroundColor()) fillBar(cr, area, bar->barTintColor());
        if (bar->backgroundImage()) drawImageIn(cr, *bar->backgroundImage(), area);
        drawHairline(cr, bar->shadowImage(), {0, b.height() - 0.5, b.width(), 0.5});
    } else if (auto* tabs = dynamic_cast<TabBar*>(&view)) {
        if (!view.backgroundColor()) fillBar(cr, b, tabs->barTintColor());
        if (tabs->backgroundImage()) drawImageIn(cr, *tabs->backgroundImage(), b);
        drawHairline(cr, tabs->shadowImage(), {0, 0, b.width(), 0.5});
    } else if (auto* effect = dynamic_cast<VisualEffectView*>(&view)) {
        // The blur itself is not drawn; its tint stands in for it.
        switch (effect->effect().style) {
        case BlurEffectStyle::ExtraLight: setColor(cr, Color::white(0.97, 0.85)); break;
        case BlurEffectStyle::Light: setColor(cr, Color::white(1, 0.75)); break;
        case BlurEffectStyle::Dark: setColor(cr, Color::white(0.11, 0.75)); break;
        }
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_fill(cr);
    }
}

// The content the toolkit's own views show, drawn under their subviews.
void drawBuiltInContent(cairo_t* cr, View& view) {
    Rect b{0, 0, view.bounds().width(), view.bounds().height()};
    if (auto* iv = dynamic_cast<ImageView*>(&view)) {
        // The highlighted image, when highlighted and set.
        auto image = iv->isHighlighted() && iv->highlightedImage() ? iv->highlightedImage() : iv->image();
        if (!image) return;
        const auto* button = owningButton(view);
        // A system-type button also tints images whose mode is Automatic.
        const bool tinted = image->renderingMode() == Image::RenderingMode::AlwaysTemplate ||
                            (button && button->buttonType() == ButtonType::System &&
                             image->renderingMode() == Image::RenderingMode::Automatic);
        auto shown = tinted ? image->withRenderingMode(Image::RenderingMode::AlwaysTemplate) : image;
        // Placed by the original image's size; an image that cannot be decoded is outlined.
        if (!drawImageIn(cr, *shown, imageRect(*iv, image->size()), view.tintColor(),
                         button ? lookOf(*button) : ImageLook::Plain))
            drawOutline(cr, b, view.className() + " " + image->description());
    } else if (auto* label = dynamic_cast<Label*>(&view)) {
        // The label draws its own text (subclasses move it), into the context of the picture.
        GraphicsContext::Impl impl{cr};
        GraphicsContext context(&impl);
        CurrentContext scope(&context);
        label->drawTextInRect(b);
    } else if (auto* field = dynamic_cast<TextField*>(&view)) {
        drawTextField(cr, *field, b);
    } else if (auto* tv = dynamic_cast<TextView*>(&view)) {
        // In its attributes: fonts and colours by run, the first run's line spacing.
        auto inset = tv->textContainerInset();
        const AttributedString attributed = tv->attributedText();
        TextStyle style{tv->font(), tv->textColor(), TextAlignment::Left, 0, false, &attributed};
        // Only the first run's line spacing applies to the whole text.
        if (!attributed.runs().empty()) style.lineSpacing = attributed.runs().front().attributes.lineSpacing.value_or(0);
        style.lineBreak = LineBreakMode::WordWrapping;  // lines below the view are scrolled away, not truncated
        drawTextIn(cr, tv->text(), b.insetBy({inset.top, inset.left + 5, inset.bottom, inset.right + 5}), style);
    } else if (auto* button = dynamic_cast<Button*>(&view)) {
        // Only the background image is drawn here; the title and image are subviews.
        if (auto bg = button->currentBackgroundImage()) {
            if (!drawImageIn(cr, *bg, b, std::nullopt, backgroundLookOf(*button)))
                drawOutline(cr, b, view.className() + " " + bg->description());
        }
    } else if (auto* cell = dynamic_cast<TableViewCell*>(&view)) {
        drawTableViewCell(cr, *cell, b);
    } else if (auto* s = dynamic_cast<Switch*>(&view)) {
        drawSwitch(cr, *s);
    } else if (auto* segments = dynamic_cast<SegmentedControl*>(&view)) {
        drawSegments(cr, *segments, b);
    } else if (auto* dots = dynamic_cast<PageControl*>(&view)) {
        drawPageDots(cr, *dots, b);
    } else if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(&view)) {
        drawSpinner(cr, *spinner, b);
    } else if (auto* web = dynamic_cast<WebView*>(&view)) {
        // Its page; a page it refused to draw is outlined.
        GraphicsContext::Impl impl{cr};
        GraphicsContext context(&impl);
        // A page that drawPage refuses is outlined with its address and title.
        if (!web->drawPage(context, b))
            drawOutline(cr, b, view.className() + " " + web->url() + (web->title().empty() ? "" : " " + web->title()));
    }
}

// What lies over a view's subviews: a table row's separator.
void drawOverSubviews(cairo_t* cr, View& view) {
    if (auto* cell = dynamic_cast<TableViewCell*>(&view))
        drawSeparator(cr, *cell, {0, 0, view.bounds().width(), view.bounds().height()});
}

// A soft shadow under a view with a background: a few widening, faint copies of its shape.
void drawShadow(cairo_t* cr, const Layer& layer, const Rect& b, double radius) {
    const auto color = layer.shadowColor().value_or(Color::black());
    const auto offset = layer.shadowOffset();
    // The spread is at least 1.
    const double spread = std::max(1.0, layer.shadowRadius());
    // Four copies, grown by a quarter to all of the spread, each at 15% of the shadow opacity, so
    // their overlap darkens towards the shape: a radius of 8 grows by 8, 6, 4 and 2.
    for (int step = 4; step >= 1; --step) {
        const double grow = spread * step / 4;
        roundedPath(cr, {b.x() + offset.width - grow, b.y() + offset.height - grow, b.width() + 2 * grow,
                         b.height() + 2 * grow}, radius + grow);
        setColor(cr, color.withAlpha(color.a * layer.shadowOpacity() * 0.15));
        cairo_fill(cr);
    }
}

void drawView(cairo_t* cr, GraphicsContext& context, View& view) {
    const double alpha = view.shownAlpha();
    // A hidden or nearly transparent view skips its whole subtree.
    if (view.isHidden() || alpha <= 0.01) return;
    auto frame = view.frame();
    Rect b{0, 0, frame.width(), frame.height()};
    cairo_save(cr);
    cairo_translate(cr, frame.x(), frame.y());
    // Applied about the centre: translate to it, transform, translate back.
    if (const auto& t = view.transform(); t.a != 1 || t.b != 0 || t.c != 0 || t.d != 1 || t.tx != 0 || t.ty != 0) {
        // About the view's centre.
        cairo_matrix_t m{t.a, t.b, t.c, t.d, t.tx, t.ty};
        cairo_translate(cr, b.width() / 2, b.height() / 2);
        cairo_transform(cr, &m);
        cairo_translate(cr, -b.width() / 2, -b.height() / 2);
    }
    bool group = alpha < 1;
    // A group, so the alpha fades the view and its subviews once, as one picture.
    if (group) cairo_push_group(cr);
    const auto& layer = view.layer();
    double radius = layer ? layer->cornerRadius() : 0;
    auto background = view.backgroundColor();
    // The view's background colour wins over its layer's.
    if (!background && layer) background = layer->backgroundColor();
    // A shadow only under a visible background, drawn before the mask clip so it shows outside the
    // shape.
    if (layer && layer->shadowOpacity() > 0 && background && background->a > 0) drawShadow(cr, *layer, b, radius);
    // Scopes the mask clip, which covers everything up to and including the border.
    cairo_save(cr);
    if (layer && layer->mask()) clipToMask(cr, *layer->mask());
    if (background && background->a > 0) {
        roundedPath(cr, b, radius);
        setColor(cr, *background);
        cairo_fill(cr);
    }
    drawBarBackground(cr, view, b);
    if (layer && layer->contents()) drawImageIn(cr, *layer->contents(), b);
    bool clip = view.clipsToBounds() || (layer && layer->masksToBounds());
    // Scopes the bounds clip; the border is drawn after it is restored, so it is not cut by it.
    cairo_save(cr);
    if (clip) {
        roundedPath(cr, b, radius);
        cairo_clip(cr);
    }
    {
        cairo_save(cr);
        CurrentContext scope(&context);
        // The view's own drawing, with this context current, in its own save so its state changes
        // do not leak.
        view.draw(b);
        cairo_restore(cr);
    }
    cairo_save(cr);
    // Built-in content goes over what draw drew, under sublayers and subviews.
    drawBuiltInContent(cr, view);
    cairo_restore(cr);
    if (layer)
        for (const auto& sub : layer->sublayers()) drawLayer(cr, *sub);
    cairo_save(cr);
    auto origin = view.bounds().origin;
    // Subviews are placed in bounds coordinates: a bounds origin of (0, 100) draws them 100 points
    // higher.
    cairo_translate(cr, -origin.x, -origin.y);
    for (const auto& sub : view.subviews()) drawView(cr, context, *sub);
    cairo_restore(cr);
    // The separator goes over the subviews, still inside the clip.
    drawOverSubviews(cr, view);
    cairo_restore(cr);
    if (layer && layer->borderWidth() > 0 && layer->borderColor()) {
        double w = layer->borderWidth();
        roundedPath(cr, b.insetBy({w / 2, w / 2, w / 2, w / 2}), std::max(0.0, radius - w / 2));
        cairo_set_line_width(cr, w);
        setColor(cr, *layer->borderColor());
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

// The keyboard while it shows: a panel with its name (its keys are not drawn).
void drawKeyboard(cairo_t* cr) {
    const auto& keyboard = Keyboard::shared();
    // Drawn only while the keyboard shows.
    if (!keyboard.isVisible()) return;
    const auto f = keyboard.frame();
    cairo_rectangle(cr, f.x(), f.y(), f.width(), f.height());
    setColor(cr, Color::rgb(209, 212, 217));
    cairo_fill(cr);
    drawOutline(cr, f.insetBy({6, 6, 6, 6}), "keyboard");
}

// The status bar over the top of the screen: network, the device's time, the battery.
void drawStatusBar(cairo_t* cr) {
    const auto bar = Application::shared().statusBarFrame();
    if (bar.height() <= 0 || bar.width() <= 0) return;
    const Color ink =
        Application::shared().shownStatusBarStyle() == StatusBarStyle::LightContent ? Color::white() : Color::black();
    // Read from the dispatch clock, so whichever clock is current sets the time shown.
    const auto now = std::chrono::system_clock::to_time_t(dispatch::Clock::current().wallNow());
    std::tm local{};
    localtime_r(&now, &local);
    char time[8];
    // "HH:MM" is five characters plus the NUL, which fits in 8.
    std::strftime(time, sizeof time, "%H:%M", &local);
    drawTextIn(cr, time, bar, TextStyle{Font::boldSystemFont(12), ink, TextAlignment::Center, 1, true});
    const auto network = net::Reachability::shared().status();
    const bool online = network != net::ReachabilityStatus::NotReachable;
    // Four signal bars 3, 5, 7 and 9 high, faint when offline.
    for (int i = 0; i < 4; ++i) {
        const double h = 3 + 2 * i;
        cairo_rectangle(cr, 6 + 4.5 * i, bar.midY() + 4.5 - h, 3, h);
        setColor(cr, online ? ink : ink.withAlpha(0.3));
        cairo_fill(cr);
    }
    // WWAN shows "4G"; any other reachable status shows "Wi-Fi".
    const char* name = !online ? "No Service" : network == net::ReachabilityStatus::ReachableViaWWAN ? "4G" : "Wi-Fi";
    drawTextIn(cr, name, {26, bar.y(), 100, bar.height()}, TextStyle{Font::systemFont(12), ink, TextAlignment::Left, 1,
                                                                     true});
    // A battery 22 x 11, 8 points in from the right, always drawn full, with a nub on its right.
    const Rect battery{bar.maxX() - 8 - 24, bar.midY() - 5.5, 22, 11};
    roundedPath(cr, battery.insetBy({0.5, 0.5, 0.5, 0.5}), 2.5);
    setColor(cr, ink.withAlpha(0.5));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    roundedPath(cr, battery.insetBy({2, 2, 2, 2}), 1);
    setColor(cr, ink);
    cairo_fill(cr);
    cairo_rectangle(cr, battery.maxX() + 0.5, battery.midY() - 2, 1.5, 4);
    cairo_fill(cr);
}

}  // namespace

// A radius of 0 makes roundedPath draw a plain rectangle.
void GraphicsContext::fillRect(const Rect& rect, const Color& color) { fillRoundedRect(rect, 0, color); }

void GraphicsContext::fillEllipse(const Rect& rect, const Color& color) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    auto* cr = impl_->cr;
    cairo_save(cr);
    // An ellipse as a unit circle under a scale; the restore drops the scale before filling, while
    // the path keeps its shape.
    cairo_translate(cr, rect.midX(), rect.midY());
    cairo_scale(cr, rect.width() / 2, rect.height() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, color);
    cairo_fill(cr);
}

void GraphicsContext::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    roundedPath(impl_->cr, rect, radius);
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

void GraphicsContext::strokeRoundedRect(const Rect& rect, double radius, double lineWidth, const Color& color) {
    roundedPath(impl_->cr, rect, radius);
    cairo_set_line_width(impl_->cr, lineWidth);
    setColor(impl_->cr, color);
    cairo_stroke(impl_->cr);
}

void GraphicsContext::fillPath(const BezierPath& path, const Color& color) {
    addPath(impl_->cr, path);
    setColor(impl_->cr, color);
    cairo_fill(impl_->cr);
}

void GraphicsContext::strokePath(const BezierPath& path, const Color& color) {
    auto* cr = impl_->cr;
    // A zero width strokes nothing, before any path is added.
    if (path.lineWidth <= 0) return;
    addPath(cr, path);
    // Saved after the path is added, since the path is not part of the saved state; width, caps
    // and joins are restored after the stroke.
    cairo_save(cr);
    cairo_set_line_width(cr, path.lineWidth);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColor(cr, color);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void GraphicsContext::clipToPath(const BezierPath& path) {
    // The clip intersects the current one and stays until the caller restores.
    addPath(impl_->cr, path);
    cairo_clip(impl_->cr);
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                               TextAlignment alignment, int maxLines) {
    drawTextIn(impl_->cr, text, rect, font, color, alignment, maxLines, false);
}

void GraphicsContext::drawLabelText(const Label& label, const Rect& rect) {
    auto* cr = impl_->cr;
    // The highlighted colour, when highlighted and set.
    Color color = label.isHighlighted() && label.highlightedTextColor() ? *label.highlightedTextColor()
                                                                       : label.textColor();
    // The title of a highlighted system button draws at 30% of its alpha.
    if (auto* button = owningButton(label);
        button && button->buttonType() == ButtonType::System && button->isHighlighted())
        color = color.withAlpha(color.a * 0.3);
    std::optional<AttributedString> attributed;
    if (label.hasAttributedText()) attributed = label.attributedText();
    TextStyle style{label.font(), color, label.textAlignment(), label.numberOfLines(), true,
                    attributed ? &*attributed : nullptr};
    style.lineBreak = label.lineBreakMode();
    // A label shrinks its text only when it asks to; a minimum scale of 0 keeps the font's size.
    if (label.adjustsFontSizeToFitWidth() && label.minimumScaleFactor() > 0)
        style.minimumScale = std::min(label.minimumScaleFactor(), 1.0);
    // The shadow is the same text offset, in one colour, with no attributes, so run colours cannot
    // override it.
    if (auto shadow = label.shadowColor(); shadow && shadow->a > 0) {
        TextStyle shadowStyle = style;
        shadowStyle.color = *shadow;
        shadowStyle.attributes = nullptr;
        const auto offset = label.shadowOffset();
        drawTextIn(cr, label.text(), {rect.x() + offset.width, rect.y() + offset.height, rect.width(), rect.height()},
                   shadowStyle);
    }
    drawTextIn(cr, label.text(), rect, style);
}

void GraphicsContext::drawTextCentered(const std::string& text, const Rect& rect, const Font& font,
                                       const Color& color) {
    drawTextIn(impl_->cr, text, rect, font, color, TextAlignment::Center, 1, true);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) { drawImageIn(impl_->cr, image, rect); }

std::optional<Size> headerPixelSize(const foundation::Data& data) {
    // A PNG is sized by its header reader, otherwise readJpeg runs in header mode; bytes that are
    // neither leave nullopt.
    if (isPng(data)) return PngReader(data).size();
    std::optional<Size> size;
    (void)readJpeg(data, &size);
    return size;
}

std::shared_ptr<cairo_surface_t> decodeImageSurface(const Image& image) {
    // An image with no decoded slot (no data) gives null.
    if (!image.decoded_) return nullptr;  // no data
    auto& kept = *image.decoded_;
    // call_once decodes once per image even across threads; a failed decode is cached as null and
    // not retried.
    std::call_once(kept.once, [&] {
        cairo_surface_t* surface = decodePngSurface(image.data());
        // PNG is tried first, then JPEG.
        if (!surface) surface = decodeJpegSurface(image.data());
        if (surface) kept.surface.reset(surface, cairo_surface_destroy);
    });
    return kept.surface;
}

void drawImageSurface(cairo_t* cr, cairo_surface_t* surface, const Rect& rect) {
    if (surface) drawSurfaceIn(cr, surface, rect, std::nullopt, ImageLook::Plain);
}

int Bitmap::countDifferent(int x0, int y0, int x1, int y1, std::uint32_t background) const {
    int n = 0;
    // The half-open rectangle is clamped to the bitmap: (-5, -5, 3, 3) counts 3 x 3 pixels.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += at(x, y) != background;
    return n;
}

// Decodes PNG, else JPEG, then copies the pixels out unpremultiplied.
std::optional<Bitmap> decodePng(const foundation::Data& png) {
    auto* surface = decodePngSurface(png);
    if (!surface) surface = decodeJpegSurface(png);
    if (!surface) return std::nullopt;
    // Redrawn into ARGB32 with the SOURCE operator, so an RGB24 JPEG surface becomes opaque ARGB.
    auto* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                             cairo_image_surface_get_height(surface));
    auto* cr = cairo_create(image);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cairo_surface_flush(image);
    Bitmap bitmap;
    bitmap.width = cairo_image_surface_get_width(image);
    bitmap.height = cairo_image_surface_get_height(image);
    int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    bitmap.pixels.reserve(std::size_t(bitmap.width) * bitmap.height);
    for (int y = 0; y < bitmap.height; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < bitmap.width; ++x) {
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            // Unpremultiplied and rounded, capped at 255, with 0 for zero alpha: a = 128 and c =
            // 64 give (16320 + 64) / 128 = 128.
            auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            bitmap.pixels.push_back((a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                                    un(p & 0xFF));
        }
    }
    cairo_surface_destroy(image);
    return bitmap;
}

std::optional<Bitmap> readPng(const std::filesystem::path& path) {
    std::string why;
    // readImageFile fills `why` when it fails.
    auto bytes = readImageFile(path, why);
    if (!bytes) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "picture not read: " + why);
        return std::nullopt;
    }
    return decodePng(*bytes);
}

GraphicsContext* currentGraphicsContext() { return current(); }

std::shared_ptr<Image> drawImage(Size size, double scale, const std::function<void(GraphicsContext&)>& draw) {
    // No image for a non-positive size or scale.
    if (scale <= 0 || size.width <= 0 || size.height <= 0) return nullptr;
    auto* surface = makeSurface(size, scale);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    GraphicsContext::Impl impl{cr};
    GraphicsContext context(&impl);
    {
        // Makes this context current for code that asks currentGraphicsContext, and restores the
        // previous one before encoding.
        CurrentContext scope(&context);
        if (draw) draw(context);
    }
    cairo_destroy(cr);
    auto png = encodePng(surface);
    cairo_surface_destroy(surface);
    // The image is rebuilt from the PNG bytes at the given scale.
    return Image::fromData(png, scale);
}

foundation::Data pngData(const Image& image) {
    const auto& data = image.data();
    // PNG data is returned as it is; a colour image is drawn; anything else gives empty data.
    if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P') return data;
    if (!image.color()) return {};
    auto drawn = drawImage(image.size(), image.scale(), [&](GraphicsContext& c) {
        c.fillRect({0, 0, image.size().width, image.size().height}, *image.color());
    });
    return drawn ? drawn->data() : foundation::Data{};
}

foundation::Data jpegData(const Image& image, double quality) {
    auto size = image.size();
    if (size.width <= 0 || size.height <= 0) return {};
    auto* surface = makeSurface(size, image.scale());
    auto* cr = cairo_create(surface);
    cairo_scale(cr, image.scale(), image.scale());
    // Composited onto a transparent ARGB surface; encodeJpeg puts transparent parts over white.
    drawImageIn(cr, image, {0, 0, size.width, size.height});
    cairo_destroy(cr);
    // Nothing drawn (an image of no known format) gives no data.
    foundation::Data out;
    // Quality from 0-1 to a percentage: 0.85 gives 85.
    if (image.color() || !image.data().empty()) out = encodeJpeg(surface, int(std::lround(quality * 100)));
    cairo_surface_destroy(surface);
    return out;
}

foundation::Data renderToPngData(View& view, double scale) {
    auto size = view.bounds().size;
    if (scale <= 0 || size.width <= 0 || size.height <= 0) return {};
    // Laid out first, so the frames are current.
    view.layoutIfNeeded();
    auto* surface = makeSurface(size, scale);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    GraphicsContext::Impl impl{cr};
    GraphicsContext context(&impl);
    // The view itself is drawn at the picture's origin.
    auto frame = view.frame();
    // Offsets by the frame, since drawView translates by it.
    cairo_translate(cr, -frame.x(), -frame.y());
    drawView(cr, context, view);
    cairo_destroy(cr);
    auto png = encodePng(surface);
    cairo_surface_destroy(surface);
    return png;
}

bool renderToPng(View& view, const std::filesystem::path& path, double scale) {
    auto png = renderToPngData(view, scale);
    if (png.empty()) {
        PLATFORM_LOG(foundation::LogLevel::Error, "picture of a view could not be drawn");
        return false;
    }
    // Written atomically with mode 0600.
    return foundation::files::writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0600);
}

bool writeKeyWindowPicture(const std::filesystem::path& path, double scale) {
    auto window = Application::shared().keyWindow();
    // False without a key window.
    return window && renderToPng(*window, path, scale);
}

}  // namespace ui

namespace ui {

namespace {
// Larger pictures than this (in pixels a side) are refused.
constexpr double kLargestPictureSide = 16384;
}  // namespace

foundation::Data renderScreenPngData(double scale, std::string& why) {
    const auto screen = Screen::main().bounds().size;
    auto window = Window::keyWindow();
    // The reasons are checked in order and the first one wins; NaN fails isfinite. The side limit
    // is in pixels: 375 at scale 3 is 1125 and passes, 6000 at scale 3 is 18000 and is refused.
    if (!std::isfinite(scale) || scale <= 0) why = "the scale is no number above 0";
    else if (!(screen.width > 0 && screen.height > 0))
        why = "the screen has no size (" + formatNumber(screen.width) + " x " + formatNumber(screen.height) + ")";
    else if (screen.width * scale > kLargestPictureSide || screen.height * scale > kLargestPictureSide)
        why = "the screen is too large for a picture (" + formatNumber(screen.width) + " x " +
              formatNumber(screen.height) + ")";
    else if (!window) why = "there is no key window";
    else if (!(window->bounds().width() > 0 && window->bounds().height() > 0))
        why = "the key window has no size (" + formatNumber(window->bounds().width()) + " x " +
              formatNumber(window->bounds().height()) + ")";
    if (!why.empty()) return {};
    auto* surface = makeSurface(screen, scale);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    // Where no window covers the screen it is black, as the device's is.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    GraphicsContext::Impl impl{cr};
    GraphicsContext context(&impl);
    // Windows are drawn in the order visibleWindows gives, each laid out first; later ones cover
    // earlier ones.
    for (const auto& shown : Window::visibleWindows()) {
        shown->layoutIfNeeded();
        drawView(cr, context, *shown);
    }
    // The keyboard and the status bar go over every window.
    drawKeyboard(cr);
    drawStatusBar(cr);
    // A cairo error gives no PNG.
    const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    auto png = drawn ? encodePng(surface) : foundation::Data{};
    cairo_surface_destroy(surface);
    if (png.empty()) why = "the picture could not be drawn";
    return png;
}

std::string writeScreenPicture(const std::filesystem::path& path, double scale) {
    std::string why;
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Checked before rendering: a path with no file name (such as "shots/") or one that names a
    // folder is refused.
    if (path.filename().empty() || foundation::files::isDirectory(path)) why = path.string() + " is a folder, not a file";
    else if (!foundation::files::exists(folder)) why = "the folder " + folder.string() + " does not exist";
    else if (!foundation::files::isDirectory(folder)) why = folder.string() + " is not a folder";
    // Renders only when the path checks passed; renderScreenPngData sets `why` itself.
    auto png = why.empty() ? renderScreenPngData(scale, why) : foundation::Data{};
    // The seam says what the write answered: a full disk, or something at the
    // path that is not a regular file (a pipe, a device), which stays as it is.
    if (why.empty())
        (void)foundation::files::writeFileAtomic(
            path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0600, why);
    if (!why.empty()) PLATFORM_LOG(foundation::LogLevel::Warning, "no picture of the screen: " + why);
    // An empty string means the picture was written.
    return why;
}

}  // namespace ui
