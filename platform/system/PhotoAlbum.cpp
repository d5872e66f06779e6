/*
 * Holds at most one picker completion and runs it once: with the loaded image from pick, or with
 * nullptr from cancel or a new presentPicker. saveImage encodes the picture to PNG on the calling
 * thread and picks the next IMG_ number by scanning the folder. It then writes the file on the
 * global queue and posts both the saved-list update and the completion to the main loop.
 * qrCodeMessages turns a picture into a grey frame through QrCodeReader and keeps only the QR code
 * texts.
 */
#include "platform/system/PhotoAlbum.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/QrCodeReader.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"

namespace sys {

PhotoAlbum& PhotoAlbum::shared() { return foundation::SharedInstances::get<PhotoAlbum>(); }

void PhotoAlbum::presentPicker(Completion completion) {
    cancel();
    pending_ = std::move(completion);
}

bool PhotoAlbum::pick(const std::filesystem::path& path) {
    if (!pending_) return false;
    std::string why;
    auto picture = ui::Image::fromFile(path, 1, &why);
    if (!picture) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "photo album: not picked, " + why);
        return false;
    }
    // Cleared before the call, so a completion that presents a new picker keeps that new picker.
    auto done = std::exchange(pending_, nullptr);
    done(picture);
    return true;
}

void PhotoAlbum::cancel() {
    if (auto done = std::exchange(pending_, nullptr)) done(nullptr);
}

std::filesystem::path PhotoAlbum::folder() { return foundation::sandbox::root() / "PhotoAlbum"; }

namespace {

// The number of a file named "IMG_<number>.png", 0 for any other name.
unsigned numberOf(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    constexpr std::string_view prefix = "IMG_", suffix = ".png";
    // Needs at least one character between prefix and suffix; "IMG_0042.png" gives digits "0042"
    // and number 42.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) return 0;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // At most nine digits caps the value at 999999999, so it fits a 32-bit unsigned. A name with
    // ten digits counts as 0.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return static_cast<unsigned>(std::stoul(digits));
}

}  // namespace

void PhotoAlbum::saveImage(const std::shared_ptr<ui::Image>& image, SaveCompletion completion) {
    // Every outcome reaches the completion through the main loop, including the failure found
    // below on the calling thread.
    auto answer = [completion = std::move(completion)](std::shared_ptr<foundation::Error> error) {
        dispatch::mainloop::post([completion, error] {
            if (completion) completion(error);
        });
    };
    const foundation::Data bytes = image ? ui::pngData(*image) : foundation::Data{};
    if (bytes.empty()) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "photo album: the picture cannot be drawn; nothing saved");
        answer(foundation::Error::make(kErrorDomain, 1, "The picture holds nothing to save."));
        return;
    }
    // The next free number, counting files already there (an earlier run's) and names handed out.
    std::error_code ignored;
    // A missing folder sets the ignored error and yields no entries, which leaves lastNumber_ as
    // it was.
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored))
        lastNumber_ = std::max(lastNumber_, numberOf(entry.path()));
    char name[32];
    // With IMG_0007.png already present, the next name is IMG_0008.png. %04u pads to four digits,
    // and larger numbers simply grow, as in IMG_12345.png.
    std::snprintf(name, sizeof name, "IMG_%04u.png", ++lastNumber_);
    const auto path = folder() / name;
    // The path, the bytes and the answer are captured by value, and the write runs off the calling
    // thread.
    dispatch::Queue::global().async([path, bytes, answer] {
        if (!foundation::files::writeFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            PLATFORM_LOG(foundation::LogLevel::Warning, "photo album: could not write " + path.string());
            answer(foundation::Error::make(kErrorDomain, 2, "The picture could not be written to the album."));
            return;
        }
        PLATFORM_LOG(foundation::LogLevel::Info, "photo album: saved " + path.string());
        // saved_ is appended by a task on the main loop, not on this worker thread.
        dispatch::mainloop::post([path] { PhotoAlbum::shared().saved_.push_back(path); });
        answer(nullptr);
    });
}

std::vector<std::string> PhotoAlbum::qrCodeMessages(const ui::Image& picture) {
    std::optional<GrayFrame> frame;
    // PNG data in memory takes precedence over the file path. With neither there is no frame and
    // no messages.
    if (!picture.data().empty()) frame = QrCodeReader::frameFromPng(picture.data());
    else if (!picture.path().empty()) frame = QrCodeReader::frameFromFile(picture.path());
    std::vector<std::string> messages;
    if (!frame) return messages;
    for (auto& symbol : QrCodeReader::decode(*frame))
        if (symbol.type == kMetadataObjectTypeQRCode) messages.push_back(std::move(symbol.text));
    return messages;
}

}  // namespace sys
