#pragma once

// An image: from the bundle by name, from a file or from data (PNG or JPEG;
// the size is read from the file's header), or a solid colour. Immutable; its
// pixels are decoded once, when first drawn, and kept while it lives.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

// The largest image file read (the camera stand-in, the album, the bundle):
// a picture of a phone screen is a few megabytes at most.
inline constexpr std::uintmax_t kLargestImageFileBytes = 32u << 20;

// The bytes of an image file: a regular file of at most kLargestImageFileBytes
// (a link to one is followed). Anything else is refused at once, nothing read,
// with `why` a sentence saying what was found.
[[nodiscard]] std::optional<foundation::Data> readImageFile(const std::filesystem::path& path, std::string& why);

// The most pixels (width times height) of any picture decoded: 64 MB as 32-bit
// pixels. A picture whose header claims more is refused before anything is
// allocated for it, by Image and by every decoder.
inline constexpr double kLargestImagePixels = 4096.0 * 4096.0;

// The pixel size that PNG or JPEG bytes claim in their header, as the decoder
// that decodes them reads it before any pixel: libpng's IHDR, libjpeg's
// jpeg_read_header. nullopt when the bytes are neither, or their decoder reads
// no header from them (cut short before it ends, or refused by the decoder).
[[nodiscard]] std::optional<Size> headerPixelSize(const foundation::Data& data);

// Empty when a picture of that many pixels may be decoded (neither side zero,
// at most kLargestImagePixels in all); else why not, to follow the picture's
// name: "claims 65535 x 65535 pixels, more than 4096 x 4096".
[[nodiscard]] std::string pixelSizeRefusal(double width, double height);

class Image;
// The pixels of an image's PNG or JPEG data, decoded on the first call and kept
// with the image and its copies (a refusal too: nullptr then, and no second
// try). Any thread. Defined with the drawing code.
[[nodiscard]] std::shared_ptr<cairo_surface_t> decodeImageSurface(const Image& image);

class Image {
public:
    enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

    // "<name>.png" (or a name with its extension) in the main bundle, the
    // "@2x" variant first, then "@3x", then the plain file, at the scale of the
    // variant found; nullptr when there is none, the name is no single file
    // name, or the file found cannot be read. A file is read once for each
    // version of it (its inode, size and modification time): the image of a
    // file replaced or rewritten since is read again. Any thread.
    [[nodiscard]] static std::shared_ptr<Image> named(const std::string& name);
    // The same in `folder`.
    [[nodiscard]] static std::shared_ptr<Image> named(const std::string& name, const std::filesystem::path& folder);
    // nullptr when the file is missing, is refused by readImageFile, is no
    // PNG or JPEG, or its header is refused by pixelSizeRefusal; `why` (when
    // given) then says which, a sentence that begins with the path.
    [[nodiscard]] static std::shared_ptr<Image> fromFile(const std::filesystem::path& path, double scale = 1,
                                                         std::string* why = nullptr);
    // nullptr when the bytes are no PNG or JPEG or their header is refused by
    // pixelSizeRefusal; `why` (when given) then says which ("the data is no
    // PNG or JPEG picture", "the picture claims ..."). Only the header is
    // read: the pixels are decoded when first drawn, and kept with the image.
    [[nodiscard]] static std::shared_ptr<Image> fromData(const foundation::Data& data, double scale = 1,
                                                         std::string* why = nullptr);
    // A solid image of the colour.
    static std::shared_ptr<Image> withColor(const Color& color, Size size = {1, 1});

    // A copy that stretches inside the caps.
    std::shared_ptr<Image> resizable(EdgeInsets capInsets) const;
    std::shared_ptr<Image> withRenderingMode(RenderingMode mode) const;

    const std::string& name() const { return name_; }
    // Size in points (pixels divided by scale).
    Size size() const { return size_; }
    double scale() const { return scale_; }
    const std::optional<Color>& color() const { return color_; }
    const std::filesystem::path& path() const { return path_; }
    const foundation::Data& data() const { return data_; }
    const std::optional<EdgeInsets>& capInsets() const { return capInsets_; }
    RenderingMode renderingMode() const { return renderingMode_; }
    // Short text for dumps: the name, the file name or the colour.
    std::string description() const;

private:
    friend std::shared_ptr<cairo_surface_t> decodeImageSurface(const Image& image);
    // The decoded pixels of data_, made once whoever draws first.
    struct Decoded {
        std::once_flag once;
        std::shared_ptr<cairo_surface_t> surface;  // nullptr: none, the data was refused
    };

    std::string name_;
    Size size_;
    double scale_ = 1;
    std::optional<Color> color_;
    std::filesystem::path path_;
    foundation::Data data_;
    std::optional<EdgeInsets> capInsets_;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
    std::shared_ptr<Decoded> decoded_;  // with data_; shared by the copies
};

}  // namespace ui
