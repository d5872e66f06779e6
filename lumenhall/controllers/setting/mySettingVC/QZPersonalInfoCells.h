#pragma once

// The rows of the personal information list, each with its title 15 points
// from the left and its own 0.5-point bottom line from the title's left edge
// (the list draws no separators):
// - QZPersonalInfoCell: the title and the value on the right, cut in the
//   middle when too long (the title is never shortened);
// - QZPersonalInfoAvatarCell: the title and a round 32-point avatar;
// - QZPersonalInfoTextFieldCell: the title, a right-aligned text field and
//   the arrow "Label".
// Texts are system font 16; titles black, values RGB (140, 140, 140).
// Main thread only.

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace ui {
class Image;
class ImageView;
class Label;
class TextField;
class TextFieldDelegate;
class URLImageView;
class View;
}  // namespace ui

class QZPersonalInfoCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "personalInfocell";
    static std::shared_ptr<QZPersonalInfoCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::Label> mainLabel();
    std::shared_ptr<ui::Label> secLabel();
    std::shared_ptr<ui::View> line();
    void configCell();
    void firstLabelText(const std::string& text);
    void secLabelText(const std::string& text);

private:
    std::shared_ptr<ui::Label> mainLabel_, secLabel_;
    std::shared_ptr<ui::View> line_;
};

class QZPersonalInfoAvatarCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "personalAvatarCell";
    static std::shared_ptr<QZPersonalInfoAvatarCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::URLImageView> avatarImgView();
    std::shared_ptr<ui::Label> mainLabel();
    std::shared_ptr<ui::View> line();
    void configCell();
    void firstLabelText(const std::string& text);
    void imageLoad(std::shared_ptr<ui::Image> image);
    // The user's photo from the file server, `placeholder` until it arrives
    // (and after a failed load).
    void loadProfilePhoto(std::shared_ptr<ui::Image> placeholder);

private:
    std::shared_ptr<ui::URLImageView> avatarImgView_;
    std::shared_ptr<ui::Label> mainLabel_;
    std::shared_ptr<ui::View> line_;
};

class QZPersonalInfoTextFieldCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "personlTextFieldCell";
    static std::shared_ptr<QZPersonalInfoTextFieldCell> create(std::string reuseIdentifier = kReuseIdentifier);
    using ui::TableViewCell::TableViewCell;

    std::shared_ptr<ui::Label> mainLabel();
    std::shared_ptr<ui::TextField> infoTextField();
    std::shared_ptr<ui::ImageView> arrowImgView();
    std::shared_ptr<ui::View> line();
    void configCell();
    void firstLabelText(const std::string& text);
    void secTextFieldText(const std::string& text);
    // Whether the text field takes touches.
    void secTextFieldIsEnable(bool enabled);
    void secTextFieldDelegate(std::weak_ptr<ui::TextFieldDelegate> delegate);

private:
    std::shared_ptr<ui::Label> mainLabel_;
    std::shared_ptr<ui::TextField> infoTextField_;
    std::shared_ptr<ui::ImageView> arrowImgView_;
    std::shared_ptr<ui::View> line_;
};
