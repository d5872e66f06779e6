/*
 * Builds images from bundle names, files and bytes, checking only the header's pixel size before
 * accepting any data; decoding waits for the first draw through the shared Decoded slot. named()
 * tries the @2x, @3x and plain files in turn and passes the one it finds to fromFile. fromFile
 * reads the bytes through readImageFile and hands them to fromData. Both run refusalOf, so a
 * refusal reason exists before any image is made. Named images are cached per file version in a
 * shared table, which is emptied whole when full.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/SharedInstances.h"

namespace ui {

namespace {
// Also compared by value in fromData to choose the prefix of `why`, so this text and that
// comparison must change together.
constexpr const char* kNoPicture = "is no PNG or JPEG picture";

// Why the bytes make no image at that scale, to follow the picture's name; empty when they do.
std::string refusalOf(const foundation::Data& data, double scale, Size& pixels) {
    // Three tests in turn: the header must yield a size, that size must pass pixelSizeRefusal, and
    // the scale must be positive. `pixels` is set only when all three hold, and a NaN scale fails
    // `!(scale > 0)` too.
    const auto claimed = headerPixelSize(data);
    if (!claimed) return kNoPicture;
    if (auto refused = pixelSizeRefusal(claimed->width, claimed->height); !refused.empty()) return refused;
    if (!(scale > 0)) return "cannot be shown at scale " + std::to_string(scale);
    pixels = *claimed;
    return {};
}

// A count of pixels as a header gives it.
std::string pixelCount(double n) { return n >= 0 && n < 1e15 ? std::to_string(std::uint64_t(n)) : "?"; }

// Images that named() read, by file and name, each with the version of the
// file it was read from: a file replaced or rewritten since is read again. A
// shared instance, so that each test starts with none.
struct NamedImages {
    static constexpr std::size_t kMost = 512;  // past this many, the cache starts again
    struct Entry {
        foundation::files::FileIdentity file;
        std::shared_ptr<Image> image;
    };
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;  // guarded by mutex

    std::shared_ptr<Image> find(const std::string& key, const foundation::files::FileIdentity& file) {
        std::lock_guard lock(mutex);
        auto it = entries.find(key);
        // A hit needs the same file identity as well. A stale entry is not removed here; the next
        // keep for that key overwrites it.
        return it != entries.end() && it->second.file == file ? it->second.image : nullptr;
    }
    void keep(std::string key, const foundation::files::FileIdentity& file, std::shared_ptr<Image> image) {
        std::lock_guard lock(mutex);
        // The whole table is dropped once it holds kMost entries, so the image stored after 512
        // distinct keys is left alone in it. Images already handed out stay alive through their
        // shared_ptr.
        if (entries.size() >= kMost) entries.clear();
        entries.insert_or_assign(std::move(key), Entry{file, std::move(image)});
    }
};

}  // namespace

std::string pixelSizeRefusal(double width, double height) {
    // Zero, negative or NaN sides fail this test. For example, 4096 x 4096 passes exactly, while
    // 4097 x 4096 is refused.
    if (width > 0 && height > 0 && width * height <= kLargestImagePixels) return {};
    std::string why = "claims " + pixelCount(width) + " x " + pixelCount(height) + " pixels";
    // The "more than" clause is added only when both sides are positive; a zero or negative side
    // is refused on its own, and pixelCount prints such a side as "?".
    if (width > 0 && height > 0) {
        const auto side = pixelCount(std::round(std::sqrt(kLargestImagePixels)));
        why += ", more than " + side + " x " + side;
    }
    return why;
}

std::optional<foundation::Data> readImageFile(const std::filesystem::path& path, std::string& why) {
    auto bytes = foundation::files::readRegularFile(path, kLargestImageFileBytes, why);
    if (!bytes) return std::nullopt;
    return foundation::Data(bytes->begin(), bytes->end());
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    return named(name, foundation::bundle::mainBundlePath());
}

std::shared_ptr<Image> Image::named(const std::string& name, const std::filesystem::path& folder) {
    if (name.empty()) return nullptr;
    std::string base = name, ext = "png";
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
    const struct { const char* suffix; double scale; } variants[] = {{"@2x", 2}, {"@3x", 3}, {"", 1}};
    for (const auto& v : variants) {
        std::string file = base + v.suffix;
        if (!ext.empty()) file += "." + ext;
        // Checked for each variant, after the suffix and extension are added. A name that is not
        // one path component ends the search with nullptr rather than trying the next variant.
        if (!foundation::files::isSinglePathComponent(file)) return nullptr;
        const auto path = folder / file;
        // A regular file is read once for each version of it; anything else (a link) every time.
        const auto version = foundation::files::regularFileIdentity(path);
        // Only a variant that is neither a regular file nor present is skipped. A link or any
        // other existing entry stops the search here, even if it then fails to read.
        if (!version && !foundation::files::exists(path)) continue;
        auto& cache = foundation::SharedInstances::get<NamedImages>();
        // The name is part of the key because "icon" and "icon.png" reach the same path but set
        // different name_ values; the NUL keeps the two parts apart.
        std::string key = path.string() + '\0' + name;
        if (version)
            if (auto image = cache.find(key, *version)) return image;
        // A failed read returns nullptr without falling back to the next variant, and nothing is
        // cached. Only regular files with an identity are kept.
        auto image = fromFile(path, v.scale);
        if (image) image->name_ = name;
        if (image && version) cache.keep(std::move(key), *version, image);
        return image;
    }
    return nullptr;
}

std::shared_ptr<Image> Image::fromFile(const std::filesystem::path& path, double scale, std::string* why) {
    std::string refused;
    Size pixels;
    auto data = readImageFile(path, refused);
    if (data) refused = refusalOf(*data, scale, pixels);
    // The path is put before a header refusal only; a read failure's sentence is passed on as
    // readImageFile gave it.
    if (why) *why = refused.empty() ? refused : (data ? path.string() + " " : std::string()) + refused;
    if (!refused.empty()) return nullptr;
    auto image = fromData(*data, scale);
    if (image) image->path_ = path;
    return image;
}

std::shared_ptr<Image> Image::fromData(const foundation::Data& data, double scale, std::string* why) {
    Size pixels;
    const auto refused = refusalOf(data, scale, pixels);
    // kNoPicture becomes "the data is no PNG or JPEG picture"; a size or scale refusal becomes
    // "the picture ..." followed by its reason.
    if (why) *why = refused.empty() ? refused : (refused == kNoPicture ? "the data " : "the picture ") + refused;
    if (!refused.empty()) return nullptr;
    auto image = std::make_shared<Image>();
    image->scale_ = scale;
    // Size is in points: a 200 x 100 pixel file at scale 2 gives 100 x 50.
    image->size_ = {pixels.width / scale, pixels.height / scale};
    image->data_ = data;
    // Each image made from data gets a new Decoded. Copies made by resizable or withRenderingMode
    // share it, so the pixels are decoded once for all of them.
    image->decoded_ = std::make_shared<Decoded>();
    return image;
}

std::shared_ptr<Image> Image::withColor(const Color& color, Size size) {
    auto image = std::make_shared<Image>();
    image->color_ = color;
    image->size_ = size;
    return image;
}

std::shared_ptr<Image> Image::resizable(EdgeInsets capInsets) const {
    auto copy = std::make_shared<Image>(*this);
    copy->capInsets_ = capInsets;
    return copy;
}

std::shared_ptr<Image> Image::withRenderingMode(RenderingMode mode) const {
    auto copy = std::make_shared<Image>(*this);
    copy->renderingMode_ = mode;
    return copy;
}

std::string Image::description() const {
    // The first of name, colour, file name or size that is set wins, so a named image is always
    // shown by its name.
    if (!name_.empty()) return name_;
    if (color_) return "color " + color_->hexString();
    if (!path_.empty()) return path_.filename().string();
    return "image " + toString(size_);
}

}  // namespace ui
