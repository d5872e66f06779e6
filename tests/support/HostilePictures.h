#pragma once

// Pictures made to cost more than they seem, for the tests and benchmarks of
// the picture bounds: small generators, so no such file is kept in the tree.
// Header only: the benchmarks use it without the test support library.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Graphics.h"

namespace hostile {

inline void append(foundation::Data& d, std::initializer_list<std::uint8_t> bytes) { d.insert(d.end(), bytes); }
inline std::uint8_t hi(std::uint32_t v) { return std::uint8_t(v >> 8); }
inline std::uint8_t lo(std::uint32_t v) { return std::uint8_t(v); }

// The CRC of a PNG chunk (over its type and data).
inline std::uint32_t pngCrc(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG's signature, an IHDR claiming the size (8-bit RGBA) and the head of
// an IDAT, as far as libpng reads before the pixels; nothing after.
inline foundation::Data pngHeader(std::uint32_t width, std::uint32_t height) {
    foundation::Data d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    for (auto v : {width, height}) append(d, {std::uint8_t(v >> 24), std::uint8_t(v >> 16), hi(v), lo(v)});
    append(d, {8, 6, 0, 0, 0});  // depth, colour type, methods
    const auto crc = pngCrc(d.data() + 12, 17);
    append(d, {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), hi(crc), lo(crc)});
    append(d, {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
    return d;
}

// A PNG chunk of the type and data, its length and CRC around them.
inline void appendPngChunk(foundation::Data& d, std::string_view type, const foundation::Data& data) {
    const auto size = std::uint32_t(data.size());
    append(d, {std::uint8_t(size >> 24), std::uint8_t(size >> 16), hi(size), lo(size)});
    const std::size_t at = d.size();
    d.insert(d.end(), type.begin(), type.end());
    d.insert(d.end(), data.begin(), data.end());
    const auto crc = pngCrc(d.data() + at, d.size() - at);
    append(d, {std::uint8_t(crc >> 24), std::uint8_t(crc >> 16), hi(crc), lo(crc)});
}

// A whole 1 x 1 PNG of one RGB colour (0xRRGGBB) whose pixels come after `chunks`
// zTXt chunks, each of a text of `inflated` zero bytes deflated to a thousandth
// of that: small on disk, and a reader that inflates its texts inflates them all.
// Empty when zlib fails.
inline foundation::Data pngOfInflatingTexts(std::uint32_t rgb, int chunks, std::size_t inflated) {
    const auto deflated = [](const foundation::Data& bytes) {
        uLongf size = compressBound(uLong(bytes.size()));
        foundation::Data out(size);
        if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9) != Z_OK) return foundation::Data{};
        out.resize(size);
        return out;
    };
    foundation::Data d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    appendPngChunk(d, "IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});  // 1 x 1, 8-bit RGB
    foundation::Data text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};  // keyword, compression method
    const auto zeros = deflated(foundation::Data(inflated, 0));
    const auto pixel = deflated({0, std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb)});
    if (zeros.empty() || pixel.empty()) return {};
    text.insert(text.end(), zeros.begin(), zeros.end());
    for (int i = 0; i < chunks; ++i) appendPngChunk(d, "zTXt", text);
    appendPngChunk(d, "IDAT", pixel);
    appendPngChunk(d, "IEND", {});
    return d;
}

// A real JPEG of a small red picture whose baseline frame header is made to claim
// the size: libjpeg reads it through and fills the pixels its data lacks, so it
// decodes at the size claimed. Empty when the encoder wrote no baseline frame.
inline foundation::Data jpegClaiming(std::uint16_t width, std::uint16_t height) {
    auto small = ui::drawImage({16, 16}, 1, [](ui::GraphicsContext& c) { c.fillRect({0, 0, 16, 16}, ui::Color::red()); });
    auto jpeg = ui::jpegData(*small, 0.8);
    for (std::size_t p = 2; p + 9 < jpeg.size(); p += 2 + ((std::size_t(jpeg[p + 2]) << 8) | jpeg[p + 3])) {
        if (jpeg[p] != 0xFF || jpeg[p + 1] != 0xC0) continue;
        jpeg[p + 5] = hi(height), jpeg[p + 6] = lo(height);
        jpeg[p + 7] = hi(width), jpeg[p + 8] = lo(width);
        return jpeg;
    }
    return {};
}

// A JPEG that libjpeg decodes at 4096 x 4096 (66 KB). After its start comes a
// fill byte (FF) and then a comment; a reader that takes the fill byte for a
// marker reads the comment's marker as a length and lands inside the comment,
// on a frame header of 1 x 1 that libjpeg never sees.
inline foundation::Data jpegWithHiddenFrame() {
    const auto real = jpegClaiming(4096, 4096);
    if (real.size() < 2) return {};
    foundation::Data d = {0xFF, 0xD8, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF};  // start, fill, a comment of 65,535 bytes
    d.resize(5 + 0xFFFF, 0);
    const std::size_t landing = 4 + 0xFEFF;  // 2 + the marker FF FF + its "length" FE FF
    const std::uint8_t frame[] = {0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00};
    for (std::size_t i = 0; i < sizeof frame; ++i) d[landing + i] = frame[i];
    d.insert(d.end(), real.begin() + 2, real.end());
    return d;
}

// A progressive grey JPEG of side x side pixels with `scans` scans (a DC scan,
// then AC scans), none of which holds any data: 10 bytes a scan, and each scan
// is a pass over the whole picture for the decoder.
inline foundation::Data jpegOfEmptyScans(int scans, std::uint16_t side = 4096) {
    foundation::Data d = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};  // one quantisation table, all ones
    d.insert(d.end(), 64, 1);
    append(d, {0xFF, 0xC2, 0x00, 0x0B, 0x08, hi(side), lo(side), hi(side), lo(side), 0x01, 0x01, 0x11, 0x00});
    for (std::uint8_t tableClass : {0x00, 0x10}) {  // DC and AC tables of one code, "0" for the symbol 0
        append(d, {0xFF, 0xC4, 0x00, 0x14, tableClass, 1});
        d.insert(d.end(), 15, 0);
        d.push_back(0);
    }
    for (int i = 0; i < scans; ++i) {
        const bool dc = i == 0;
        append(d, {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, std::uint8_t(dc ? 0 : 1), std::uint8_t(dc ? 0 : 63), 0x00});
    }
    append(d, {0xFF, 0xD9});
    return d;
}

// A small real PNG of one colour.
inline foundation::Data smallPng(ui::Color colour, double side = 8) {
    auto image = ui::drawImage({side, side}, 1, [&](ui::GraphicsContext& c) { c.fillRect({0, 0, side, side}, colour); });
    return image ? ui::pngData(*image) : foundation::Data{};
}

}  // namespace hostile
