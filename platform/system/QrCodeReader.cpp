/*
 * Converts PNG bytes or a PNG file into an 8-bit grey frame and scans a frame with zbar. Headers
 * whose size ui::pixelSizeRefusal rejects are refused before any pixel is decoded. decode makes a
 * fresh scanner and image on each call, enables every symbology and reads QR codes as raw bytes.
 * It maps zbar's symbol types to capture type names, so calls share no state.
 */
#include "platform/system/QrCodeReader.h"

#include <zbar.h>

using namespace zbar;  // its C interface, declared in this namespace under C++

#include <memory>

#include "platform/foundation/Log.h"
#include "platform/ui/Image.h"
#include "platform/ui/PngReader.h"

namespace sys {

namespace {

std::string typeName(zbar_symbol_type_t type) {
    switch (type) {
    case ZBAR_QRCODE: return kMetadataObjectTypeQRCode;
    case ZBAR_EAN13: return "org.gs1.EAN-13";
    case ZBAR_EAN8: return "org.gs1.EAN-8";
    case ZBAR_UPCE: return "org.gs1.UPC-E";
    case ZBAR_CODE39: return "org.iso.Code39";
    case ZBAR_CODE93: return "com.intermec.Code93";
    case ZBAR_CODE128: return "org.iso.Code128";
    case ZBAR_PDF417: return "org.iso.PDF417";
    case ZBAR_I25: return "org.ansi.Interleaved2of5";
    // Other symbologies get zbar's own name after a "zbar." prefix.
    default: return std::string("zbar.") + zbar_get_symbol_name(type);
    }
}

// The grey frame of PNG bytes; nullopt (and a log line) when there is none, with `why` saying
// why to follow the picture's name. The size is checked from the header, before any pixel is read.
std::optional<GrayFrame> grayFrame(const foundation::Data& png, std::string& why) {
    // Preset so that every early return leaves a reason; cleared only on success.
    why = "is no PNG picture";
    ui::PngReader reader(png, ui::PngReader::Chunks::Colour);
    const auto size = reader.size();
    if (!size) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "picture: no PNG (" + std::to_string(png.size()) + " bytes)");
        return std::nullopt;
    }
    if (auto refused = ui::pixelSizeRefusal(size->width, size->height); !refused.empty()) {
        why = refused;
        PLATFORM_LOG(foundation::LogLevel::Warning, "picture: refused, it " + refused);
        return std::nullopt;
    }
    // A decode failure keeps the preset reason "is no PNG picture".
    auto pixels = reader.decodeGrey();
    if (!pixels) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "picture: unreadable PNG: " + reader.error());
        return std::nullopt;
    }
    why.clear();
    return GrayFrame{int(size->width), int(size->height), std::move(*pixels)};
}

}  // namespace

std::optional<GrayFrame> QrCodeReader::frameFromPng(const foundation::Data& png) {
    std::string why;
    return grayFrame(png, why);
}

std::optional<GrayFrame> QrCodeReader::frameFromFile(const std::filesystem::path& path, std::string* why) {
    std::string refused;
    auto bytes = ui::readImageFile(path, refused);
    std::optional<GrayFrame> frame;
    if (bytes) {
        frame = grayFrame(*bytes, refused);
        // The path is prefixed only here, so a non-PNG file reads as "<path> is no PNG picture". A
        // readImageFile refusal keeps that function's own text.
        if (!frame) refused = path.string() + " " + refused;
    } else {
        PLATFORM_LOG(foundation::LogLevel::Warning, "picture: " + refused);
    }
    // why is empty on success, else the refusal text.
    if (why) *why = frame ? std::string() : refused;
    return frame;
}

std::vector<DecodedSymbol> QrCodeReader::decode(const GrayFrame& frame) {
    std::vector<DecodedSymbol> found;
    // Frames with no area, or with fewer bytes than width times height, give no symbols. A 4 by 3
    // frame needs at least 12 bytes, and extra bytes are ignored.
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < std::size_t(frame.width) * std::size_t(frame.height))
        return found;
    // The unique_ptr deleters free the scanner and the image on every return.
    std::unique_ptr<zbar_image_scanner_t, decltype(&zbar_image_scanner_destroy)> scanner(zbar_image_scanner_create(),
                                                                                        &zbar_image_scanner_destroy);
    zbar_image_scanner_set_config(scanner.get(), ZBAR_NONE, ZBAR_CFG_ENABLE, 1);
    // The code's bytes as they are: zbar's own character-set guess turns UTF-8 into other text.
    zbar_image_scanner_set_config(scanner.get(), ZBAR_QRCODE, ZBAR_CFG_BINARY, 1);
    std::unique_ptr<zbar_image_t, decltype(&zbar_image_destroy)> image(zbar_image_create(), &zbar_image_destroy);
    // Y800 is the one-byte-per-pixel grey format, matching GrayFrame's layout.
    zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(image.get(), static_cast<unsigned>(frame.width), static_cast<unsigned>(frame.height));
    // zbar only reads the pixels; they stay ours.
    zbar_image_set_data(image.get(), frame.pixels.data(), std::size_t(frame.width) * std::size_t(frame.height),
                        nullptr);
    // No symbols (0) and an error (negative) both give an empty list.
    if (zbar_scan_image(scanner.get(), image.get()) <= 0) return found;
    for (auto* symbol = zbar_image_first_symbol(image.get()); symbol; symbol = zbar_symbol_next(symbol)) {
        const char* data = zbar_symbol_get_data(symbol);
        // Using zbar's length keeps zero bytes inside binary QR data; a null data pointer gives
        // empty text.
        found.push_back({typeName(zbar_symbol_get_type(symbol)),
                         std::string(data ? data : "", data ? zbar_symbol_get_data_length(symbol) : 0)});
    }
    return found;
}

}  // namespace sys
