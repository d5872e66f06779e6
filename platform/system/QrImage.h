#pragma once

// QR images made by libqrencode: the bytes of a text in 8-bit mode at error
// correction level M, as a grey frame or a PNG with a quiet zone of four
// modules. Stateless; safe from any thread.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"
#include "platform/system/QrCodeReader.h"

namespace sys {

class QrImage {
public:
    // The code of `bytes`, each module `moduleSize` pixels (1 to 64) square.
    // nullopt (and a log line) when the bytes do not fit a QR code (about 2,300 bytes at level M).
    [[nodiscard]] static std::optional<GrayFrame> frame(std::string_view bytes, int moduleSize = 8);
    // The frame placed at the centre of a white frame of the given size
    // (at least the code's size); nullopt as above or when it does not fit.
    [[nodiscard]] static std::optional<GrayFrame> frameOnCanvas(std::string_view bytes, int moduleSize, int width,
                                                                int height);
    // The frame scaled to the given size without smoothing: each pixel takes
    // the value of the nearest source pixel. An empty frame for an empty
    // source or a size below 1.
    [[nodiscard]] static GrayFrame scaled(const GrayFrame& frame, int width, int height);
    // A grey frame as PNG bytes; nullopt when the encoder fails.
    [[nodiscard]] static std::optional<foundation::Data> png(const GrayFrame& frame);
    // Writes the code of `bytes` as a PNG file, whole (temporary file, then rename).
    [[nodiscard]] static bool writePng(std::string_view bytes, const std::filesystem::path& path, int moduleSize = 8);
};

}  // namespace sys
