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
std::uint32_t be32(const foundation::Data& d, std::size_t at) {
    return (std::uint32_t(d[at]) << 24) | (std::uint32_t(d[at + 1]) << 16) | (std::uint32_t(d[at + 2]) << 8) | d[at + 3];
}

// Why the bytes make no image at that scale, to follow the picture's name; empty when they do.
std::string refusalOf(const foundation::Data& data, double scale, Size& pixels) {
    const auto claimed = headerPixelSize(data);
    if (!claimed) return "is no PNG or JPEG picture";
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
        return it != entries.end() && it->second.file == file ? it->second.image : nullptr;
    }
    void keep(std::string key, const foundation::files::FileIdentity& file, std::shared_ptr<Image> image) {
        std::lock_guard lock(mutex);
        if (entries.size() >= kMost) entries.clear();
        entries.insert_or_assign(std::move(key), Entry{file, std::move(image)});
    }
};

}  // namespace

std::optional<Size> headerPixelSize(const foundation::Data& d) {
    static const unsigned char png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const unsigned char ihdr[4] = {'I', 'H', 'D', 'R'};
    if (d.size() >= 24 && std::equal(png, png + 8, d.begin())) {
        if (!std::equal(ihdr, ihdr + 4, d.begin() + 12)) return std::nullopt;  // libpng reads nothing before it
        return Size{double(be32(d, 16)), double(be32(d, 20))};
    }
    if (d.size() >= 4 && d[0] == 0xFF && d[1] == 0xD8) {
        std::size_t p = 2;
        while (p + 9 < d.size()) {
            if (d[p] != 0xFF) return std::nullopt;
            auto marker = d[p + 1];
            std::size_t len = (std::size_t(d[p + 2]) << 8) | d[p + 3];
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return Size{double((d[p + 7] << 8) | d[p + 8]), double((d[p + 5] << 8) | d[p + 6])};
            p += 2 + len;
        }
    }
    return std::nullopt;
}

std::string pixelSizeRefusal(double width, double height) {
    if (width > 0 && height > 0 && width * height <= kLargestImagePixels) return {};
    std::string why = "claims " + pixelCount(width) + " x " + pixelCount(height) + " pixels";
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
        if (!foundation::files::isSinglePathComponent(file)) return nullptr;
        const auto path = folder / file;
        // A regular file is read once for each version of it; anything else (a link) every time.
        const auto version = foundation::files::regularFileIdentity(path);
        if (!version && !foundation::files::exists(path)) continue;
        auto& cache = foundation::SharedInstances::get<NamedImages>();
        std::string key = path.string() + '\0' + name;
        if (version)
            if (auto image = cache.find(key, *version)) return image;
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
    if (why) *why = refused.empty() ? refused : (data ? path.string() + " " : std::string()) + refused;
    if (!refused.empty()) return nullptr;
    auto image = fromData(*data, scale);
    if (image) image->path_ = path;
    return image;
}

std::shared_ptr<Image> Image::fromData(const foundation::Data& data, double scale, std::string* why) {
    Size pixels;
    const auto refused = refusalOf(data, scale, pixels);
    if (why) *why = refused.empty() ? refused : (headerPixelSize(data) ? "the picture " : "the data ") + refused;
    if (!refused.empty()) return nullptr;
    auto image = std::make_shared<Image>();
    image->scale_ = scale;
    image->size_ = {pixels.width / scale, pixels.height / scale};
    image->data_ = data;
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
    if (!name_.empty()) return name_;
    if (color_) return "color " + color_->hexString();
    if (!path_.empty()) return path_.filename().string();
    return "image " + toString(size_);
}

}  // namespace ui
