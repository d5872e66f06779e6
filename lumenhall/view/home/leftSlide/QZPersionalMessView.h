#pragma once

// The side panel's profile block: the photo (the default avatar, or the
// user's photo from the file server after loadProfilePhoto), the name, the
// phone number, "company - code" and a disclosure arrow. Main thread only.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
class URLImageView;
}  // namespace ui

class QZPersionalMessView : public ui::View {
public:
    static std::shared_ptr<QZPersionalMessView> create();
    QZPersionalMessView();

    std::shared_ptr<ui::URLImageView> headerView();
    std::shared_ptr<ui::Label> userNameLabel();
    std::shared_ptr<ui::Label> phonenumberLabel();
    std::shared_ptr<ui::Label> companyMessLabel();
    const std::shared_ptr<ui::ImageView>& arrowView() const { return arrow_; }

    void refreshDataWithName(const std::string& name, const std::string& phone, const std::string& company,
                             const std::string& companyCode);
    // Loads the user's photo from the file server (the stored photo meanwhile).
    void loadProfilePhoto();

    void layoutSubviews() override;

private:
    void createTheInterfaceOfPersonal();

    std::shared_ptr<ui::URLImageView> headerView_;
    std::shared_ptr<ui::Label> userNameLabel_, phonenumberLabel_, companyMessLabel_;
    std::shared_ptr<ui::ImageView> arrow_;
};
