#pragma once

// PNG bytes through libpng, reading only the chunks that make the pixels: the
// header, the palette, the transparency and the image data (and, for grey
// frames, the colour chunks gAMA, cHRM and sRGB that decide their grey). Text,
// compressed text, ICC profiles, suggested palettes, EXIF and every unknown
// chunk are passed over unread, so a header is read in the time it takes to
// pass over the bytes, however far a chunk would inflate; libpng's bound on the
// data of one chunk is set here rather than left to how the library was built.
//
// One reader reads one picture, on one thread at a time; readers on several
// threads are independent.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class PngReader {
public:
    enum class Chunks {
        Pixels,  // only what makes the pixels: drawn pictures, sizes
        Colour,  // also gAMA, cHRM and sRGB: grey frames, whose grey they decide
    };

    // Reads the signature and the chunks up to the image data (libpng's
    // png_read_info); `data` must outlive the reader. Never fails loudly: size()
    // then says nothing and error() says why.
    explicit PngReader(const foundation::Data& data, Chunks chunks = Chunks::Pixels);
    ~PngReader();
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // The pixel size of the IHDR; nullopt when no header was read (no PNG, cut
    // short before the image data, or refused by libpng).
    [[nodiscard]] std::optional<Size> size() const { return size_; }
    // libpng's message for the step that failed; empty while none did.
    [[nodiscard]] const std::string& error() const { return error_; }

    // The pixels as cairo's own PNG reader makes them: palette and grey
    // expanded to RGB, 16-bit samples cut to their high byte, transparency
    // (an alpha channel or tRNS) premultiplied into CAIRO_FORMAT_ARGB32, any
    // other picture CAIRO_FORMAT_RGB24; interlaced pictures whole. nullptr
    // (error() set) when no header was read, cairo has no surface of that size,
    // or the data fails before its IEND chunk. Owned by the caller. Once per reader.
    [[nodiscard]] cairo_surface_t* decodeSurface();
    // The pixels as 8-bit grey, row after row with no padding, as libpng's
    // simplified reader makes PNG_FORMAT_GRAY: colour turned grey by its cHRM
    // (or sRGB's weights), samples brought to sRGB from their gAMA (16-bit ones
    // are linear without it), transparent parts laid over black in linear
    // light; like that reader it stops after the pixels, unlike it it places
    // the pixels of interlaced 16-bit grey pictures right. nullopt (error()
    // set) when no header was read or the image data fails. Once per reader; a
    // reader made with Chunks::Colour.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> decodeGrey();

    struct Png;  // libpng's state, inside the reader's source

private:
    std::unique_ptr<Png> png_;
    std::optional<Size> size_;
    std::string error_;
};

}  // namespace ui
