#pragma once

// What the image-drawing tools share: the resources folder from the command
// line and the writing of one drawing as a "@2x" PNG file into it.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Files.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"

namespace drawing {

constexpr double kScale = 2;

// The one argument, the resources folder; nothing (with the usage on stderr) otherwise.
inline std::optional<std::filesystem::path> folderArgument(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return std::nullopt;
    }
    return std::filesystem::path(argv[1]);
}

// Draws `size` points at scale 2 and writes "<folder>/<name>@2x.png" (its path
// on stdout); false, with the path on stderr, when it could not be drawn or written.
inline bool writePng(const std::filesystem::path& folder, const std::string& name, ui::Size size,
                     const std::function<void(ui::GraphicsContext&)>& draw) {
    auto image = ui::drawImage(size, kScale, draw);
    auto png = image ? ui::pngData(*image) : foundation::Data{};
    const auto path = folder / (name + "@2x.png");
    if (png.empty() ||
        !foundation::files::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                                            0644)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace drawing
