#pragma once

// The album stand-in: a picker of image files, and a QR detector for the
// picture picked. A presented picker waits until a file is picked (tests,
// the console) or it is cancelled; its completion runs once on the main
// thread, with the picture or with nullptr. Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Image;
}

namespace sys {

class PhotoAlbum {
public:
    using Completion = std::function<void(std::shared_ptr<ui::Image> picked)>;

    static PhotoAlbum& shared();

    // Shows the picker; a picker already showing is cancelled first.
    void presentPicker(Completion completion);
    bool isPickerShowing() const { return static_cast<bool>(pending_); }
    // Picks the image file: false when no picker shows or the file is no
    // picture (the picker then stays).
    bool pick(const std::filesystem::path& path);
    void cancel();

    // The texts of the QR codes in a picture (its file or its PNG data), in zbar's order.
    static std::vector<std::string> qrCodeMessages(const ui::Image& picture);

private:
    Completion pending_;
};

}  // namespace sys
