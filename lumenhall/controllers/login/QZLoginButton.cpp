/*
 * Draws the accessory at the right end of a login row. Its content is chosen by setType. The image
 * view, the label and the separator are made lazily by their getters and kept for the button's
 * life. Each setType detaches them, replaces the content view and constrains the parts the type
 * needs inside it. intrinsicContentSize reports the same sums of the fixed sizes below, so the row
 * gives the button exactly that room.
 */
#include "controllers/login/QZLoginButton.h"

#include <algorithm>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "view/QZImageTool.h"

namespace {

// Picks the label's font size: 18 points on a tablet, 15 elsewhere.
bool isPad() { return ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad; }

// The inset around the image or label, which is also the gap between the separator and the label.
constexpr double kInset = 5;
constexpr double kImageSide = 24;
constexpr double kLineWidth = 1;
constexpr double kLineHeight = 20;

}  // namespace

QZLoginButton::QZLoginButton() : ui::Button(ui::ButtonType::Custom) {}

// Each part is created on first use and then kept, so setType moves the same object into every new
// content view and its image or text survives.
std::shared_ptr<ui::ImageView> QZLoginButton::qzImgView() {
    if (!qzImgView_) {
        qzImgView_ = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("ic_二维码"));
        qzImgView_->setAccessibilityIdentifier("qzImgView");
    }
    return qzImgView_;
}

std::shared_ptr<ui::Label> QZLoginButton::qzLabel() {
    if (!qzLabel_) {
        qzLabel_ = std::make_shared<ui::Label>();
        qzLabel_->setTextAlignment(ui::TextAlignment::Right);
        qzLabel_->setTextColor(ui::Color::rgb(77, 119, 237));
        qzLabel_->setFont(ui::Font::systemFont(isPad() ? 18 : 15));
        // Priority 1000 on both axes holds the label at exactly its text width, so it neither
        // stretches nor truncates against the separator.
        qzLabel_->setContentHuggingPriority(1000, ui::LayoutAxis::Horizontal);
        qzLabel_->setContentCompressionResistancePriority(1000, ui::LayoutAxis::Horizontal);
        qzLabel_->setAccessibilityIdentifier("qzLabel");
    }
    return qzLabel_;
}

std::shared_ptr<ui::View> QZLoginButton::separatorLine() {
    if (!separatorLine_) {
        separatorLine_ = std::make_shared<ui::View>();
        separatorLine_->setBackgroundColor(ui::Color::rgb(151, 151, 151));
        separatorLine_->setAccessibilityIdentifier("separatorLine");
    }
    return separatorLine_;
}

void QZLoginButton::setTitle(std::string title) {
    title_ = std::move(title);
    qzLabel()->setText(title_);
    invalidateIntrinsicContentSize();
}

void QZLoginButton::handleImage(const std::shared_ptr<ui::Image>& image) { qzImgView()->setImage(image); }

void QZLoginButton::setType(unsigned long type) {
    type_ = type;
    auto image = qzImgView();
    auto label = qzLabel();
    auto line = separatorLine();
    // The kept parts are taken out of the old content view before it is dropped, so none stays
    // attached to a view that is no longer shown.
    image->removeFromSuperview();
    label->removeFromSuperview();
    line->removeFromSuperview();
    if (contentView_) contentView_->removeFromSuperview();

    contentView_ = std::make_shared<ui::View>();
    contentView_->setBackgroundColor(ui::Color::white(1));
    // With touches off, taps on the content fall through to the button itself.
    contentView_->setUserInteractionEnabled(false);
    contentView_->setAccessibilityIdentifier("contentView");
    addSubview(contentView_);
    auto self = sharedAs<ui::View>();
    contentView_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(self); });

    switch (type) {
        case 1:
        case 3:
            if (type == 3) image->setContentMode(ui::ContentMode::ScaleAspectFit);
            contentView_->addSubview(image);
            // The image is 24 by 24, with 5 points above, below and on the left and none on the
            // right. That makes the content 29 wide and 34 high.
            image->makeConstraints([&](ui::ConstraintMaker& make) {
                make.top().left().equalTo(contentView_).offset(kInset);
                make.bottom().equalTo(contentView_).offset(-kInset);
                make.right().equalTo(contentView_);
                make.width().height().equalTo(kImageSide);
            });
            break;
        case 2:
            contentView_->addSubview(line);
            contentView_->addSubview(label);
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                make.top().equalTo(contentView_).offset(kInset);
                make.bottom().equalTo(contentView_).offset(-kInset);
                make.right().equalTo(contentView_);
            });
            line->makeConstraints([&](ui::ConstraintMaker& make) {
                make.left().centerY().equalTo(contentView_);
                make.width().equalTo(kLineWidth);
                make.height().equalTo(kLineHeight);
                // The 1-by-20 line sits at the left edge, vertically centred, with a 5-point gap
                // before the label.
                make.right().equalTo(label->leftAnchor()).offset(-kInset);
            });
            break;
        default:
            // Any other type, 0 included, pins the content to zero size. Together with the zero
            // intrinsic size, the button takes no room in the row.
            contentView_->makeConstraints([&](ui::ConstraintMaker& make) { make.width().height().equalTo(0); });
            break;
    }
    invalidateIntrinsicContentSize();
    setNeedsLayout();
}

ui::Size QZLoginButton::intrinsicContentSize() const {
    switch (type_) {
        case 1:
        case 3:
            // The width is 5 + 24 = 29 (no right inset) and the height is 5 + 24 + 5 = 34,
            // matching the constraints above.
            return {kInset + kImageSide, kInset + kImageSide + kInset};
        case 2: {
            // This reads qzLabel_ directly because the getter would create the label, which a
            // const method cannot do. With no label yet, the text counts as 0 by 0. For example, a
            // text 60 by 18 gives 1 + 5 + 60 = 66 wide and 5 + max(20, 18) + 5 = 30 high.
            const auto text = qzLabel_ ? qzLabel_->intrinsicContentSize() : ui::Size{0, 0};
            return {kLineWidth + kInset + std::max(0.0, text.width),
                    kInset + std::max(kLineHeight, text.height) + kInset};
        }
        default:
            return {0, 0};
    }
}
