#pragma once

// The album stand-in: a picker of image files, a QR detector for the
// picture picked, and the saved pictures. A presented picker waits until a
// file is picked (tests, the console) or it is cancelled; its completion runs
// once on the main thread, with the picture or with nullptr. Saved pictures
// are PNG files "IMG_<nnnn>.png" in the album's folder, <device folder>/PhotoAlbum.
// Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace foundation {
class Error;
}
namespace ui {
class Image;
}

namespace sys {

class PhotoAlbum {
public:
    using Completion = std::function<void(std::shared_ptr<ui::Image> picked)>;
    // nullptr when the picture was saved, else why not.
    using SaveCompletion = std::function<void(std::shared_ptr<foundation::Error> error)>;
    static constexpr const char* kErrorDomain = "PhotoAlbumErrorDomain";

    static PhotoAlbum& shared();

    // Shows the picker; a picker already showing is cancelled first.
    void presentPicker(Completion completion);
    bool isPickerShowing() const { return static_cast<bool>(pending_); }
    // Picks the image file: false when no picker shows or ui::Image::fromFile
    // refuses the file (no picture, or one too large; logged), and the picker
    // then stays.
    bool pick(const std::filesystem::path& path);
    void cancel();

    // The album's folder (not created until a picture is saved).
    static std::filesystem::path folder();
    // Saves the picture as the album's next file: its PNG bytes are written on
    // a background queue; the completion runs once on the main run loop. An
    // image that cannot be drawn, or a write that fails, answers an error and
    // leaves no file.
    void saveImage(const std::shared_ptr<ui::Image>& image, SaveCompletion completion);
    // The files saved since the start, in the order they were written.
    const std::vector<std::filesystem::path>& savedFiles() const { return saved_; }

    // The texts of the QR codes in a picture (its file or its PNG data), in zbar's order.
    static std::vector<std::string> qrCodeMessages(const ui::Image& picture);

private:
    Completion pending_;
    std::vector<std::filesystem::path> saved_;
    unsigned lastNumber_ = 0;  // of the last file name handed out
};

}  // namespace sys
