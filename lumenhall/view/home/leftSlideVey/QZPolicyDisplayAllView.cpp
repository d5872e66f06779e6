/*
 * Shows one restriction of the policy section as a row. The row holds a title, a right-aligned
 * count, a button, a collapsible icon panel (QZBezierPathView) and a divider. The row gets its
 * height from a chain of constraints: title, then panel, then divider, then the row's bottom. The
 * button animates the panel's height constraint between 0 and the height its icons need. It also
 * lays out an ancestor four levels up, so the views below this row move with it. commonInit must
 * run after the row is owned by a shared_ptr, because it hands sharedAs to the button and the
 * constraints.
 */
#include "view/home/leftSlideVey/QZPolicyDisplayAllView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "view/QZFont.h"
#include "view/home/leftSlide/QZSlideStyle.h"
#include "view/home/leftSlideVey/QZBezierPathView.h"

namespace {
constexpr double kOpenDuration = 0.4;
// Four containing views up is where the layout pass runs during the animation, so rows below this
// one move with it. If the tree is shallower, the highest view is used.
constexpr int kAncestorLevels = 4;

// The view `levels` steps up the chain of containing views, or the highest there is.
std::shared_ptr<ui::View> ancestor(const std::shared_ptr<ui::View>& view, int levels) {
    auto at = view;
    for (int i = 0; i < levels; ++i) {
        auto up = at->superview();
        if (!up) break;
        at = up;
    }
    return at;
}
}  // namespace

QZPolicyDisplayAllView::QZPolicyDisplayAllView(const ui::Rect& frame)
    : ui::View(frame),
      titleLabel_(std::make_shared<ui::Label>()),
      detailLabel_(std::make_shared<ui::Label>()),
      openButton_(std::make_shared<ui::Button>(ui::ButtonType::Custom)),
      backView_(std::make_shared<QZBezierPathView>()),
      lineView_(std::make_shared<ui::View>()) {}

std::shared_ptr<QZPolicyDisplayAllView> QZPolicyDisplayAllView::initWithFrame(const ui::Rect& frame) {
    return std::make_shared<QZPolicyDisplayAllView>(frame);
}

void QZPolicyDisplayAllView::commonInit() {
    auto self = sharedAs<ui::View>();
    const auto dimWhite = ui::Color::white(1, 0.7);
    titleLabel_->setTextColor(dimWhite);
    titleLabel_->setFont(ui::Font::systemFont(QZFont::slideFontSize()));
    titleLabel_->setTextAlignment(ui::TextAlignment::Left);
    addSubview(titleLabel_);
    titleLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(16);
        make.top().equalTo(self).offset(20);
    });

    detailLabel_->setTextColor(dimWhite);
    detailLabel_->setFont(ui::Font::systemFont(QZFont::slideFontSize() - 2));
    detailLabel_->setTextAlignment(ui::TextAlignment::Right);
    // Hugging keeps the count as narrow as its text, so the title takes any spare width between
    // them.
    detailLabel_->setContentHuggingPriority(ui::LayoutPriority::DefaultHigh, ui::LayoutAxis::Horizontal);
    addSubview(detailLabel_);
    detailLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(titleLabel_->anchor(ui::LayoutAttribute::Trailing));
        make.trailing().equalTo(self).offset(-40);
        make.centerY().equalTo(titleLabel_);
    });

    openButton_->setImage(ui::Image::named("ic_more"), ui::ControlStateNormal);
    openButton_->setImage(ui::Image::named("ic_arrow_close"), ui::ControlStateSelected);
    openButton_->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    openButton_->setImageEdgeInsets({0, 0, 0, 16});
    openButton_->addTarget(sharedAs<QZPolicyDisplayAllView>(), &QZPolicyDisplayAllView::handleOpenAction,
                           ui::ControlEventTouchUpInside);
    openButton_->setAccessibilityIdentifier("openButton");
    addSubview(openButton_);
    // The 120-point button sits on the right edge, over the end of the count, and puts its image
    // 16 points in from the right.
    openButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.trailing().equalTo(self);
        make.centerY().equalTo(detailLabel_);
        make.width().equalTo(120);
        make.height().equalTo(40);
    });

    // The panel lists all its icons, and this row decides how much of it shows through the height
    // constraint.
    backView_->setIsShowAll(true);
    backView_->setBackgroundColor(ui::Color::white(1, 0.1));
    backView_->setAccessibilityIdentifier("backView");
    addSubview(backView_);
    backView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(18);
        make.centerX().equalTo(self);
        make.top().equalTo(titleLabel_->anchor(ui::LayoutAttribute::Bottom)).offset(6);
        // A height of 0 keeps the panel closed. setPanelHeight later changes this same constraint.
        make.height().equalTo(0);
    });

    lineView_->setBackgroundColor(ui::Color::white(1, 0.1));
    addSubview(lineView_);
    lineView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(titleLabel_);
        make.centerX().equalTo(self);
        make.top().equalTo(backView_->anchor(ui::LayoutAttribute::Bottom)).offset(20);
        make.height().equalTo(0.5);
        // Pinning the divider's bottom to the row makes the row's height follow the panel. Going
        // down, it is 20 + title + 6 + panel + 20 + 0.5 points.
        make.bottom().equalTo(self);
    });
    // Runs last, once the panel is in the tree with its constraints.
    data();
}

void QZPolicyDisplayAllView::titleText(const std::string& title) { titleLabel_->setText(title); }

void QZPolicyDisplayAllView::detailText(const std::string& detail) { detailLabel_->setText(detail); }

void QZPolicyDisplayAllView::lineHidden(bool hidden) { lineView_->setHidden(hidden); }

void QZPolicyDisplayAllView::setPanelHeight(double height) {
    // Updates the existing height constraint rather than adding a second one.
    backView_->updateConstraints([&](ui::ConstraintMaker& make) { make.height().equalTo(height); });
}

void QZPolicyDisplayAllView::data() {
    // The panel is built first and closed afterwards, so a new row starts closed whatever the
    // build did to the panel's size.
    backView_->createTheInterfaceOfPolicyDisplayNameView();
    setPanelHeight(0);
    backView_->setHidden(true);
}

void QZPolicyDisplayAllView::handleOpenAction(ui::Control& sender) {
    sender.setSelected(!sender.isSelected());
    auto self = sharedAs<QZPolicyDisplayAllView>();
    auto outer = ancestor(self, kAncestorLevels);
    if (sender.isSelected()) {
        // The tree is laid out before the panel is measured, so the icons' frames are current.
        outer->layoutIfNeeded();
        const auto& icons = backView_->subviews();
        // Open height is the last icon's bottom plus an 18-point margin, for example 132 for an
        // icon ending at 114. An empty panel opens to 0.
        const double target = icons.empty() ? 0 : icons.back()->frame().maxY() + 18;
        ui::View::animate(
            kOpenDuration, 0, ui::AnimationOptionNone,
            [self, outer, target] {
                self->setPanelHeight(target);
                outer->layoutIfNeeded();
            },
            [self](bool) { self->backView_->setHidden(false); });
        return;
    }
    // Closing hides the panel at the start, while the height shrinks to 0 over the same 0.4
    // seconds.
    ui::View::animate(kOpenDuration, 0, ui::AnimationOptionNone, [self, outer] {
        self->setPanelHeight(0);
        self->backView_->setHidden(true);
        outer->layoutIfNeeded();
    });
}
