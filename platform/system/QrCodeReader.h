#pragma once

// Reading codes from pictures: a PNG file or PNG bytes become an 8-bit grey
// frame, and zbar finds every code in a frame (QR codes and the bar codes it
// knows), in the order it reports them. Types are named as the capture
// interfaces name them ("org.iso.QRCode", "org.gs1.EAN-13", ...).
// Stateless; safe from any thread.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

// The type name of QR codes.
inline constexpr const char* kMetadataObjectTypeQRCode = "org.iso.QRCode";

// A picture as the camera sees it: one grey byte per pixel, row by row.
struct GrayFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// One code found in a frame: its type name and its bytes as they were encoded
// (a QR code's bytes are not converted: UTF-8 stays UTF-8, raw bytes stay raw).
struct DecodedSymbol {
    std::string type;
    std::string text;
};

class QrCodeReader {
public:
    // nullopt (and a log line) when the file is missing, refused by
    // ui::readImageFile (no regular file, or too large), no PNG, or its header
    // is refused by ui::pixelSizeRefusal (more than ui::kLargestImagePixels);
    // `why` (when given) then says which.
    [[nodiscard]] static std::optional<GrayFrame> frameFromFile(const std::filesystem::path& path,
                                                                std::string* why = nullptr);
    [[nodiscard]] static std::optional<GrayFrame> frameFromPng(const foundation::Data& png);
    // Every code in the frame, in zbar's order; empty when there is none.
    static std::vector<DecodedSymbol> decode(const GrayFrame& frame);
};

}  // namespace sys
