/*
 * Builds the header band for one section of the alternative side panel. The band is translucent
 * with rounded top corners and shows the section's title, with a fold button laid across the whole
 * header. initWithFrame builds the parts from fixed frames; viewConstraint can pin the same parts
 * with constraints afterwards. The header does not change the button's selected state itself. A
 * tap only passes headerSection_ on to the delegate.
 */
#include "view/home/leftSlideVey/QZPersionalTableViewVeyHeaderView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/home/leftSlide/QZSlideStyle.h"

QZPersionalTableViewVeyHeaderView::QZPersionalTableViewVeyHeaderView(const ui::Rect& frame) : ui::View(frame) {}

// The state string decides the button at build time, so a header whose state is neither "0" nor
// "1" never shows a fold control.
std::shared_ptr<QZPersionalTableViewVeyHeaderView> QZPersionalTableViewVeyHeaderView::initWithFrame(
    const ui::Rect& frame, const std::string& state) {
    auto header = std::make_shared<QZPersionalTableViewVeyHeaderView>(frame);
    header->createTheInterfaceOfHeaderViewwith(state);
    return header;
}

// Created on first use, so titleText and viewConstraint work even before
// createTheInterfaceOfHeaderViewwith has assigned its own label.
std::shared_ptr<ui::Label> QZPersionalTableViewVeyHeaderView::titleLabel() {
    if (!titleLabel_) titleLabel_ = std::make_shared<ui::Label>();
    return titleLabel_;
}

void QZPersionalTableViewVeyHeaderView::createTheInterfaceOfHeaderViewwith(const std::string& state) {
    const double w = bounds().width(), h = bounds().height();
    setBackgroundColor(ui::Color::clear());
    // Inset 7.5 points on each side; std::max keeps a narrow frame from giving a negative width,
    // so a 10-point-wide header gets a band 0 wide rather than -5.
    bandView_ = std::make_shared<ui::View>(ui::Rect{7.5, 0, std::max(0.0, w - 15), h});
    bandView_->setBackgroundColor(ui::Color::white(1, 0.2));
    qzslide::roundTopCorners(*bandView_, 15);
    addSubview(bandView_);

    auto title = qzslide::label(12, ui::Color::white());
    // The right 50 points of the title's width are left free for the button's right-aligned title.
    title->setFrame({20, 0, std::max(0.0, w - 70), h});
    title->setAlpha(0.7);
    setTitleLabel(title);
    addSubview(title);

    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    // The button covers the whole header, so a tap anywhere on the band counts, while its title
    // sits 20 points in from the right edge.
    button->setFrame({0, 0, w, h});
    button->setBackgroundColor(ui::Color::clear());
    button->setTitleEdgeInsets({0, 0, 0, 20});
    button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
    button->titleLabel()->setFont(ui::Font::systemFont(12));
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->addTarget(sharedAs<QZPersionalTableViewVeyHeaderView>(),
                      &QZPersionalTableViewVeyHeaderView::showOrHideMessageMethond, ui::ControlEventTouchUpInside);
    setShowDetailBtn(button);
    // Titles are set before the state is chosen, so a selected button shows "fold" at once.
    refreshButtonTitle();
    if (state == "0") button->setSelected(true);
    else if (state == "1") button->setSelected(false);
    else button->setHidden(true);
    button->titleLabel()->setAlpha(0.7);
    addSubview(button);
}

void QZPersionalTableViewVeyHeaderView::viewConstraint() {
    auto self = sharedAs<ui::View>();
    // Same geometry as the frame-based build, expressed as constraints; it needs bandView_ and
    // showDetailBtn_ to exist, so it must follow createTheInterfaceOfHeaderViewwith.
    bandView_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(7.5);
        make.trailing().equalTo(self).offset(-7.5);
        make.top().bottom().equalTo(self);
    });
    titleLabel()->makeConstraints([&](ui::ConstraintMaker& make) {
        make.leading().equalTo(self).offset(20);
        make.trailing().equalTo(self).offset(-70);
        make.top().bottom().equalTo(self);
    });
    showDetailBtn_->makeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(self); });
}

void QZPersionalTableViewVeyHeaderView::titleText(const std::string& title) { titleLabel()->setText(title); }

void QZPersionalTableViewVeyHeaderView::refreshButtonTitle() {
    if (!showDetailBtn_) return;
    showDetailBtn_->setTitle(QZLocalizedString("QZMainMessView_header_mes_fold"), ui::ControlStateSelected);
    showDetailBtn_->setTitle(QZLocalizedString("QZMainMessView_header_mes_unfold"), ui::ControlStateNormal);
}

void QZPersionalTableViewVeyHeaderView::setMessageWith(const foundation::Value& dic) {
    // A missing or non-string "title" leaves the current title unchanged.
    if (dic["title"].asString()) titleText(qzslide::text(dic, "title"));
}

void QZPersionalTableViewVeyHeaderView::showOrHideMessageMethond(ui::Control& sender) {
    // Holds the header for the length of the call, so a delegate that reloads the table and drops
    // this header does not free it in the middle of the action.
    auto keepAlive = sharedAs<QZPersionalTableViewVeyHeaderView>();
    // Input is disabled around the delegate call, so the button ignores further taps while the
    // delegate responds.
    sender.setUserInteractionEnabled(false);
    if (auto delegate = std::dynamic_pointer_cast<QZPersionalTableViewVeyHeaderViewDelegate>(viewDelegate_.lock()))
        delegate->showOrHideMessageMethondWith(headerSection_);
    sender.setUserInteractionEnabled(true);
}

void QZPersionalTableViewVeyHeaderView::layoutSubviews() {
    ui::View::layoutSubviews();
    // The rounding is applied again after every layout pass, so it follows the band's current size
    // once constraints change it.
    if (bandView_) qzslide::roundTopCorners(*bandView_, 15);
}
