// The pixel bound of every picture decoded: Image refuses a PNG or JPEG whose
// header, as its decoder reads it, claims more than ui::kLargestImagePixels (or
// nothing), and the decoders refuse such bytes before they allocate a pixel,
// with a log line; a progressive JPEG is held to a bound of scans as well.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "platform/system/QrImage.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/LogCapture.h"
#include "tests/support/LumenhallTest.h"

namespace {

using hostile::jpegClaiming;
using hostile::pngHeader;

// A whole grey PNG of the size, every pixel written.
foundation::Data wholePng(int width, int height) {
    sys::GrayFrame frame{width, height, std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height), 200)};
    return sys::QrImage::png(frame).value_or(foundation::Data{});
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
        {"png-wide", pngHeader(1000000, 17), "claims 1000000 x 17 pixels" + over},
        {"png-4096", pngHeader(4096, 4096), ""},
        {"jpeg-65500", jpegClaiming(65500, 65500), "claims 65500 x 65500 pixels" + over},
        {"jpeg-4097", jpegClaiming(4096, 4097), "claims 4096 x 4097 pixels" + over},
        {"jpeg-4096", jpegClaiming(4096, 4096), ""},
        // a fill byte before a comment that hides a 1 x 1 frame header: libjpeg reads 4096 x 4096
        {"jpeg-hidden-frame", hostile::jpegWithHiddenFrame(), ""},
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
    // Bytes from which the decoder itself reads no header are no picture, whatever they seem to claim.
    auto noIhdr = pngHeader(16, 16);
    noIhdr[12] = 'X';
    auto badCrc = pngHeader(16, 16);
    badCrc[29] ^= 1;
    const auto png = pngHeader(16, 16);
    const foundation::Data pngCut(png.begin(), png.begin() + 30);
    const auto jpeg = jpegClaiming(16, 16);
    const struct {
        const char* name;
        foundation::Data bytes;
    } unreadable[] = {
        {"neither", {1, 2, 3}},
        {"png-no-ihdr", noIhdr},
        {"png-ihdr-crc", badCrc},
        {"png-zero", pngHeader(0, 16)},
        {"png-over-libpng", pngHeader(16777217, 1)},  // libpng reads no side over 1,000,000
        {"png-cut", pngCut},
        {"jpeg-zero", jpegClaiming(16, 0)},
        {"jpeg-over-libjpeg", jpegClaiming(65535, 65535)},  // libjpeg reads no side over 65500
        {"jpeg-cut", foundation::Data(jpeg.begin(), jpeg.begin() + 40)},
    };
    for (const auto& c : unreadable) {
        std::string why;
        EXPECT_FALSE(ui::Image::fromData(c.bytes, 1, &why)) << c.name;
        EXPECT_EQ(why, "the data is no PNG or JPEG picture") << c.name;
        EXPECT_FALSE(ui::headerPixelSize(c.bytes)) << c.name;
    }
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
        {"png-4096", pngHeader(4096, 4096), ""},
        // libjpeg itself refuses more than 65500 on a side
        {"jpeg-65500", jpegClaiming(65500, 65500), "JPEG not decoded: the picture claims 65500 x 65500" + over},
        {"jpeg-4097", jpegClaiming(4096, 4097), "JPEG not decoded: the picture claims 4096 x 4097" + over},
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

// A progressive JPEG is decoded in a pass over the whole picture for each scan: past
// 100 scans it is refused while it is decoded, with a log line. 10,000 empty scans
// of 4096 x 4096 in 100 KB would hold the decoder for half a minute.
TEST_F(ImageBound, AProgressiveJpegOfMoreScansThanTheBoundIsRefusedAsItIsDecoded) {
    const struct {
        const char* name;
        foundation::Data bytes;
        bool decoded;
    } cases[] = {
        {"100-scans", hostile::jpegOfEmptyScans(100, 64), true},
        {"101-scans", hostile::jpegOfEmptyScans(101, 64), false},
        {"10000-scans", hostile::jpegOfEmptyScans(10000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log(root() / c.name);
        ASSERT_TRUE(ui::Image::fromData(c.bytes)) << "the header is within the bound";
        const auto bitmap = ui::decodePng(c.bytes);
        EXPECT_EQ(static_cast<bool>(bitmap), c.decoded);
        if (bitmap) {
            EXPECT_EQ(bitmap->width, 64);
        }
        EXPECT_EQ(log.text().find("JPEG not decoded: the picture has more than 100 scans") != std::string::npos,
                  !c.decoded)
            << log.text();
    }
}

}  // namespace
