#include "platform/ui/PngReader.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>

namespace ui {

namespace {

// libpng's bound on the data of one chunk (its own default depends on how it
// was built). The chunks read (header, palette, transparency, colour) are a
// few hundred bytes; a longer chunk of any kind draws a warning, ignored as
// every warning is, and the compressed chunks that could inflate are not read.
constexpr png_alloc_size_t kMostChunkBytes = 256u << 10;

// The colour chunks that decide a grey frame's grey.
constexpr png_byte kColourChunks[] = {'c', 'H', 'R', 'M', '\0', 'g', 'A', 'M', 'A', '\0', 's', 'R', 'G', 'B', '\0'};

}  // namespace

struct PngReader::Png {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const foundation::Data* data = nullptr;
    std::size_t at = 0;
    std::string message;  // libpng's, of the error that ended a step
    bool decoded = false;
};

namespace {

using Png = PngReader::Png;

void readBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* p = static_cast<Png*>(png_get_io_ptr(png));
    if (length > p->data->size() - p->at) png_error(png, "the data ends before the picture does");
    std::memcpy(out, p->data->data() + p->at, length);
    p->at += length;
}

// Errors end the step that met them (see run); warnings are ignored, as cairo's reader ignores them.
void fail(png_structp png, png_const_charp message) {
    static_cast<Png*>(png_get_error_ptr(png))->message = message && *message ? message : "libpng failed";
    png_longjmp(png, 1);
}
void ignore(png_structp, png_const_charp) {}

// Runs one step of libpng calls; false when libpng reported an error in it. A
// step keeps only plain values in its own frame: libpng's errors jump out of it.
template <typename Arg>
bool run(Png& p, void (*step)(Png&, Arg&), Arg& arg) {
    if (setjmp(png_jmpbuf(p.png))) return false;
    step(p, arg);
    return true;
}

void readInfo(Png& p, PngReader::Chunks& chunks) {
    png_set_read_fn(p.png, &p, readBytes);
    png_set_chunk_malloc_max(p.png, kMostChunkBytes);
    // Unknown chunks and every chunk libpng knows but IHDR, PLTE, tRNS, IDAT and IEND: passed over unread.
    png_set_keep_unknown_chunks(p.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    if (chunks == PngReader::Chunks::Colour)
        png_set_keep_unknown_chunks(p.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kColourChunks, int(sizeof kColourChunks / 5));
    png_read_info(p.png, p.info);
}

// a * c / 255, rounded to the nearest.
inline std::uint32_t scaled(std::uint32_t a, std::uint32_t c) {
    const std::uint32_t t = a * c + 0x80;
    return (t + (t >> 8)) >> 8;
}

// RGBA bytes into cairo's premultiplied ARGB32 pixels, in place.
void toPremultiplied(png_structp, png_row_infop row, png_bytep bytes) {
    for (png_size_t i = 0; i + 4 <= row->rowbytes; i += 4) {
        png_bytep px = bytes + i;
        const std::uint32_t a = px[3];
        std::uint32_t argb = 0;
        if (a == 0xFF)
            argb = 0xFF000000u | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
        else if (a != 0)
            argb = (a << 24) | (scaled(a, px[0]) << 16) | (scaled(a, px[1]) << 8) | scaled(a, px[2]);
        std::memcpy(px, &argb, sizeof argb);
    }
}

// RGB bytes and a filler into cairo's RGB24 pixels, in place.
void toOpaque(png_structp, png_row_infop row, png_bytep bytes) {
    for (png_size_t i = 0; i + 4 <= row->rowbytes; i += 4) {
        png_bytep px = bytes + i;
        const std::uint32_t xrgb = 0xFF000000u | (std::uint32_t(px[0]) << 16) | (std::uint32_t(px[1]) << 8) | px[2];
        std::memcpy(px, &xrgb, sizeof xrgb);
    }
}

// The transforms of cairo's reader: 8-bit RGB with a filler, or RGBA.
void setUpSurface(Png& p, cairo_format_t& format) {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(p.png, p.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(p.png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(p.png);
    if (png_get_valid(p.png, p.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p.png);
    if (depth == 16) png_set_strip_16(p.png);
    if (depth < 8) png_set_packing(p.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p.png);
    if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(p.png);
    png_set_filler(p.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(p.png, p.info);
    png_get_IHDR(p.png, p.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA))
        png_error(p.png, "the pixels do not become 8-bit RGB");
    format = colour == PNG_COLOR_TYPE_RGB_ALPHA ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
    png_set_read_user_transform_fn(p.png, format == CAIRO_FORMAT_ARGB32 ? toPremultiplied : toOpaque);
}

// How a grey frame is made of what libpng gives, as the simplified reader makes it.
enum class GreyFrom {
    Grey,         // grey samples as they are
    GreyOnBlack,  // grey and alpha, partly transparent greys linear and premultiplied
    ColourOnBlack // grey (of colour) and alpha, straight
};

// The transforms of libpng's simplified reader for PNG_FORMAT_GRAY without a
// background: transparency is kept and laid over black here (layOverBlack).
void setUpGrey(Png& p, GreyFrom& from) {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(p.png, p.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const bool transparent = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(p.png, p.info, PNG_INFO_tRNS);
    const bool coloured = (colour & PNG_COLOR_MASK_COLOR) != 0;
    png_set_expand(p.png);
    if (coloured)
        png_set_rgb_to_gray_fixed(p.png, PNG_ERROR_ACTION_NONE, PNG_RGB_TO_GRAY_DEFAULT, PNG_RGB_TO_GRAY_DEFAULT);
    // The samples' gamma when the file gives none: 16-bit ones linear, others sRGB.
    png_set_alpha_mode_fixed(p.png, PNG_ALPHA_PNG, depth == 16 ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (depth == 16) png_set_scale_16(p.png);
    from = !transparent ? GreyFrom::Grey : coloured ? GreyFrom::ColourOnBlack : GreyFrom::GreyOnBlack;
    png_set_alpha_mode_fixed(p.png, from == GreyFrom::GreyOnBlack ? PNG_ALPHA_OPTIMIZED : PNG_ALPHA_PNG,
                             PNG_DEFAULT_sRGB);
    png_set_interlace_handling(p.png);
    png_read_update_info(p.png, p.info);
    if (png_get_bit_depth(p.png, p.info) != 8 || png_get_channels(p.png, p.info) != (transparent ? 2 : 1))
        png_error(p.png, "the pixels do not become 8-bit grey");
}

// Light of an 8-bit sRGB value, from 0 to 65535.
std::uint32_t lightOf(std::uint8_t srgb) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[std::size_t(i)] = std::uint32_t(std::lround(
                65535 * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4))));
        }
        return t;
    }();
    return table[srgb];
}

// The 8-bit sRGB value of light from 0 to 1.
std::uint8_t srgbOf(double light) {
    const double v = light <= 0.0031308 ? light * 12.92 : 1.055 * std::pow(light, 1 / 2.4) - 0.055;
    return std::uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Grey and alpha pairs laid over black: opaque greys as they are, partly
// transparent ones by their light.
void layOverBlack(GreyFrom from, const std::vector<std::uint8_t>& pairs, std::vector<std::uint8_t>& grey) {
    for (std::size_t i = 0; i < grey.size(); ++i) {
        const std::uint32_t g = pairs[2 * i], a = pairs[2 * i + 1];
        if (a == 0xFF || a == 0) {
            grey[i] = a ? std::uint8_t(g) : 0;
            continue;
        }
        // Linear and premultiplied already, or sRGB and straight.
        const double light = from == GreyFrom::GreyOnBlack ? g / 255.0 : lightOf(std::uint8_t(g)) * a / (65535.0 * 255);
        grey[i] = srgbOf(light);
    }
}

struct Rows {
    png_bytepp rows;
    bool toEnd;  // read the chunks after the pixels up to IEND
};
void readRows(Png& p, Rows& rows) {
    png_read_image(p.png, rows.rows);
    if (rows.toEnd) png_read_end(p.png, p.info);
}

}  // namespace

PngReader::PngReader(const foundation::Data& data, Chunks chunks) : png_(std::make_unique<Png>()) {
    png_->data = &data;
    png_->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, png_.get(), fail, ignore);
    if (png_->png) png_->info = png_create_info_struct(png_->png);
    if (!png_->info) {
        error_ = "libpng has no memory for a reader";
        return;
    }
    if (!run(*png_, readInfo, chunks)) {
        error_ = png_->message;
        return;
    }
    size_ = Size{double(png_get_image_width(png_->png, png_->info)), double(png_get_image_height(png_->png, png_->info))};
}

PngReader::~PngReader() {
    if (png_->png) png_destroy_read_struct(&png_->png, png_->info ? &png_->info : nullptr, nullptr);
}

cairo_surface_t* PngReader::decodeSurface() {
    if (!size_ || png_->decoded) return nullptr;
    png_->decoded = true;
    cairo_format_t format = CAIRO_FORMAT_INVALID;
    if (!run(*png_, setUpSurface, format)) {
        error_ = png_->message;
        return nullptr;
    }
    const int width = int(size_->width), height = int(size_->height);
    cairo_surface_t* surface = cairo_image_surface_create(format, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error_ = "no surface of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels + y * stride;
    Rows read{rows.data(), true};
    if (!run(*png_, readRows, read)) {
        error_ = png_->message;
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_mark_dirty(surface);
    return surface;
}

std::optional<std::vector<std::uint8_t>> PngReader::decodeGrey() {
    if (!size_ || png_->decoded) return std::nullopt;
    png_->decoded = true;
    GreyFrom from = GreyFrom::Grey;
    if (!run(*png_, setUpGrey, from)) {
        error_ = png_->message;
        return std::nullopt;
    }
    const std::size_t width = std::size_t(size_->width), height = std::size_t(size_->height);
    const std::size_t channels = from == GreyFrom::Grey ? 1 : 2;
    std::vector<std::uint8_t> pixels(width * height * channels);
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * width * channels;
    Rows read{rows.data(), false};  // as the simplified reader, which stops after the pixels
    if (!run(*png_, readRows, read)) {
        error_ = png_->message;
        return std::nullopt;
    }
    if (from == GreyFrom::Grey) return pixels;
    std::vector<std::uint8_t> grey(width * height);
    layOverBlack(from, pixels, grey);
    return grey;
}

}  // namespace ui
