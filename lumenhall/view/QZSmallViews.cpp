/*
 * Holds five small views that lay themselves out with constraints. The badge label paints its own
 * disc and shows only while it has text. The tab bar button places its image and label once, at
 * creation, by the position it is given. It adds its badge only on the first setBadgeValue, placed
 * by the position stored at that moment. The divided-line cell keeps two divider views whose
 * heights and inset applyLines remakes for each line type. The progress line animates its right
 * constraint inside its parent, and the navigation bar is a 64-point strip whose optional title
 * label is found again through its tag.
 */
#include "view/QZSmallViews.h"

#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Device.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Screen.h"

// ---- QZBadgeLabel

QZBadgeLabel::QZBadgeLabel(const ui::Rect& frame) : ui::Label(frame) {
    setTextColor(ui::Color::white());
    setTextAlignment(ui::TextAlignment::Center);
    // The badge starts hidden, so it shows only after setText with non-empty text.
    setHidden(true);
}

void QZBadgeLabel::setText(std::optional<std::string> text) {
    setHidden(!text || text->empty());
    // Nothing becomes the empty text, which keeps the label's text in agreement with its hidden
    // state.
    ui::Label::setText(text.value_or(""));
}

void QZBadgeLabel::draw(const ui::Rect& rect) {
    // With no colour, nothing is painted.
    if (!color_) return;
    // Fills an ellipse in the drawing rect with the colour; with no current graphics context,
    // nothing is drawn.
    if (auto* c = ui::currentGraphicsContext()) c->fillEllipse(rect, *color_);
}

// ---- QZTabBarButton

QZTabBarButton::QZTabBarButton() : ui::Button(ui::ButtonType::Custom) {}

std::shared_ptr<QZTabBarButton> QZTabBarButton::buttonWithImagePosition(std::uint64_t position) {
    auto button = std::make_shared<QZTabBarButton>();
    // The position is stored before the constraints are made, and layoutBadge reads it again when
    // the first badge value arrives.
    button->position_ = position;
    button->addSubview(button->qzImageView());
    button->addSubview(button->qzLabel());
    // A position above 3 matches no case and leaves the image and label without constraints.
    button->qz_buttonConstraints(position);
    return button;
}

std::shared_ptr<ui::ImageView> QZTabBarButton::qzImageView() {
    if (!imageView_) imageView_ = std::make_shared<ui::ImageView>();
    return imageView_;
}

std::shared_ptr<ui::Label> QZTabBarButton::qzLabel() {
    if (!label_) {
        label_ = std::make_shared<ui::Label>();
        // The title font is 14 points on a pad and 10 points otherwise; the title is red until
        // setTitleColor.
        bool pad = ui::Device::current().userInterfaceIdiom() == ui::UserInterfaceIdiom::Pad;
        label_->setFont(ui::Font::systemFont(pad ? 14 : 10));
        label_->setTextColor(ui::Color::red());
    }
    return label_;
}

std::shared_ptr<QZBadgeLabel> QZTabBarButton::badgeLabel() {
    if (!badge_) {
        badge_ = std::make_shared<QZBadgeLabel>();
        badge_->setFont(ui::Font::systemFont(8));
    }
    return badge_;
}

void QZTabBarButton::setImage(std::shared_ptr<ui::Image> image) {
    image_ = image;
    qzImageView()->setImage(std::move(image));
}

void QZTabBarButton::setTitle(std::string title) {
    title_ = title;
    qzLabel()->setText(std::move(title));
}

void QZTabBarButton::setTitleColor(ui::Color color) {
    titleColor_ = color;
    qzLabel()->setTextColor(color);
}

void QZTabBarButton::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = value;
    // The flag makes sure the badge's subview and constraints are added only once; later calls
    // only change its text.
    if (!badgeAdded_) {
        badgeAdded_ = true;
        addSubview(badgeLabel());
        // layoutBadge reads position_ now, so a setPosition before the first badge value moves the
        // badge but not the image and label.
        layoutBadge();
    }
    badgeLabel()->setText(std::move(value));
}

void QZTabBarButton::qz_buttonConstraints(std::uint64_t position) {
    // This needs the button to be shared already, which buttonWithImagePosition ensures through
    // make_shared.
    auto self = sharedAs<ui::View>();
    auto image = qzImageView();
    auto label = qzLabel();
    switch (position) {
        case ImageAbove:
            label->setTextAlignment(ui::TextAlignment::Center);
            image->makeConstraints([&](ui::ConstraintMaker& make) {
                // For this case the 26-point image sits 5 from the top and the label starts 2
                // below it, at 33, and runs to the bottom. Both are centred.
                make.top().equalTo(self).offset(5);
                make.centerX().equalTo(self);
                make.width().height().equalTo(26);
            });
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                make.top().equalTo(image->bottomAnchor()).offset(2);
                make.centerX().equalTo(self);
                make.bottom().equalTo(self);
            });
            break;
        case ImageLeft:
            label->setTextAlignment(ui::TextAlignment::Left);
            image->makeConstraints([&](ui::ConstraintMaker& make) {
                make.centerY().equalTo(self);
                // The image's right edge sits on the button's centre line, so the image fills the
                // 26 points left of centre and the title starts 2 points right of it.
                make.right().equalTo(self->centerXAnchor());
                make.width().height().equalTo(26);
            });
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                make.left().equalTo(image->rightAnchor()).offset(2);
                make.centerY().equalTo(self);
            });
            break;
        case ImageBelow:
            label->setTextAlignment(ui::TextAlignment::Center);
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                // The title spans the full width at the top. The image, which has no size
                // constraint, follows 2 below it and ends at the button's bottom.
                make.top().equalTo(self);
                make.left().right().equalTo(self);
            });
            image->makeConstraints([&](ui::ConstraintMaker& make) {
                make.top().equalTo(label->bottomAnchor()).offset(2);
                make.bottom().equalTo(self);
                make.centerX().equalTo(self);
            });
            break;
        case ImageRight:
            label->setTextAlignment(ui::TextAlignment::Right);
            label->makeConstraints([&](ui::ConstraintMaker& make) {
                // The label starts at the left edge, and the image follows 2 points after it and
                // ends at the right edge.
                make.left().equalTo(self);
                make.centerY().equalTo(self);
            });
            image->makeConstraints([&](ui::ConstraintMaker& make) {
                make.left().equalTo(label->rightAnchor()).offset(2);
                make.right().equalTo(self);
                make.centerY().equalTo(self);
            });
            break;
        default:
            break;
    }
}

void QZTabBarButton::layoutBadge() {
    auto badge = badgeLabel();
    auto image = qzImageView();
    auto label = qzLabel();
    badge->makeConstraints([&](ui::ConstraintMaker& make) {
        make.width().height().equalTo(15);
        if (position_ == ImageLeft) {
            // With the image on the left, the badge sits on the title instead: centred on its top
            // edge and starting at its right edge.
            make.centerY().equalTo(label->topAnchor());
            make.left().equalTo(label->rightAnchor());
        } else {
            // Over the image's top right corner (every other position).
            make.top().equalTo(image->topAnchor());
            // The -3 overlaps the image's right edge, so a 15-point badge covers 3 points of the
            // image and sticks out 12.
            make.left().equalTo(image->rightAnchor()).offset(-3);
        }
    });
}

// ---- QZDividedLineTableViewCell

std::shared_ptr<QZDividedLineTableViewCell> QZDividedLineTableViewCell::create(ui::TableViewCellStyle style,
                                                                               std::string reuseIdentifier) {
    auto cell = std::make_shared<QZDividedLineTableViewCell>(style, std::move(reuseIdentifier));
    cell->addSubview(cell->topLine());
    cell->addSubview(cell->bottomLine());
    // This applies zero heights, so a new cell shows no lines until setLineType.
    cell->qz_dividedLineConstraints();
    return cell;
}

std::shared_ptr<ui::View> QZDividedLineTableViewCell::topLine() {
    if (!topLine_) {
        topLine_ = std::make_shared<ui::View>();
        topLine_->setBackgroundColor(ui::Color::white(229.0 / 255));
    }
    return topLine_;
}

std::shared_ptr<ui::View> QZDividedLineTableViewCell::bottomLine() {
    if (!bottomLine_) {
        bottomLine_ = std::make_shared<ui::View>();
        bottomLine_->setBackgroundColor(ui::Color::white(229.0 / 255));
    }
    return bottomLine_;
}

void QZDividedLineTableViewCell::qz_dividedLineConstraints() { applyLines(0, 0, 0); }

void QZDividedLineTableViewCell::applyLines(double topHeight, double bottomInset, double bottomHeight) {
    auto self = sharedAs<ui::View>();
    // If there is no shared owner, no line gets constraints.
    if (!self) return;
    // remakeConstraints drops the earlier constraints, so repeated setLineType calls replace the
    // lines' layout instead of adding to it.
    topLine()->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.top().left().right().equalTo(self);
        make.height().equalTo(topHeight);
    });
    bottomLine()->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.left().equalTo(self).offset(bottomInset);
        make.bottom().right().equalTo(self);
        make.height().equalTo(bottomHeight);
    });
}

void QZDividedLineTableViewCell::setLineType(std::uint64_t type) {
    lineType_ = type;
    switch (type) {
        // For example, type 1 gives a 0.5-point line across the top and a 0.5-point line at the
        // bottom running from 15 points in to the right edge.
        case 1: applyLines(0.5, 15, 0.5); break;
        case 2: applyLines(0, 15, 0.5); break;
        case 3: applyLines(0, 0, 0.5); break;
        case 4: applyLines(0.5, 0, 0.5); break;
        // Type 0 and any value above 4 both end here, with no lines.
        default: applyLines(0, 0, 0); break;
    }
}

// ---- QZWebViewProgressLine

std::shared_ptr<QZWebViewProgressLine> QZWebViewProgressLine::create(const ui::Rect& frame) {
    return std::make_shared<QZWebViewProgressLine>(frame);
}

QZWebViewProgressLine::QZWebViewProgressLine(const ui::Rect& frame) : ui::View(frame) {
    // The line is visible from creation and white until setLineColor.
    setHidden(false);
    setBackgroundColor(ui::Color::white());
}

void QZWebViewProgressLine::setLineColor(ui::Color c) {
    lineColor_ = c;
    setBackgroundColor(c);
}

void QZWebViewProgressLine::setRightInset(double inset, double duration, ui::View::Completion completion) {
    auto parent = superview();
    // Without a parent the call does nothing, and the completion is not run either.
    if (!parent) return;
    // The right edge sits inset points short of the parent's right edge; 200 leaves the line
    // ending 200 points before it.
    updateConstraints([&](ui::ConstraintMaker& make) { make.right().equalTo(parent).offset(-inset); });
    std::weak_ptr<ui::View> weakParent = parent;
    // The animation lays out the parent, so the changed constraint is what moves. The parent is
    // held weakly, so a parent freed in the meantime is skipped.
    ui::View::animate(duration, [weakParent] {
        if (auto p = weakParent.lock()) p->layoutIfNeeded();
    }, std::move(completion));
}

void QZWebViewProgressLine::startLoadingAnimation() {
    setHidden(false);
    setRightInset(200, 0.4);
}

void QZWebViewProgressLine::endLoadingAnimation() {
    std::weak_ptr<QZWebViewProgressLine> weak = sharedAs<QZWebViewProgressLine>();
    // The line takes 0.2 seconds to reach the right edge and hides 400 ms after that animation
    // ends. Both steps hold the line weakly, so they neither touch a freed line nor keep it alive.
    setRightInset(0, 0.2, [weak](bool) {
        dispatch::mainloop::after(std::chrono::milliseconds(400), [weak] {
            if (auto line = weak.lock()) line->setHidden(true);
        });
    });
}

// ---- QRNavigationBar

QRNavigationBar::QRNavigationBar() : ui::View({0, 0, ui::Screen::main().bounds().width(), 64}) {
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<QRNavigationBar> QRNavigationBar::initWithTitle(const std::optional<std::string>& title,
                                                                const std::shared_ptr<ui::View>& leftView,
                                                                const std::shared_ptr<ui::View>& rightView) {
    auto bar = std::make_shared<QRNavigationBar>();
    if (title) {
        double width = ui::Screen::main().bounds().width();
        // The title sits 30 points in from each side and 20 down, 44 high, so it lies below the
        // top 20 points of the 64-point bar.
        auto label = std::make_shared<ui::Label>(ui::Rect{30, 20, width - 60, 44});
        // titleLabel finds the label through this tag. Bars made with initWithCentreView have no
        // such child, so title and titleColor do nothing on them.
        label->setTag(kTitleTag);
        label->setText(*title);
        label->setFont(ui::Font::systemFont(18));
        label->setTextColor(ui::Color::white());
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setNumberOfLines(1);
        // The title is one line at a fixed 18 points; a long title is not shrunk.
        label->setAdjustsFontSizeToFitWidth(false);
        label->setBackgroundColor(ui::Color::clear());
        bar->addSubview(label);
    }
    // The side views keep their own frames; the bar adds no constraints for them.
    if (leftView) bar->addSubview(leftView);
    if (rightView) bar->addSubview(rightView);
    return bar;
}

std::shared_ptr<QRNavigationBar> QRNavigationBar::initWithCentreView(const std::shared_ptr<ui::View>& centreView,
                                                                     const std::shared_ptr<ui::View>& leftView,
                                                                     const std::shared_ptr<ui::View>& rightView) {
    auto bar = std::make_shared<QRNavigationBar>();
    // Null views are skipped. The centre view goes in first, so the left and right views are drawn
    // above it.
    for (const auto& v : {centreView, leftView, rightView})
        if (v) bar->addSubview(v);
    return bar;
}

std::shared_ptr<ui::Label> QRNavigationBar::titleLabel() {
    // Returns null when no view carries the tag or when the tagged view is not a label.
    return std::dynamic_pointer_cast<ui::Label>(viewWithTag(kTitleTag));
}

void QRNavigationBar::titleColor(ui::Color color) {
    if (auto label = titleLabel()) label->setTextColor(color);
}

void QRNavigationBar::title(const std::string& text) {
    if (auto label = titleLabel()) label->setText(text);
}
