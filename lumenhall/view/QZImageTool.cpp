/*
 * Finds the user's profile image and draws and caches an initials avatar when no file exists.
 * profilePhoto tries its file in documents first and otherwise falls back to avatar(). avatar()
 * tries its file in caches and otherwise draws a QZInitialsAvatar from the stored real name and
 * writes it there. Both file names come from the full name through fileNamePart, so a different
 * name leads to different files. setProfilePhoto writes the documents file, and imageWithColor
 * draws solid images on demand.
 */
#include "view/QZImageTool.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "common/QZBundle.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Text.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLImageView.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/string/NSStringChinese.h"

namespace fs = std::filesystem;

namespace {
// A missing real name counts as the empty name.
std::string fullName() { return QZLocalPersistenceUtil::sharedInstance().userRealName().value_or(""); }

// This views the bytes without copying them, so it is valid only while d lives.
std::string_view asText(const foundation::Data& d) { return {reinterpret_cast<const char*>(d.data()), d.size()}; }

}  // namespace

QZInitialsAvatar::QZInitialsAvatar(ui::Rect rect, std::string fullName)
    : rect_(rect), initials_(initialsOf(fullName)) {}

std::string QZInitialsAvatar::initialsOf(const std::string& fullName) {
    auto units = foundation::text::toUtf16(fullName).size();
    if (units <= 2) return fullName;
    // Keep the characters whose first unit lies in the last two units.
    std::size_t start = 0, unitsBefore = 0;
    for (auto end : foundation::text::graphemeEnds(fullName)) {
        // For example, "张小明" has 3 units, so the loop looks for a character starting at unit 1 or
        // later. The first character ends with 1 unit before the next, and the second one
        // qualifies, giving "小明".
        if (unitsBefore >= units - 2) return fullName.substr(start);
        unitsBefore += foundation::text::toUtf16(std::string_view(fullName).substr(start, end - start)).size();
        start = end;
    }
    // Reached when no character begins in the last two units, for example when the final character
    // alone is longer than two units; the result is then empty.
    return {};
}

std::shared_ptr<ui::Image> QZInitialsAvatar::image(double scale) const {
    auto size = rect_.size;
    return ui::drawImage(size, scale, [&](ui::GraphicsContext& c) {
        c.fillRect({0, 0, size.width, size.height}, background_);
        c.drawTextCentered(initials_, {0, 0, size.width, size.height}, font_, ui::Color::white());
    });
}

ui::Font QZImageTool::initialsFont(const std::string& initials) {
    // "Several" means more than one UTF-16 unit.
    bool several = foundation::text::toUtf16(initials).size() > 1;
    return ui::Font::boldSystemFont(several && !NSStringChinese::isNumberOrLetter(initials) ? 20 : 25);
}

std::string QZImageTool::fileNamePart(const std::string& name, const std::string& suffix) {
    // The name is kept as the file name only when name plus suffix is one path component with no
    // "..". Otherwise its hash replaces it.
    if (foundation::files::isSinglePathComponent(name + suffix) && name.find("..") == std::string::npos)
        return name + suffix;
    return NSStringEncrypto::sha1(name) + suffix;
}

std::shared_ptr<ui::Image> QZImageTool::imageFormBundleImageName(const std::string& name) {
    // An embedded portal looks the image up in its resource bundle path, not in the main bundle.
    if (QZBundle::isEmbedded()) return ui::Image::named(name, QZBundle::resourceBundlePath());
    return ui::Image::named(name);
}

fs::path QZImageTool::pathOfAvatar() {
    return foundation::sandbox::caches() / fileNamePart(fullName(), "avtar_208440.png");
}

fs::path QZImageTool::pathOfProfilePhoto() {
    return foundation::sandbox::documents() / fileNamePart(fullName(), "_2010.png");
}

std::string QZImageTool::profilePhotoURL() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    return QZDatabaseOperation::fileDownloadURL(store.fileServerAddr().value_or(""), store.clientUserId().value_or(""),
                                                store.loginCompanyCode().value_or(""), store.portraitId().value_or(""),
                                                QZDatabaseOperation::Blanks::Remove);
}

// The download headers are set before the request starts, so the request carries them.
void QZImageTool::loadProfilePhoto(ui::URLImageView& view, std::shared_ptr<ui::Image> placeholder) {
    const auto address = profilePhotoURL();
    QZDatabaseOperation::sharedInstance().setImageDownloaderHeader();
    view.setImageWithURL(address, std::move(placeholder));
}

std::shared_ptr<ui::Image> QZImageTool::avatar() {
    auto path = pathOfAvatar();
    if (foundation::files::exists(path)) {
        // A file that exists but will not load falls through to a redraw, which overwrites it.
        if (auto image = ui::Image::fromFile(path)) return image;
    }
    QZInitialsAvatar generator({0, 0, kAvatarSide, kAvatarSide}, fullName());
    generator.setBackgroundColor(avatarColor());
    generator.setInitialsFont(initialsFont(generator.initials()));
    // The avatar is drawn at the main screen's scale on a 54-point square.
    auto image = generator.image(ui::Screen::main().scale());
    if (!image) return nullptr;
    // A failed write is only logged; the image is still returned, and the next call draws it
    // again.
    if (!foundation::files::writeFileAtomic(path, asText(image->data())))
        QZLOG("avatar could not be stored");
    return image;
}

std::shared_ptr<ui::Image> QZImageTool::profilePhoto() {
    auto path = pathOfProfilePhoto();
    if (foundation::files::exists(path)) {
        if (auto image = ui::Image::fromFile(path)) return image;
    }
    return avatar();
}

void QZImageTool::setProfilePhoto(const std::shared_ptr<ui::Image>& image) {
    if (!image) return;
    // JPEG at quality 0.5 (the file keeps its ".png" name all the same).
    auto data = ui::jpegData(*image, 0.5);
    // A picture that cannot be encoded leaves any earlier photo file in place.
    if (data.empty()) {
        QZLOG("profile photo has no picture data");
        return;
    }
    if (!foundation::files::writeFileAtomic(pathOfProfilePhoto(), asText(data)))
        QZLOG("profile photo could not be stored");
}

// A 1 × 1 point image of the colour.
std::shared_ptr<ui::Image> QZImageTool::imageWithColor(const ui::Color& color) { return imageWithColor(color, 1, 1); }

std::shared_ptr<ui::Image> QZImageTool::imageWithColor(const ui::Color& color, double width, double height) {
    // Drawn at scale 1, so the pixel size equals width × height.
    return ui::drawImage({width, height}, 1, [&](ui::GraphicsContext& c) { c.fillRect({0, 0, width, height}, color); });
}
