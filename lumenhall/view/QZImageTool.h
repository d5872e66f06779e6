#pragma once

// Images of the portal's resources (common/QZBundle.h says where they are),
// the user's avatar (a drawn initials image, or the profile photo the user
// chose) and solid-colour images.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

namespace ui {
class URLImageView;
}

// Draws a square of initials for a full name.
class QZInitialsAvatar {
public:
    QZInitialsAvatar(ui::Rect rect, std::string fullName);
    void setBackgroundColor(ui::Color c) { background_ = c; }
    // The composed characters that begin within the name's last two UTF-16
    // units when it is longer than two units, else the whole name.
    const std::string& initials() const { return initials_; }
    void setInitialsFont(ui::Font f) { font_ = f; }
    // The picture at the given scale (white initials centred on the background).
    std::shared_ptr<ui::Image> image(double scale) const;

    static std::string initialsOf(const std::string& fullName);

private:
    ui::Rect rect_;
    std::string initials_;
    ui::Color background_ = ui::Color::gray();
    ui::Font font_ = ui::Font::boldSystemFont(25);
};

class QZImageTool {
public:
    static std::shared_ptr<ui::Image> imageFormBundleImageName(const std::string& name);
    // The generated avatar of the user's full name, drawn once and kept in the caches folder.
    static std::shared_ptr<ui::Image> avatar();
    // The chosen profile photo when there is one, else avatar().
    static std::shared_ptr<ui::Image> profilePhoto();
    // Stores the image as the profile photo (JPEG at quality 0.5); nullptr does nothing.
    static void setProfilePhoto(const std::shared_ptr<ui::Image>& image);
    static std::filesystem::path pathOfProfilePhoto();
    // The address of the user's photo on the file server, from the stored
    // file-server address, user id, company code and photo id (blanks
    // removed; it ends in "fId=" without a photo id).
    static std::string profilePhotoURL();
    // Loads the user's photo from the file server into `view` with the
    // image-download headers, `placeholder` until it arrives.
    static void loadProfilePhoto(ui::URLImageView& view, std::shared_ptr<ui::Image> placeholder);
    // The generated avatar's file.
    static std::filesystem::path pathOfAvatar();
    static std::shared_ptr<ui::Image> imageWithColor(const ui::Color& color);
    static std::shared_ptr<ui::Image> imageWithColor(const ui::Color& color, double width, double height);

    // The avatar's colour and size.
    static ui::Color avatarColor() { return ui::Color::rgb(1, 141, 238); }
    static constexpr double kAvatarSide = 54;
    // The font of the initials: bold 25, or 20 for several characters that are not all ASCII letters and digits.
    static ui::Font initialsFont(const std::string& initials);
    // A full name as one safe file-name part: itself when it is one, else its SHA-1 in hex.
    static std::string fileNamePart(const std::string& fullName, const std::string& suffix);
};
