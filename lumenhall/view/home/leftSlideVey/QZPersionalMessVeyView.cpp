/*
 * Builds the profile block and refreshes it in place. initWithFrame sets the frame, then
 * createTheInterfaceOfPersonalWith adds the avatar and three styled labels, fills them from the
 * user dictionary and pins them with viewConstraint. Later calls change only images and texts,
 * either from explicit strings or from a dictionary.
 */
#include "view/home/leftSlideVey/QZPersionalMessVeyView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "view/QZImageTool.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZPersionalMessVeyView::QZPersionalMessVeyView() = default;

std::shared_ptr<QZPersionalMessVeyView> QZPersionalMessVeyView::initWithFrame(const ui::Rect& frame,
                                                                              const foundation::Value& dic) {
    auto view = std::make_shared<QZPersionalMessVeyView>();
    view->setFrame(frame);
    view->createTheInterfaceOfPersonalWith(dic);
    view->setBackgroundColor(ui::Color::clear());
    return view;
}

// Each getter makes its view on first call and returns that same instance afterwards.
std::shared_ptr<ui::ImageView> QZPersionalMessVeyView::headerView() {
    if (!headerView_) headerView_ = std::make_shared<ui::ImageView>();
    return headerView_;
}

std::shared_ptr<ui::Label> QZPersionalMessVeyView::userNameLabel() {
    if (!userNameLabel_) userNameLabel_ = std::make_shared<ui::Label>();
    return userNameLabel_;
}

std::shared_ptr<ui::Label> QZPersionalMessVeyView::phonenumberLabel() {
    if (!phonenumberLabel_) phonenumberLabel_ = std::make_shared<ui::Label>();
    return phonenumberLabel_;
}

std::shared_ptr<ui::Label> QZPersionalMessVeyView::companyMessLabel() {
    if (!companyMessLabel_) companyMessLabel_ = std::make_shared<ui::Label>();
    return companyMessLabel_;
}

void QZPersionalMessVeyView::createTheInterfaceOfPersonalWith(const foundation::Value& dic) {
    auto avatar = headerView();
    avatar->setImage(QZImageTool::avatar());
    // Half of the 55-point side set in viewConstraint, so with clipping the avatar is a circle.
    avatar->layer()->setCornerRadius(27.5);
    avatar->setClipsToBounds(true);
    avatar->setBackgroundColor(ui::Color::clear());
    avatar->setUserInteractionEnabled(true);
    addSubview(avatar);
    // The setter replaces any label the getter made earlier; the following addSubview reads the
    // new one back through the getter.
    setUserNameLabel(qzslide::label(18, ui::Color::white()));
    addSubview(userNameLabel());
    setPhonenumberLabel(qzslide::label(12, ui::Color::white()));
    addSubview(phonenumberLabel());
    setCompanyMessLabel(qzslide::label(11, ui::Color::white()));
    companyMessLabel()->setLineBreakMode(ui::LineBreakMode::TruncatingTail);
    addSubview(companyMessLabel());
    // viewConstraint runs last, once all four views are subviews, because its constraints tie them
    // to this view and to each other.
    setTextsWith(dic);
    viewConstraint();
}

void QZPersionalMessVeyView::setTextsWith(const foundation::Value& dic) {
    // Name and phone change only when the key holds a string, so a dictionary without them keeps
    // the texts already shown; the company line is rewritten on every call.
    if (dic["userRealName"].asString()) userNameLabel()->setText(qzslide::text(dic, "userRealName"));
    if (dic["userPhoneNumber"].asString()) phonenumberLabel()->setText(qzslide::text(dic, "userPhoneNumber"));
    companyMessLabel()->setText(qzslide::companyLine(qzslide::text(dic, "company"), qzslide::text(dic, "companyCode")));
}

void QZPersionalMessVeyView::viewConstraint() {
    auto self = sharedAs<ui::View>();
    auto avatar = headerView();
    auto name = userNameLabel();
    auto phone = phonenumberLabel();
    // No widths are set, so each label is as wide as its text. Vertically the name spans 40–60,
    // the phone 65–77 and the company 82–94, one point above the avatar's bottom at 95.
    avatar->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(20);
        make.top().equalTo(self).offset(40);
        make.width().height().equalTo(55);
    });
    name->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(avatar->anchor(ui::LayoutAttribute::Trailing)).offset(12.5);
        make.top().equalTo(avatar);
        make.height().equalTo(20);
    });
    phone->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(name);
        make.top().equalTo(name->anchor(ui::LayoutAttribute::Bottom)).offset(5);
        make.height().equalTo(12);
    });
    companyMessLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(name);
        make.top().equalTo(phone->anchor(ui::LayoutAttribute::Bottom)).offset(5);
        make.height().equalTo(12);
    });
}

void QZPersionalMessVeyView::refreshDataWithName(const std::string& name, const std::string& phone,
                                                 const std::string& company, const std::string& companyCode) {
    // Every line is set even when empty, unlike setTextsWith, so empty strings clear the labels.
    headerView()->setImage(QZImageTool::avatar());
    userNameLabel()->setText(name);
    phonenumberLabel()->setText(phone);
    companyMessLabel()->setText(qzslide::companyLine(company, companyCode));
}

void QZPersionalMessVeyView::setMessageWith(const foundation::Value& dic) {
    // Without a string under "imageViewHead" the current avatar image stays.
    if (const auto* resource = dic["imageViewHead"].asString()) headerView()->setImage(ui::Image::named(*resource));
    setTextsWith(dic);
}
