#pragma once

// The accessory button at the right of a login row. Its type says what it
// shows: 0 nothing (no width), 1 the scan icon, 2 a separator line and a
// label (the get-code text or its countdown), 3 the password eye. The image
// view, the label and the separator are kept across types, so the label's
// text and the image survive a change of type; only the content view that
// holds them is made anew. The content view takes no touches, so they reach
// the button. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/Button.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QZLoginButton : public ui::Button {
public:
    QZLoginButton();

    unsigned long type() const { return type_; }
    // Rebuilds the content for the type (see above).
    void setType(unsigned long type);
    const std::string& title() const { return title_; }
    // Stores the title and shows it in the label.
    void setTitle(std::string title);
    // Replaces the image view's image.
    void handleImage(const std::shared_ptr<ui::Image>& image);

    std::shared_ptr<ui::ImageView> qzImgView();
    std::shared_ptr<ui::Label> qzLabel();
    std::shared_ptr<ui::View> separatorLine();
    // Null until the first setType.
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }

    // The size the current type's content takes.
    ui::Size intrinsicContentSize() const override;

private:
    unsigned long type_ = 0;
    std::string title_;
    std::shared_ptr<ui::ImageView> qzImgView_;
    std::shared_ptr<ui::Label> qzLabel_;
    std::shared_ptr<ui::View> separatorLine_;
    std::shared_ptr<ui::View> contentView_;
};
