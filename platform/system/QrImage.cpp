/*
 * Renders bytes as a QR code through libqrencode into a grey frame of 8-bit pixels (0 dark, 255
 * light) and turns such frames into PNG bytes through libpng. frame draws the code with a light
 * border; frameOnCanvas centres that frame on a larger white frame. scaled resamples any frame to
 * the nearest pixel, and writePng chains frame, png and an atomic file write. No state is kept
 * between calls.
 */
#include "platform/system/QrImage.h"

#include <png.h>
#include <qrencode.h>

#include <memory>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace sys {

namespace {
constexpr int kQuietZone = 4;
}

std::optional<GrayFrame> QrImage::frame(std::string_view bytes, int moduleSize) {
    if (moduleSize < 1 || moduleSize > 64) return std::nullopt;
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code) {
        PLATFORM_LOG(foundation::LogLevel::Warning,
                     "QR image: " + std::to_string(bytes.size()) + " bytes do not fit a QR code");
        return std::nullopt;
    }
    // Example: a 21-module code at moduleSize 8 gives 21 + 8 = 29 modules, so the frame is 232 ×
    // 232 pixels.
    const int modules = code->width + 2 * kQuietZone;
    GrayFrame frame;
    frame.width = frame.height = modules * moduleSize;
    frame.pixels.assign(std::size_t(frame.width) * std::size_t(frame.height), 255);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of each module byte decides dark (1) from light, and the other
            // bits are ignored.
            if (!(code->data[y * code->width + x] & 1)) continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                // The row and column are shifted by the quiet zone, so module (0, 0) starts at
                // pixel (32, 32) when moduleSize is 8.
                auto* row = frame.pixels.data() + std::size_t((y + kQuietZone) * moduleSize + dy) * frame.width;
                std::fill_n(row + (x + kQuietZone) * moduleSize, moduleSize, std::uint8_t{0});
            }
        }
    }
    return frame;
}

std::optional<GrayFrame> QrImage::frameOnCanvas(std::string_view bytes, int moduleSize, int width, int height) {
    auto code = frame(bytes, moduleSize);
    if (!code || code->width > width || code->height > height) return std::nullopt;
    GrayFrame canvas;
    canvas.width = width;
    canvas.height = height;
    canvas.pixels.assign(std::size_t(width) * std::size_t(height), 255);
    // Odd leftover space rounds down, so the extra pixel goes to the right or bottom. A 232-pixel
    // code on a 301-pixel canvas starts at 34 and leaves 35.
    const int left = (width - code->width) / 2, top = (height - code->height) / 2;
    for (int y = 0; y < code->height; ++y)
        std::copy_n(code->pixels.data() + std::size_t(y) * code->width, code->width,
                    canvas.pixels.data() + std::size_t(top + y) * width + left);
    return canvas;
}

GrayFrame QrImage::scaled(const GrayFrame& frame, int width, int height) {
    GrayFrame out;
    if (frame.width <= 0 || frame.height <= 0 || width < 1 || height < 1 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height))
        return out;
    out.width = width;
    out.height = height;
    out.pixels.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // Samples the source at the centre of each target pixel: sy = floor((2y + 1) × H / 2h).
        // Shrinking 10 rows to 4 picks rows 1, 3, 6 and 8, and the index always stays below H.
        // 64-bit arithmetic keeps the products from overflowing.
        const int sy = int((std::int64_t(y) * 2 + 1) * frame.height / (std::int64_t(height) * 2));
        for (int x = 0; x < width; ++x) {
            const int sx = int((std::int64_t(x) * 2 + 1) * frame.width / (std::int64_t(width) * 2));
            out.pixels[std::size_t(y) * width + x] = frame.pixels[std::size_t(sy) * frame.width + sx];
        }
    }
    return out;
}

std::optional<foundation::Data> QrImage::png(const GrayFrame& frame) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height))
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    image.format = PNG_FORMAT_GRAY;
    png_alloc_size_t size = 0;
    // This first call only learns the byte count the encoding needs. A row stride of 0 means rows
    // are packed at width bytes each.
    if (!png_image_write_get_memory_size(image, size, 0, frame.pixels.data(), 0, nullptr)) return std::nullopt;
    foundation::Data out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, frame.pixels.data(), 0, nullptr)) {
        PLATFORM_LOG(foundation::LogLevel::Warning, std::string("QR image: PNG encoder failed: ") + image.message);
        return std::nullopt;
    }
    out.resize(size);
    return out;
}

bool QrImage::writePng(std::string_view bytes, const std::filesystem::path& path, int moduleSize) {
    auto code = frame(bytes, moduleSize);
    // A code that does not fit or a failed encoding returns false before any file is touched.
    auto data = code ? png(*code) : std::nullopt;
    if (!data) return false;
    return foundation::files::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(data->data()),
                                                                         data->size()));
}

}  // namespace sys
