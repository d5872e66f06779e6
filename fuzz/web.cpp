// Any bytes as a web page, read for its text and drawn by the page engine
// itself, in this process, as the page process runs it, beside a folder of
// what a page may name: stylesheets that import each other in a cycle and in a
// chain, one that imports itself under new spellings and quoted, pictures
// (PNG, JPEG, one whose header claims 65535 x 65535, one that is cut short), a
// named pipe and a folder. Nothing may crash, hang or read from the network,
// and nothing may be written outside the device folder.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/foundation/Files.h"
#include "platform/ui/Color.h"
#include "platform/ui/FileUrl.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/GraphicsImpl.h"
#include "platform/ui/PageEngine.h"
#include "platform/ui/Image.h"

namespace {

namespace fs = std::filesystem;

void put(const fs::path& path, const std::string& bytes) { (void)foundation::files::writeFileAtomic(path, bytes); }

std::string picture(ui::Color colour, bool jpeg) {
    auto image = ui::drawImage({24, 16}, 1, [&](ui::GraphicsContext& c) { c.fillRect({0, 0, 24, 16}, colour); });
    const auto data = jpeg ? ui::jpegData(*image, 0.8) : ui::pngData(*image);
    return {data.begin(), data.end()};
}

// The folder the pages stand in, made once.
const fs::path& pages() {
    static const fs::path folder = [] {
        const auto made = fuzz::setUpDevice(false).root / "pages";
        fs::create_directories(made / "folder.css");
        put(made / "a.css", "@import url(b.css);\np { color: #00aa00; background-image: url(red.png) }\n");
        put(made / "b.css", "@import url(c.css);\nh1 { font-size: 3em }\n");
        put(made / "c.css", "@import url(a.css);\n@import url(self.css);\nli { list-style-image: url(blue.jpg) }\n");
        put(made / "self.css", "@import url(self.css);\n.x { border: 2px solid red; border-radius: 4px }\n");
        for (int i = 0; i < 40; ++i)
            put(made / ("chain-" + std::to_string(i) + ".css"), "@import url(chain-" + std::to_string(i + 1) + ".css);\n");
        fs::create_directories(made / "x");
        put(made / "spelled.css", "@import url(x/../spelled.css);\n@import \"./spelled.css?2\";\n@import url(spelled.css?1);\n");
        put(made / "quoted.css", "@import \"quoted.css\";\n@import 'a.css' screen;\n");
        put(made / "red.png", picture(ui::Color::red(), false));
        put(made / "blue.jpg", picture(ui::Color::blue(), true));
        const auto png = picture(ui::Color::green(), false);
        put(made / "cut.png", png.substr(0, png.size() / 2));
        put(made / "huge.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\xff\xff\0\0\xff\xff\x08\x06\0\0\0\0\0\0\0", 33));
        ::mkfifo((made / "pipe.css").c_str(), 0600);
        // The seed corpus's pictures stand beside the pages too, so its pages name
        // them: hostile ones (a JPEG behind a hidden frame header, a progressive
        // JPEG of thousands of scans, a PNG that claims 65535 x 65535).
        for (const auto& seed : fs::directory_iterator(FUZZ_WEB_SEEDS))
            if (seed.path().extension() == ".png" || seed.path().extension() == ".jpg")
                fs::copy_file(seed.path(), made / seed.path().filename(), fs::copy_options::overwrite_existing);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = pages();
    ui::PageEngine page(std::string(fuzz::text(data, size)), ui::fileUrlOfPath(folder / "page.html"));
    (void)page.text();
    (void)ui::drawImage({160, 120}, 1, [&](ui::GraphicsContext& c) { (void)page.draw(c.impl()->cr, {0, 0, 160, 120}); });
    fuzz::checkNothingOutside(fuzz::setUpDevice(false));
    return 0;
}
