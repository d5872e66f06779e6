// The pixel bound of every picture decoded: Image refuses a PNG or JPEG whose
// header claims more than ui::kLargestImagePixels (or nothing), and the
// decoders refuse such bytes before they allocate a pixel, with a log line.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/system/QrImage.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace {

// A PNG's signature and an IHDR claiming the size (8-bit RGBA), and nothing after.
foundation::Data pngHeader(std::uint32_t width, std::uint32_t height) {
    foundation::Data d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (auto v : {width, height})
        for (int shift : {24, 16, 8, 0}) d.push_back(std::uint8_t(v >> shift));
    d.insert(d.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});  // depth, colour type, methods, CRC
    return d;
}

// A JPEG's start and a baseline frame header claiming the size (three components), and nothing after.
foundation::Data jpegHeader(std::uint16_t width, std::uint16_t height) {
    auto hi = [](std::uint16_t v) { return std::uint8_t(v >> 8); };
    auto lo = [](std::uint16_t v) { return std::uint8_t(v); };
    return {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, hi(height), lo(height), hi(width), lo(width),
            3,    1,    0x22, 0,    2,    0x11, 1,    3,         0x11,      1};
}

// A whole grey PNG of the size, every pixel written.
foundation::Data wholePng(int width, int height) {
    sys::GrayFrame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), 200)};
    return sys::QrImage::png(frame).value_or(foundation::Data{});
}

// A real JPEG of a small picture whose frame header is made to claim the size: libjpeg
// reads it through and fills the pixels its data lacks, so it decodes at the size claimed.
foundation::Data jpegClaiming(std::uint16_t width, std::uint16_t height) {
    auto small = ui::drawImage({16, 16}, 1, [](ui::GraphicsContext& c) { c.fillRect({0, 0, 16, 16}, ui::Color::red()); });
    auto jpeg = ui::jpegData(*small, 0.8);
    for (std::size_t p = 2; p + 9 < jpeg.size(); p += 2 + ((std::size_t(jpeg[p + 2]) << 8) | jpeg[p + 3])) {
        if (jpeg[p] != 0xFF || jpeg[p + 1] != 0xC0) continue;
        jpeg[p + 5] = std::uint8_t(height >> 8), jpeg[p + 6] = std::uint8_t(height);
        jpeg[p + 7] = std::uint8_t(width >> 8), jpeg[p + 8] = std::uint8_t(width);
        return jpeg;
    }
    ADD_FAILURE() << "no baseline frame header in the JPEG";
    return {};
}

class ImageBound : public test::LumenhallTest {};

TEST_F(ImageBound, FromDataAndFromFileReadTheHeaderAndRefuseTooManyPixelsOrNone) {
    const std::string over = ", more than 4096 x 4096";
    const struct {
        const char* name;
        foundation::Data bytes;
        std::string refusal;  // empty: accepted
    } cases[] = {
        {"png-65535", pngHeader(65535, 65535), "claims 65535 x 65535 pixels" + over},
        {"png-4097", pngHeader(4097, 4096), "claims 4097 x 4096 pixels" + over},
        {"png-wide", pngHeader(16777217, 1), "claims 16777217 x 1 pixels" + over},
        {"png-4096", pngHeader(4096, 4096), ""},
        {"png-zero", pngHeader(0, 16), "claims 0 x 16 pixels"},
        {"jpeg-65535", jpegHeader(65535, 65535), "claims 65535 x 65535 pixels" + over},
        {"jpeg-4097", jpegHeader(4096, 4097), "claims 4096 x 4097 pixels" + over},
        {"jpeg-4096", jpegHeader(4096, 4096), ""},
        {"jpeg-zero", jpegHeader(16, 0), "claims 16 x 0 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why = "unchanged";
        auto image = ui::Image::fromData(c.bytes, 2, &why);
        EXPECT_EQ(static_cast<bool>(image), c.refusal.empty());
        EXPECT_EQ(why, c.refusal.empty() ? "" : "the picture " + c.refusal);
        if (image) {
            EXPECT_EQ(image->size(), (ui::Size{2048, 2048})) << "pixels over the scale";
        }

        const auto path = root() / c.name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                    std::streamsize(c.bytes.size()));
        why = "unchanged";
        EXPECT_EQ(static_cast<bool>(ui::Image::fromFile(path, 1, &why)), c.refusal.empty());
        EXPECT_EQ(why, c.refusal.empty() ? "" : path.string() + " " + c.refusal);
    }
    std::string why;
    EXPECT_FALSE(ui::Image::fromData(foundation::Data{1, 2, 3}, 1, &why));
    EXPECT_EQ(why, "the data is no PNG or JPEG picture");
    auto noIhdr = pngHeader(16, 16);
    noIhdr[12] = 'X';
    EXPECT_FALSE(ui::Image::fromData(noIhdr)) << "libpng reads nothing before the IHDR";
}

// Bytes that never came through Image: the decoders check the header themselves. The
// pictures over the bound are whole (they would decode) or claim the most pixels their
// format allows; each is refused with a log line that says so, before anything is
// allocated for it. A header of exactly 4096 x 4096 passes the bound and reaches the
// decoder, which finds no pixels after it. A JPEG within the bound but wider than a
// surface can be is refused too, rather than written into a surface that was not made.
TEST_F(ImageBound, DecodersRefuseAHeaderOverTheBoundBeforeTheyAllocate) {
    const std::string over = " pixels, more than 4096 x 4096";
    const struct {
        const char* name;
        foundation::Data bytes;
        std::string logged;  // the refusal's log line; empty: none, the bound lets it through
    } cases[] = {
        {"png-65535", pngHeader(65535, 65535), "PNG not decoded: the picture claims 65535 x 65535" + over},
        {"png-4097", wholePng(4097, 4096), "PNG not decoded: the picture claims 4097 x 4096" + over},
        {"png-zero", pngHeader(0, 16), "PNG not decoded: the picture claims 0 x 16 pixels"},
        {"png-4096", pngHeader(4096, 4096), ""},
        // libjpeg itself refuses more than 65500 on a side
        {"jpeg-65500", jpegClaiming(65500, 65500), "JPEG not decoded: the picture claims 65500 x 65500" + over},
        {"jpeg-4097", jpegClaiming(4096, 4097), "JPEG not decoded: the picture claims 4096 x 4097" + over},
        {"jpeg-4096", jpegHeader(4096, 4096), ""},
        // within the bound, but wider than a surface can be
        {"jpeg-40000", jpegClaiming(40000, 1), "JPEG not decoded: no surface of 40000 x 1 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        test::LogCapture log(root() / c.name);
        EXPECT_FALSE(ui::decodePng(c.bytes));
        if (c.logged.empty()) {
            EXPECT_EQ(log.text().find("not decoded"), std::string::npos) << log.text();
        } else {
            EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        }
    }
    // A file read back goes through the same decoder.
    const auto path = root() / "huge.png";
    const auto huge = pngHeader(65535, 65535);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(huge.data()), std::streamsize(huge.size()));
    test::LogCapture log(root() / "read");
    EXPECT_FALSE(ui::readPng(path));
    EXPECT_NE(log.text().find("PNG not decoded: the picture claims 65535 x 65535" + over), std::string::npos)
        << log.text();
}

}  // namespace
