// Pictures decoded as the libraries that read them would: a PNG's pixels as
// cairo's own reader makes them and its grey frame as libpng's simplified
// reader makes it, over every kind of PNG; a PNG whose text chunks inflate to
// most of a gigabyte, read as an icon, a page's picture and a camera frame at
// the cost of its pixels; and CMYK and YCCK JPEGs drawn in their colours.

#include <gtest/gtest.h>

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/system/QrCodeReader.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/HtmlPage.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LumenhallTest.h"
#include "tests/ui/PageLog.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 13, kHeight = 11;  // odd sides: partial bytes of packed rows, short interlace passes

// One kind of PNG, written by libpng's own writer.
struct PngKind {
    const char* name;
    int colour;  // PNG_COLOR_TYPE_*
    int depth;
    bool interlaced = false;
    bool tRNS = false;    // a transparent grey or RGB value, or alpha for the palette
    bool chunks = false;  // gAMA, tEXt, zTXt, iTXt, a private chunk of 1 MiB, and a text after the pixels
    enum class Damage { None, NoIend, CutInPixels, TextCrc } damage = Damage::None;
};

// A sample of `bits` bits that varies over the picture (0 and the largest value included).
unsigned sampleAt(unsigned seed, int x, int y, int bits) {
    unsigned v = seed * 0x9E3779B9u + unsigned(y * kWidth + x);
    v = (v ^ (v >> 16)) * 0x7FEB352Du;
    v = (v ^ (v >> 15)) * 0x846CA68Bu;
    v ^= v >> 16;
    const unsigned most = (1u << bits) - 1;
    const unsigned pick = v % 7;
    return pick == 0 ? 0 : pick == 1 ? most : (v >> 8) & most;
}

foundation::Data writePng(const PngKind& kind) {
    foundation::Data out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int depth = kind.depth;
    const int samples = kind.colour == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                        : kind.colour == PNG_COLOR_TYPE_RGB     ? 3
                        : kind.colour == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                    : 1;
    std::vector<std::vector<png_byte>> rows(kHeight, std::vector<png_byte>(std::size_t(kWidth) * samples * 2 + 1));
    for (int y = 0; y < kHeight; ++y) {
        auto& row = rows[std::size_t(y)];
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kWidth; ++x)
            for (int s = 0; s < samples; ++s) {
                const unsigned v = sampleAt(unsigned(s + 1), x, y, depth);
                const int i = x * samples + s;
                if (depth == 16) {
                    row[std::size_t(i) * 2] = png_byte(v >> 8);
                    row[std::size_t(i) * 2 + 1] = png_byte(v);
                } else if (depth == 8) {
                    row[std::size_t(i)] = png_byte(v);
                } else {  // packed, first pixel in the high bits
                    const int bit = i * depth;
                    row[std::size_t(bit / 8)] |= png_byte(v << (8 - depth - bit % 8));
                }
            }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    png_color palette[256];
    png_byte alphas[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 73 + 5)};
        alphas[i] = png_byte(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : i * 29);
    }
    png_text texts[3] = {};
    char keyword[] = "Comment", text[] = "words that nothing reads";
    for (int i = 0; i < 3; ++i) {
        texts[i].key = keyword;
        texts[i].text = text;
        texts[i].text_length = sizeof text - 1;
        texts[i].compression = i == 0 ? PNG_TEXT_COMPRESSION_NONE : i == 1 ? PNG_TEXT_COMPRESSION_zTXt : PNG_ITXT_COMPRESSION_NONE;
    }
    png_unknown_chunk privateChunk{};
    std::memcpy(privateChunk.name, "prVt", 5);
    std::vector<png_byte> privateData(1u << 20, 7);  // past the reader's bound on the data of a chunk
    privateChunk.data = privateData.data();
    privateChunk.size = privateData.size();
    privateChunk.location = PNG_HAVE_IHDR;

    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, [](png_structp p, png_bytep data, png_size_t size) {
        auto* to = static_cast<foundation::Data*>(png_get_io_ptr(p));
        to->insert(to->end(), data, data + size);
    }, nullptr);
    png_set_IHDR(png, info, kWidth, kHeight, depth, kind.colour,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colour == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 1 << depth);
    if (kind.tRNS) {
        png_color_16 transparent{};  // a value that the pictures hold
        transparent.gray = png_uint_16(sampleAt(1, 2, 3, depth));
        transparent.red = png_uint_16(sampleAt(1, 2, 3, depth));
        transparent.green = png_uint_16(sampleAt(2, 2, 3, depth));
        transparent.blue = png_uint_16(sampleAt(3, 2, 3, depth));
        png_set_tRNS(png, info, alphas, kind.colour == PNG_COLOR_TYPE_PALETTE ? 1 << depth : 0, &transparent);
    }
    if (kind.chunks) {
        png_set_gAMA_fixed(png, info, 80000);
        png_set_text(png, info, texts, 3);
        png_set_unknown_chunks(png, info, &privateChunk, 1);
    }
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    if (kind.chunks) png_set_text(png, info, texts + 1, 1);  // written after the pixels
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);

    // Where the chunk of the type begins (its length), and where its CRC does.
    const auto chunkAt = [&](const char* type) {
        return std::size_t(std::search(out.begin(), out.end(), type, type + 4) - out.begin()) - 4;
    };
    const auto crcAt = [&](std::size_t at) {
        return at + 8 + ((std::size_t(out[at]) << 24) | (std::size_t(out[at + 1]) << 16) |
                         (std::size_t(out[at + 2]) << 8) | out[at + 3]);
    };
    switch (kind.damage) {
        case PngKind::Damage::None: break;
        case PngKind::Damage::NoIend: out.resize(chunkAt("IEND")); break;
        case PngKind::Damage::CutInPixels: out.resize(chunkAt("IDAT") + 16); break;
        case PngKind::Damage::TextCrc: out[crcAt(chunkAt("tEXt"))] ^= 1; break;
    }
    return out;
}

// The kinds of PNG: every colour type at every depth it has, interlaced ones,
// transparency by tRNS, the chunks the program never reads, and damage.
std::vector<PngKind> pngKinds() {
    using D = PngKind::Damage;
    std::vector<PngKind> kinds = {
        {"grey-1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey-2", PNG_COLOR_TYPE_GRAY, 2},
        {"grey-4", PNG_COLOR_TYPE_GRAY, 4},
        {"grey-8", PNG_COLOR_TYPE_GRAY, 8},
        {"grey-16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey-alpha-8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey-alpha-16", PNG_COLOR_TYPE_GRAY_ALPHA, 16},
        {"rgb-8", PNG_COLOR_TYPE_RGB, 8},
        {"rgb-16", PNG_COLOR_TYPE_RGB, 16},
        {"rgba-8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgba-16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"palette-1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette-2", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette-4", PNG_COLOR_TYPE_PALETTE, 4},
        {"palette-8", PNG_COLOR_TYPE_PALETTE, 8},
        {"grey-2-interlaced", PNG_COLOR_TYPE_GRAY, 2, true},
        {"rgb-8-interlaced", PNG_COLOR_TYPE_RGB, 8, true},
        {"rgba-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {"palette-4-interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"grey-4-tRNS", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey-16-tRNS", PNG_COLOR_TYPE_GRAY, 16, false, true},
        {"rgb-8-tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"rgb-16-tRNS", PNG_COLOR_TYPE_RGB, 16, false, true},
        {"palette-8-tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"rgb-8-chunks", PNG_COLOR_TYPE_RGB, 8, false, false, true},
        {"rgba-8-chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, true},
        {"grey-16-chunks", PNG_COLOR_TYPE_GRAY, 16, true, false, true},
        {"grey-16-chunks-flat", PNG_COLOR_TYPE_GRAY, 16, false, false, true},
        {"grey-16-interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
        {"grey-8-chunks-interlaced", PNG_COLOR_TYPE_GRAY, 8, true, false, true},
        {"palette-8-tRNS-chunks", PNG_COLOR_TYPE_PALETTE, 8, false, true, true},
        {"rgb-8-no-IEND", PNG_COLOR_TYPE_RGB, 8, false, false, false, D::NoIend},
        {"rgb-8-cut-in-pixels", PNG_COLOR_TYPE_RGB, 8, false, false, false, D::CutInPixels},
        {"rgb-8-text-crc", PNG_COLOR_TYPE_RGB, 8, false, false, true, D::TextCrc},
    };
    return kinds;
}

bool transparent(const PngKind& kind) { return kind.tRNS || (kind.colour & PNG_COLOR_MASK_ALPHA); }

// cairo's own PNG reader over the bytes; nullptr when it fails.
std::shared_ptr<cairo_surface_t> cairosReading(const foundation::Data& bytes) {
    struct Source {
        const foundation::Data* bytes;
        std::size_t at = 0;
    } source{&bytes};
    auto* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* out, unsigned int length) {
            auto* s = static_cast<Source*>(closure);
            if (length > s->bytes->size() - s->at) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(out, s->bytes->data() + s->at, length);
            s->at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &source);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return {surface, cairo_surface_destroy};
}

// libpng's simplified reader's grey frame of the bytes, on a buffer of zeros; nullopt when it fails.
std::optional<std::vector<std::uint8_t>> simplifiedGrey(const foundation::Data& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return pixels;
}

class PictureDecodeTest : public test::LumenhallTest {
protected:
    fs::path put(const std::string& name, const foundation::Data& bytes) {
        const auto path = root() / name;
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, std::string(bytes.begin(), bytes.end()), 0600));
        return path;
    }
};

TEST_F(PictureDecodeTest, EveryKindOfPngDecodesToTheSurfaceCairosOwnReaderMakes) {
    for (const auto& kind : pngKinds()) {
        SCOPED_TRACE(kind.name);
        const auto bytes = writePng(kind);
        ASSERT_FALSE(bytes.empty());
        const auto expected = cairosReading(bytes);
        auto image = ui::Image::fromData(bytes);
        ASSERT_TRUE(image) << "the header is read, whatever follows it";
        EXPECT_EQ(image->size(), (ui::Size{kWidth, kHeight}));
        const auto got = ui::decodeImageSurface(*image);
        ASSERT_EQ(static_cast<bool>(got), static_cast<bool>(expected));
        const bool damaged = kind.damage == PngKind::Damage::NoIend || kind.damage == PngKind::Damage::CutInPixels;
        EXPECT_EQ(static_cast<bool>(got), !damaged);
        if (!got) continue;
        ASSERT_EQ(cairo_image_surface_get_format(got.get()), cairo_image_surface_get_format(expected.get()));
        EXPECT_EQ(cairo_image_surface_get_format(got.get()), transparent(kind) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24);
        ASSERT_EQ(cairo_image_surface_get_width(got.get()), kWidth);
        ASSERT_EQ(cairo_image_surface_get_height(got.get()), kHeight);
        const int stride = cairo_image_surface_get_stride(got.get());
        ASSERT_EQ(stride, cairo_image_surface_get_stride(expected.get()));
        cairo_surface_flush(got.get());
        cairo_surface_flush(expected.get());
        for (int y = 0; y < kHeight; ++y) {
            const auto* mine = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(got.get()) + y * stride);
            const auto* theirs =
                reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(expected.get()) + y * stride);
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(mine[x], theirs[x]) << "at " << x << ", " << y;
        }
    }
}

TEST_F(PictureDecodeTest, EveryKindOfPngGivesTheGreyFrameOfLibpngsSimplifiedReader) {
    // Partly transparent pixels, which the simplified reader lays over black by
    // tables of light, come within a level of it. It places the pixels of some
    // interlaced pictures wrongly (16-bit grey): an interlaced picture is held
    // to its reading of the same pixels not interlaced.
    for (const auto& kind : pngKinds()) {
        SCOPED_TRACE(kind.name);
        const auto bytes = writePng(kind);
        auto flat = kind;
        flat.interlaced = false;
        const auto expected = simplifiedGrey(writePng(flat));
        const auto got = sys::QrCodeReader::frameFromPng(bytes);
        ASSERT_EQ(static_cast<bool>(got), static_cast<bool>(expected));
        EXPECT_EQ(static_cast<bool>(got), kind.damage != PngKind::Damage::CutInPixels);
        if (!got) continue;
        ASSERT_EQ(got->width, kWidth);
        ASSERT_EQ(got->height, kHeight);
        ASSERT_EQ(got->pixels.size(), expected->size());
        int most = 0;
        for (std::size_t i = 0; i < expected->size(); ++i)
            most = std::max(most, std::abs(int(got->pixels[i]) - int((*expected)[i])));
        EXPECT_LE(most, transparent(kind) ? 1 : 0);
    }
}

TEST_F(PictureDecodeTest, APngWhoseTextsInflateToMostOfAGigabyteIsReadAtTheCostOfItsPixels) {
    // A hundred zTXt chunks of 7.9 MB of zeros each (below libpng's bound on one
    // chunk), 770 KB on disk, before the one pixel of 0x204060.
    const std::uint32_t colour = 0x204060;
    const auto bytes = hostile::pngOfInflatingTexts(colour, 100, 7'900'000);
    ASSERT_GT(bytes.size(), 700'000u);
    const auto file = put("texts.png", bytes);

    EXPECT_EQ(ui::headerPixelSize(bytes), (ui::Size{1, 1}));
    std::string why;
    const auto fromData = ui::Image::fromData(bytes, 1, &why);
    ASSERT_TRUE(fromData) << why;
    const auto fromFile = ui::Image::fromFile(file, 1, &why);
    ASSERT_TRUE(fromFile) << why;
    for (const auto& image : {fromData, fromFile}) {
        EXPECT_EQ(image->size(), (ui::Size{1, 1}));
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 8, 8});
        view->setImage(image);
        const auto drawn = ui::decodePng(ui::renderToPngData(*view, 1));
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->at(4, 4) & 0xFFFFFF, colour) << std::hex << drawn->at(4, 4);
    }
    const auto pixels = ui::readPng(file);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->pixels, std::vector<std::uint32_t>{0xFF000000u | colour});

    // A camera frame of it: the grey of its pixel, as without the texts.
    const auto frame = sys::QrCodeReader::frameFromFile(file, &why);
    ASSERT_TRUE(frame) << why;
    EXPECT_EQ(frame->width, 1);
    EXPECT_EQ(frame->pixels, simplifiedGrey(hostile::pngOfInflatingTexts(colour, 0, 0)));

    // A page's picture: sized from its header, drawn in its colour.
    uitests::PageLog log(" not decoded");
    ui::HtmlPage page("<p>text</p><img src=\"texts.png\" width=\"40\" height=\"40\">",
                      ui::fileUrlOfPath(root() / "page.html"));
    EXPECT_EQ(page.text().rfind("text", 0), 0u) << page.text();
    bool drawn = false;
    const auto picture = ui::drawImage({120, 120}, 1, [&](ui::GraphicsContext& c) {
        c.fillRect({0, 0, 120, 120}, ui::Color::white());
        drawn = page.draw(c, {0, 0, 120, 120});
    });
    ASSERT_TRUE(drawn);
    const auto shown = ui::decodePng(ui::pngData(*picture));
    ASSERT_TRUE(shown);
    // The one pixel stretched over 40 x 40, blended into the white page towards its edges: its colour in the middle.
    int inColour = 0;
    for (auto p : shown->pixels) {
        bool near = true;
        for (int shift : {0, 8, 16}) near = near && std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) <= 3;
        inColour += near;
    }
    EXPECT_GE(inColour, 1);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// A 32 x 16 JPEG whose left half is one CMYK colour and right half another,
// written by libjpeg from CMYK samples: as they are, with Adobe's marker and
// its inverted samples, or as YCCK (which Adobe's marker always comes with).
enum class Cmyk { Plain, Adobe, Ycck };
foundation::Data cmykJpeg(Cmyk kind, const std::uint8_t left[4], const std::uint8_t right[4]) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = 32;
    info.image_height = 16;
    info.input_components = 4;
    info.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, kind == Cmyk::Ycck ? JCS_YCCK : JCS_CMYK);
    if (kind == Cmyk::Plain) info.write_Adobe_marker = FALSE;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(32 * 4);
    for (int x = 0; x < 32; ++x)
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t ink = (x < 16 ? left : right)[i];
            row[std::size_t(x) * 4 + std::size_t(i)] = JSAMPLE(kind == Cmyk::Plain ? ink : 255 - ink);
        }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    foundation::Data data(out, out + size);
    std::free(out);
    return data;
}

TEST_F(PictureDecodeTest, CmykAndYcckJpegsAreDrawnInTheirColours) {
    // Red (no cyan, full magenta and yellow) beside a grey of half black over a little cyan.
    const std::uint8_t red[4] = {0, 255, 255, 0}, grey[4] = {40, 0, 0, 128};
    const std::uint32_t redRgb = 0xFF0000, greyRgb = 0x6B7F7F;  // 255 (1 - C) (1 - K)
    const struct {
        const char* name;
        Cmyk kind;
    } cases[] = {{"cmyk", Cmyk::Plain}, {"adobe-cmyk", Cmyk::Adobe}, {"ycck", Cmyk::Ycck}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitests::PageLog log(" not decoded");
        const auto bytes = cmykJpeg(c.kind, red, grey);
        EXPECT_EQ(ui::headerPixelSize(bytes), (ui::Size{32, 16}));
        const auto file = put(std::string(c.name) + ".jpg", bytes);
        std::string why;
        const auto image = ui::Image::fromFile(file, 1, &why);
        ASSERT_TRUE(image) << why;
        EXPECT_EQ(image->size(), (ui::Size{32, 16}));
        auto view = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 32, 16});
        view->setImage(image);
        const auto drawn = ui::decodePng(ui::renderToPngData(*view, 1));
        ASSERT_TRUE(drawn);
        for (const auto& [x, rgb] : {std::pair{4, redRgb}, std::pair{27, greyRgb}})
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int((drawn->at(x, 8) >> shift) & 0xFF), int((rgb >> shift) & 0xFF), 6)
                    << std::hex << drawn->at(x, 8) << " at " << std::dec << x;
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
}

}  // namespace
