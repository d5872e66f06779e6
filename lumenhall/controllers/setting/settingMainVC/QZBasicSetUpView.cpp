/*
 * Builds a settings row: a 24-point icon, a title, a right-aligned explanation, a trailing arrow
 * and two hairlines at the row's top and bottom. build creates and constrains the subviews once,
 * and every public entry point calls it first, so a row reached by any path is complete before it
 * is configured. configWidgetIcon fills in the content, the line methods place the hairlines by
 * frame from the current bounds, and centerLabelSetUp turns the row into a single centred title.
 */
#include "controllers/setting/settingMainVC/QZBasicSetUpView.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutConstraint.h"

namespace {
const ui::Color kLine = ui::Color::rgb(229, 229, 229);
}  // namespace

void QZBasicSetUpView::registerClass() {
    // Registered as a subclass of "View".
    ui::ClassRegistry::shared().registerClass<QZBasicSetUpView>("QZBasicSetUpView", "View");
}

std::shared_ptr<QZBasicSetUpView> QZBasicSetUpView::initWithFrame(const ui::Rect& frame) {
    auto view = std::make_shared<QZBasicSetUpView>(frame);
    view->build();
    return view;
}

void QZBasicSetUpView::build() {
    if (built_) return;
    // built_ is set before cellSetupFrameLayout runs because that method calls build again;
    // setting it afterwards would recurse without end.
    built_ = true;
    leftIconImage_ = std::make_shared<ui::ImageView>();
    labelTitle_ = std::make_shared<ui::Label>();
    labelExplain_ = std::make_shared<ui::Label>();
    arrowImageView_ = std::make_shared<ui::ImageView>();
    labelExplain_->setTextAlignment(ui::TextAlignment::Right);
    labelExplain_->setFont(ui::Font::systemFont(14));
    labelTitle_->setFont(ui::Font::systemFont(14));
    lineViewA_ = std::make_shared<ui::View>();
    lineViewB_ = std::make_shared<ui::View>();
    lineViewA_->setBackgroundColor(kLine);
    lineViewB_->setBackgroundColor(kLine);
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{
             leftIconImage_, labelTitle_, labelExplain_, arrowImageView_, lineViewA_, lineViewB_})
        addSubview(view);
    cellSetupFrameLayout();
}

void QZBasicSetUpView::cellSetupFrameLayout() {
    build();
    auto self = sharedAs<ui::View>();
    leftIconImage_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(15);
        make.centerY().equalTo(self);
        make.width().equalTo(24);
        make.height().equalTo(24);
    });
    arrowImageView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing().equalTo(self).offset(-15);
        make.centerY().equalTo(self);
        make.width().equalTo(9);
        make.height().equalTo(16);
    });
    labelTitle_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(leftIconImage_->anchor(ui::LayoutAttribute::Trailing)).offset(10);
        make.centerY().equalTo(self);
        make.height().equalTo(20);
    });
    labelExplain_->makeConstraints([&](ui::ConstraintMaker& make) {
        // The 31-point inset leaves room for the arrow: 15 points of margin, 9 points of arrow and
        // a 7-point gap.
        make.trailing().equalTo(self).offset(-31);
        make.leading().equalTo(labelTitle_->anchor(ui::LayoutAttribute::Trailing)).offset(4);
        make.centerY().equalTo(self);
        make.height().equalTo(20);
    });
    // Lowered to 250 so that, when the title and the explanation do not both fit, the explanation
    // gives way before a title with higher resistance.
    labelExplain_->setContentCompressionResistancePriority(250, ui::LayoutAxis::Horizontal);
}

void QZBasicSetUpView::layoutSubviews() {
    build();
    ui::View::layoutSubviews();
}

void QZBasicSetUpView::configWidgetIcon(std::shared_ptr<ui::Image> icon, const std::string& titleText,
                                        const std::string& explain, std::shared_ptr<ui::Image> arrowImage,
                                        std::optional<ui::Color> labelTitleColor, std::optional<ui::Color> explainColor) {
    build();
    leftIconImage_->setImage(std::move(icon));
    labelTitle_->setText(titleText);
    labelExplain_->setText(explain);
    // An absent colour leaves the label's current colour as it is.
    if (labelTitleColor) labelTitle_->setTextColor(*labelTitleColor);
    if (explainColor) labelExplain_->setTextColor(*explainColor);
    // Whether there is an arrow is read before the image is moved into the image view, because the
    // move leaves arrowImage empty. Without an arrow, the explanation extends to 15 points from
    // the edge and takes the arrow's space.
    const bool noArrow = !arrowImage;
    arrowImageView_->setImage(std::move(arrowImage));
    if (noArrow) {
        auto self = sharedAs<ui::View>();
        labelExplain_->updateConstraints([&](ui::ConstraintMaker& make) { make.trailing().equalTo(self).offset(-15); });
    }
}

void QZBasicSetUpView::topLineHide(bool hide, double leftOffset) {
    build();
    lineViewA_->setHidden(hide);
    // The frame is set only when the line is shown, and it uses the bounds at the time of the
    // call, so this belongs after the row has its size.
    if (!hide) lineViewA_->setFrame({leftOffset, bounds().minY(), bounds().width(), 0.5});
}

void QZBasicSetUpView::bottomLineHide(bool hide, double leftOffset) {
    build();
    lineViewB_->setHidden(hide);
    // Example: in a row 50 tall the bottom line lies at y 49.5, so its half-point height ends
    // exactly at the bottom edge.
    if (!hide) lineViewB_->setFrame({leftOffset, bounds().height() - 0.5, bounds().width(), 0.5});
}

void QZBasicSetUpView::centerLabelSetUp() {
    build();
    auto self = sharedAs<ui::View>();
    // The explanation loses its gaps and sits flush between the title and the right edge.
    labelExplain_->updateConstraints([&](ui::ConstraintMaker& make) {
        make.trailing().equalTo(self).offset(0);
        make.centerY().equalTo(self);
        make.leading().equalTo(labelTitle_->anchor(ui::LayoutAttribute::Trailing)).offset(0);
        make.height().equalTo(20);
    });
    // The title's constraints are replaced, 10 points in from both edges, so the centred text
    // spans the row while the icon is hidden.
    labelTitle_->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(10);
        make.trailing().equalTo(self).offset(-10);
        make.centerY().equalTo(self);
        make.height().equalTo(20);
    });
    labelTitle_->setTextAlignment(ui::TextAlignment::Center);
    leftIconImage_->setHidden(true);
    labelTitle_->setFont(ui::Font::systemFont(16));
}
