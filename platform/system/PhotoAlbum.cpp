#include "platform/system/PhotoAlbum.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/system/QrCodeReader.h"
#include "platform/ui/Image.h"

namespace sys {

PhotoAlbum& PhotoAlbum::shared() { return foundation::SharedInstances::get<PhotoAlbum>(); }

void PhotoAlbum::presentPicker(Completion completion) {
    cancel();
    pending_ = std::move(completion);
}

bool PhotoAlbum::pick(const std::filesystem::path& path) {
    if (!pending_) return false;
    auto picture = ui::Image::fromFile(path);
    if (!picture) return false;
    auto done = std::exchange(pending_, nullptr);
    done(picture);
    return true;
}

void PhotoAlbum::cancel() {
    if (auto done = std::exchange(pending_, nullptr)) done(nullptr);
}

std::vector<std::string> PhotoAlbum::qrCodeMessages(const ui::Image& picture) {
    std::optional<GrayFrame> frame;
    if (!picture.data().empty()) frame = QrCodeReader::frameFromPng(picture.data());
    else if (!picture.path().empty()) frame = QrCodeReader::frameFromFile(picture.path());
    std::vector<std::string> messages;
    if (!frame) return messages;
    for (auto& symbol : QrCodeReader::decode(*frame))
        if (symbol.type == kMetadataObjectTypeQRCode) messages.push_back(std::move(symbol.text));
    return messages;
}

}  // namespace sys
