#include "platform/ui/Graphics.h"

#include <cairo.h>
#include <jpeglib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cmath>
#include <cstring>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {

struct GraphicsContext::Impl {
    cairo_t* cr = nullptr;
};

namespace {
GraphicsContext*& current() {
    static GraphicsContext* context = nullptr;
    return context;
}

// Sets the current context for the life of the object.
struct CurrentContext {
    GraphicsContext* previous;
    explicit CurrentContext(GraphicsContext* c) : previous(current()) { current() = c; }
    ~CurrentContext() { current() = previous; }
};

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void roundedPath(cairo_t* cr, const Rect& r, double radius) {
    radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

struct PngReader {
    const foundation::Data* data;
    std::size_t at = 0;
};
cairo_status_t readPng(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<PngReader*>(closure);
    if (r->at + length > r->data->size()) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}
cairo_status_t writePng(void* closure, const unsigned char* in, unsigned int length) {
    auto* out = static_cast<foundation::Data*>(closure);
    out->insert(out->end(), in, in + length);
    return CAIRO_STATUS_SUCCESS;
}

// A surface decoded from PNG bytes; nullptr when they are no readable PNG.
cairo_surface_t* decodePngSurface(const foundation::Data& data) {
    if (data.size() < 8 || data[0] != 0x89 || data[1] != 'P') return nullptr;
    PngReader reader{&data};
    auto* surface = cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// libjpeg reports errors by jumping back here instead of ending the process.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};
void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}

// A surface decoded from JPEG bytes; nullptr when they are no readable JPEG.
cairo_surface_t* decodeJpegSurface(const foundation::Data& data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return nullptr;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.output_message = jpegQuiet;
    cairo_surface_t* volatile surface = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface) cairo_surface_destroy(surface);
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    std::vector<unsigned char> row(std::size_t(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        unsigned y = info.output_scanline;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        auto* out = reinterpret_cast<std::uint32_t*>(pixels + std::size_t(y) * stride);
        for (unsigned x = 0; x < info.output_width; ++x)
            out[x] = 0xFF000000u | (std::uint32_t(row[x * 3]) << 16) | (std::uint32_t(row[x * 3 + 1]) << 8) |
                     row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    cairo_surface_mark_dirty(surface);
    return surface;
}

// JPEG bytes of a surface (transparent parts over white); empty on failure.
foundation::Data encodeJpeg(cairo_surface_t* surface, int quality) {
    cairo_surface_flush(surface);
    int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* pixels = cairo_image_surface_get_data(surface);
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpegFail;
    error.mgr.output_message = jpegQuiet;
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
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(std::size_t(w) * 3);
    bool alpha = cairo_image_surface_get_format(surface) == CAIRO_FORMAT_ARGB32;
    while (info.next_scanline < info.image_height) {
        auto* in = reinterpret_cast<const std::uint32_t*>(pixels + std::size_t(info.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = in[x];
            std::uint32_t a = alpha ? p >> 24 : 255;
            for (int c = 0; c < 3; ++c) {
                std::uint32_t v = (p >> (16 - 8 * c)) & 0xFF;  // premultiplied
                row[std::size_t(x) * 3 + c] = static_cast<unsigned char>(v + (255 - a));
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    buffer = out;
    foundation::Data data(out, out + size);
    jpeg_destroy_compress(&info);
    free(out);
    return data;
}

foundation::Data encodePng(cairo_surface_t* surface) {
    foundation::Data out;
    cairo_surface_flush(surface);
    if (cairo_surface_write_to_png_stream(surface, writePng, &out) != CAIRO_STATUS_SUCCESS) return {};
    return out;
}

cairo_surface_t* makeSurface(Size size, double scale) {
    int w = std::max(1, int(std::ceil(size.width * scale)));
    int h = std::max(1, int(std::ceil(size.height * scale)));
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

PangoLayout* textLayout(cairo_t* cr, const std::string& text, const Font& font, double width, int maxLines) {
    auto* layout = pango_cairo_create_layout(cr);
    auto* ctx = pango_layout_get_context(layout);
    pango_cairo_context_set_resolution(ctx, 72);
    auto* desc = pango_font_description_from_string(pangoFontDescription(font).c_str());
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout, text.c_str(), int(text.size()));
    if (width > 0) {
        pango_layout_set_width(layout, int(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (maxLines > 0) {
            pango_layout_set_height(layout, -maxLines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    return layout;
}

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

// Text placed in the rectangle, vertically centred when `centerVertically`.
void drawTextIn(cairo_t* cr, const std::string& text, const Rect& rect, const Font& font, const Color& color,
                TextAlignment alignment, int maxLines, bool centerVertically) {
    if (text.empty() || rect.width() <= 0) return;
    auto* layout = textLayout(cr, text, font, rect.width(), maxLines);
    pango_layout_set_alignment(layout, pangoAlignment(alignment));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    double h = double(logical.height) / PANGO_SCALE;
    double y = centerVertically ? rect.y() + (rect.height() - h) / 2 : rect.y();
    cairo_save(cr);
    cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_clip(cr);
    setColor(cr, color);
    cairo_move_to(cr, rect.x(), y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

void drawImageIn(cairo_t* cr, const Image& image, const Rect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    if (image.color()) {
        setColor(cr, *image.color());
        cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_fill(cr);
        return;
    }
    auto* surface = decodePngSurface(image.data());
    if (!surface) surface = decodeJpegSurface(image.data());
    if (!surface) return;
    double pw = cairo_image_surface_get_width(surface), ph = cairo_image_surface_get_height(surface);
    cairo_save(cr);
    cairo_translate(cr, rect.x(), rect.y());
    cairo_scale(cr, rect.width() / pw, rect.height() / ph);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

// Where an image view puts its image.
Rect imageRect(const ImageView& view, Size image) {
    Rect b{0, 0, view.bounds().width(), view.bounds().height()};
    if (image.width <= 0 || image.height <= 0) return b;
    double sx = b.width() / image.width, sy = b.height() / image.height;
    switch (view.contentMode()) {
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            double s = view.contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double w = image.width * s, h = image.height * s;
            return {(b.width() - w) / 2, (b.height() - h) / 2, w, h};
        }
        case ContentMode::Center:
            return {(b.width() - image.width) / 2, (b.height() - image.height) / 2, image.width, image.height};
        default:
            return b;
    }
}

// The content the toolkit's own views show: images and text.
void drawBuiltInContent(cairo_t* cr, View& view) {
    Rect b{0, 0, view.bounds().width(), view.bounds().height()};
    if (auto* iv = dynamic_cast<ImageView*>(&view)) {
        if (auto image = iv->image()) drawImageIn(cr, *image, imageRect(*iv, image->size()));
    } else if (auto* label = dynamic_cast<Label*>(&view)) {
        drawTextIn(cr, label->text(), b, label->font(), label->textColor(), label->textAlignment(),
                   label->numberOfLines(), true);
    } else if (auto* field = dynamic_cast<TextField*>(&view)) {
        bool empty = field->text().empty();
        drawTextIn(cr, empty ? field->placeholder() : field->text(), b, field->font(),
                   empty ? Color::white(0.7) : field->textColor(), TextAlignment::Left, 1, true);
    } else if (auto* tv = dynamic_cast<TextView*>(&view)) {
        auto inset = tv->textContainerInset();
        drawTextIn(cr, tv->text(), b.insetBy({inset.top, inset.left + 5, inset.bottom, inset.right + 5}), tv->font(),
                   tv->textColor(), TextAlignment::Left, 0, false);
    }
}

void drawView(cairo_t* cr, GraphicsContext& context, View& view) {
    if (view.isHidden() || view.alpha() <= 0.01) return;
    auto frame = view.frame();
    Rect b{0, 0, frame.width(), frame.height()};
    cairo_save(cr);
    cairo_translate(cr, frame.x(), frame.y());
    bool group = view.alpha() < 1;
    if (group) cairo_push_group(cr);
    const auto& layer = view.layer();
    double radius = layer ? layer->cornerRadius() : 0;
    auto background = view.backgroundColor();
    if (!background && layer) background = layer->backgroundColor();
    if (auto* bar = dynamic_cast<NavigationBar*>(&view); bar && !background) background = bar->barTintColor();
    if (background && background->a > 0) {
        roundedPath(cr, b, radius);
        setColor(cr, *background);
        cairo_fill(cr);
    }
    if (layer && layer->contents()) drawImageIn(cr, *layer->contents(), b);
    bool clip = view.clipsToBounds() || (layer && layer->masksToBounds());
    cairo_save(cr);
    if (clip) {
        roundedPath(cr, b, radius);
        cairo_clip(cr);
    }
    {
        cairo_save(cr);
        CurrentContext scope(&context);
        view.draw(b);
        cairo_restore(cr);
    }
    drawBuiltInContent(cr, view);
    auto origin = view.bounds().origin;
    cairo_translate(cr, -origin.x, -origin.y);
    for (const auto& sub : view.subviews()) drawView(cr, context, *sub);
    cairo_restore(cr);
    if (layer && layer->borderWidth() > 0 && layer->borderColor()) {
        double w = layer->borderWidth();
        roundedPath(cr, b.insetBy({w / 2, w / 2, w / 2, w / 2}), std::max(0.0, radius - w / 2));
        cairo_set_line_width(cr, w);
        setColor(cr, *layer->borderColor());
        cairo_stroke(cr);
    }
    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, view.alpha());
    }
    cairo_restore(cr);
}
}  // namespace

void GraphicsContext::fillRect(const Rect& rect, const Color& color) { fillRoundedRect(rect, 0, color); }

void GraphicsContext::fillEllipse(const Rect& rect, const Color& color) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    auto* cr = impl_->cr;
    cairo_save(cr);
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
    auto* cr = impl_->cr;
    cairo_new_path(cr);
    for (const auto& e : path.elements()) {
        switch (e.type) {
        case BezierPath::ElementType::MoveTo: cairo_move_to(cr, e.point.x, e.point.y); break;
        case BezierPath::ElementType::LineTo: cairo_line_to(cr, e.point.x, e.point.y); break;
        case BezierPath::ElementType::CurveTo:
            cairo_curve_to(cr, e.control1.x, e.control1.y, e.control2.x, e.control2.y, e.point.x, e.point.y);
            break;
        case BezierPath::ElementType::Close: cairo_close_path(cr); break;
        }
    }
    setColor(cr, color);
    cairo_fill(cr);
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const Font& font, const Color& color,
                               TextAlignment alignment, int maxLines) {
    drawTextIn(impl_->cr, text, rect, font, color, alignment, maxLines, false);
}

void GraphicsContext::drawTextCentered(const std::string& text, const Rect& rect, const Font& font,
                                       const Color& color) {
    drawTextIn(impl_->cr, text, rect, font, color, TextAlignment::Center, 1, true);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) { drawImageIn(impl_->cr, image, rect); }

int Bitmap::countDifferent(int x0, int y0, int x1, int y1, std::uint32_t background) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += at(x, y) != background;
    return n;
}

std::optional<Bitmap> decodePng(const foundation::Data& png) {
    auto* surface = decodePngSurface(png);
    if (!surface) surface = decodeJpegSurface(png);
    if (!surface) return std::nullopt;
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
            auto un = [a](std::uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            bitmap.pixels.push_back((a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) |
                                    un(p & 0xFF));
        }
    }
    cairo_surface_destroy(image);
    return bitmap;
}

std::optional<Bitmap> readPng(const std::filesystem::path& path) {
    auto bytes = foundation::files::readFile(path);
    if (!bytes) return std::nullopt;
    return decodePng(foundation::Data(bytes->begin(), bytes->end()));
}

GraphicsContext* currentGraphicsContext() { return current(); }

std::shared_ptr<Image> drawImage(Size size, double scale, const std::function<void(GraphicsContext&)>& draw) {
    if (scale <= 0 || size.width <= 0 || size.height <= 0) return nullptr;
    auto* surface = makeSurface(size, scale);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    GraphicsContext::Impl impl{cr};
    GraphicsContext context(&impl);
    {
        CurrentContext scope(&context);
        if (draw) draw(context);
    }
    cairo_destroy(cr);
    auto png = encodePng(surface);
    cairo_surface_destroy(surface);
    return Image::fromData(png, scale);
}

foundation::Data pngData(const Image& image) {
    const auto& data = image.data();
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
    drawImageIn(cr, image, {0, 0, size.width, size.height});
    cairo_destroy(cr);
    // Nothing drawn (an image of no known format) gives no data.
    foundation::Data out;
    if (image.color() || !image.data().empty()) out = encodeJpeg(surface, int(std::lround(quality * 100)));
    cairo_surface_destroy(surface);
    return out;
}

foundation::Data renderToPngData(View& view, double scale) {
    auto size = view.bounds().size;
    if (scale <= 0 || size.width <= 0 || size.height <= 0) return {};
    view.layoutIfNeeded();
    auto* surface = makeSurface(size, scale);
    auto* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    GraphicsContext::Impl impl{cr};
    GraphicsContext context(&impl);
    // The view itself is drawn at the picture's origin.
    auto frame = view.frame();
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
    return foundation::files::writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), 0600);
}

bool writeKeyWindowPicture(const std::filesystem::path& path, double scale) {
    auto window = Application::shared().keyWindow();
    return window && renderToPng(*window, path, scale);
}

}  // namespace ui
