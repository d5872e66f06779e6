#pragma once

// The alternative side panel's profile block: the round avatar and, beside
// it, the full name, the mobile number and "company - code", each line as
// wide as its text. Main thread only.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QZPersionalMessVeyView : public ui::View {
public:
    // The header built from a user dictionary ("userRealName", "userPhoneNumber", "company", "companyCode").
    static std::shared_ptr<QZPersionalMessVeyView> initWithFrame(const ui::Rect& frame, const foundation::Value& dic);
    QZPersionalMessVeyView();

    std::shared_ptr<ui::ImageView> headerView();
    std::shared_ptr<ui::Label> userNameLabel();
    std::shared_ptr<ui::Label> phonenumberLabel();
    std::shared_ptr<ui::Label> companyMessLabel();
    void setHeaderView(std::shared_ptr<ui::ImageView> v) { headerView_ = std::move(v); }
    void setUserNameLabel(std::shared_ptr<ui::Label> l) { userNameLabel_ = std::move(l); }
    void setPhonenumberLabel(std::shared_ptr<ui::Label> l) { phonenumberLabel_ = std::move(l); }
    void setCompanyMessLabel(std::shared_ptr<ui::Label> l) { companyMessLabel_ = std::move(l); }

    void createTheInterfaceOfPersonalWith(const foundation::Value& dic);
    void viewConstraint();
    // Reloads the avatar (a picture changed meanwhile shows) and sets the three lines.
    void refreshDataWithName(const std::string& name, const std::string& phone, const std::string& company,
                             const std::string& companyCode);
    // The avatar from the resource image "imageViewHead" when present, and the texts as at creation.
    void setMessageWith(const foundation::Value& dic);

private:
    void setTextsWith(const foundation::Value& dic);

    std::shared_ptr<ui::ImageView> headerView_;
    std::shared_ptr<ui::Label> userNameLabel_, phonenumberLabel_, companyMessLabel_;
};
