/*
 * Builds and runs one springboard icon. create() makes the control, then buildSubviews() adds the
 * picture, badge and name label and wires the long press and the tap to this icon.
 * setLoveIconModel() fills the picture, name, veil and tag from a model, and layoutSubviews()
 * places everything around a kPictureSide square. Taps and every long-press phase go to two weakly
 * held delegates. The veil and recommend mark are made on first use and count as shown only while
 * they are subviews of this icon.
 */
#include "view/home/QZScreenIconView.h"

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "model/app/QZModelAppCommonInfo.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/URLImageView.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "view/QZImageTool.h"
#include "view/QZSmallViews.h"

namespace {
// Model flags are optional strings, and only the exact text "YES" counts as true, so an absent
// flag, "yes" or "1" are all false.
bool isYes(const std::optional<std::string>& text) { return text && *text == "YES"; }
}  // namespace

QZScreenIconView::QZScreenIconView(const ui::Rect& frame) : ui::Control(frame) {}

std::shared_ptr<QZScreenIconView> QZScreenIconView::create(const ui::Rect& frame,
                                                           const std::shared_ptr<QZModelAppCommonInfo>& model) {
    auto icon = std::make_shared<QZScreenIconView>(frame);
    // buildSubviews runs only after make_shared, because it passes sharedAs of this icon as the
    // target of the gesture and the tap.
    icon->buildSubviews();
    // With no model the icon stays empty until setLoveIconModel is called.
    if (model) icon->setLoveIconModel(model);
    return icon;
}

void QZScreenIconView::buildSubviews() {
    iconImageView_ = std::make_shared<ui::URLImageView>();
    iconImageView_->layer()->setCornerRadius(12);
    iconImageView_->setClipsToBounds(true);
    addSubview(iconImageView_);

    auto badge = std::make_shared<QZBadgeLabel>();
    badge->setFont(ui::Font::systemFont(13));
    addSubview(badge);
    // Only a weak pointer is kept, so every later use locks it and skips the badge when the lock
    // fails.
    badgeLabel_ = badge;

    menuLabel_ = std::make_shared<ui::Label>();
    menuLabel_->setNumberOfLines(0);
    menuLabel_->setTextAlignment(ui::TextAlignment::Center);
    menuLabel_->setFont(ui::Font::systemFont(12));
    menuLabel_->setTextColor(ui::Color::white());
    addSubview(menuLabel_);

    longPress_ = std::make_shared<ui::LongPressGestureRecognizer>();
    longPress_->addTarget(sharedAs<QZScreenIconView>(), &QZScreenIconView::longGestureAction);
    addGestureRecognizer(longPress_);
    addTarget(sharedAs<QZScreenIconView>(), &QZScreenIconView::menuButtonAction, ui::ControlEventTouchUpInside);
}

std::shared_ptr<ui::View> QZScreenIconView::shadowView() {
    if (!shadowView_) {
        // Takes the picture's frame at the moment of first use, or an empty rect if the picture
        // view is missing; layoutSubviews and setLoveIconModel set the frame again later.
        shadowView_ = std::make_shared<ui::View>(iconImageView_ ? iconImageView_->frame() : ui::Rect{});
        shadowView_->setBackgroundColor(ui::Color::white());
        shadowView_->setAlpha(0.7);
        shadowView_->layer()->setCornerRadius(12);
        // Interaction is off so touches pass through the veil to the icon control.
        shadowView_->setUserInteractionEnabled(false);
    }
    return shadowView_;
}

std::shared_ptr<ui::ImageView> QZScreenIconView::recommandImageView() {
    if (!recommandImageView_) recommandImageView_ = std::make_shared<ui::ImageView>(ui::Image::named("recommand"));
    return recommandImageView_;
}

// Shown means parented directly to this icon; a view that was made but removed or moved elsewhere
// counts as not shown.
bool QZScreenIconView::isShowingShadowView() const { return shadowView_ && shadowView_->superview().get() == this; }

bool QZScreenIconView::isShowingRecommandMark() const {
    return recommandImageView_ && recommandImageView_->superview().get() == this;
}

void QZScreenIconView::loadIconWithFid(ui::URLImageView& view, const std::string& iconFid) {
    // The shared downloader's header is set to this file identifier just before the request for
    // the icon address built from the same identifier is issued.
    QZDatabaseOperation::sharedInstance().setImageDownloaderHeader(foundation::Value(iconFid));
    view.setImageWithURL(QZDatabaseOperation::iconAddressForFid(iconFid),
                         QZImageTool::imageFormBundleImageName("app默认图标"));
}

void QZScreenIconView::setLoveIconModel(const std::shared_ptr<QZModelAppCommonInfo>& model) {
    // The model is stored before the null check, so passing null clears it but leaves the previous
    // picture, name, veil and tag in place.
    loveIconModel_ = model;
    if (!model) return;
    // The tag is only ever set here, never cleared, so a model that is not recommended keeps
    // whatever systemAppTag was there before.
    if (isYes(model->isRecommend)) systemAppTag_ = kApplicationTag;

    if (isYes(model->isInstalling)) {
        auto veil = shadowView();
        veil->setFrame(iconImageView_->frame());
        addSubview(veil);
    } else if (shadowView_) {
        shadowView_->removeFromSuperview();
    }

    // An absent and an empty file identifier both take the else branch.
    if (model->iconFid && !model->iconFid->empty()) {
        loadIconWithFid(*iconImageView_, *model->iconFid);
    } else {
        // The fixed icons and applications without a picture on the file server.
        iconImageView_->setImageWithURL({}, ui::Image::named(model->pkgName.value_or("")));
    }

    const std::string name = model->appName.value_or("");
    menuLabel_->setText(name);
    // describe() reads this label back, so a dock icon is still named while its label is hidden.
    setAccessibilityLabel(name);
}

void QZScreenIconView::setLabelHidden(bool hidden) {
    labelHidden_ = hidden;
    menuLabel_->setHidden(hidden);
    // The picture's y depends on labelHidden_, so the layout must be redone.
    setNeedsLayout();
}

void QZScreenIconView::setIsRecommand(bool recommand) {
    isRecommand_ = recommand;
    if (recommand) {
        auto mark = recommandImageView();
        // The mark is added only when it is not already a subview of this icon; turning the flag
        // off removes it but keeps the view for reuse.
        if (mark->superview().get() != this) addSubview(mark);
        setNeedsLayout();
    } else if (recommandImageView_) {
        recommandImageView_->removeFromSuperview();
    }
}

void QZScreenIconView::setIsShowFolderFlag(bool flag) {
    if (flag != isShowFolderFlag_) isShowFolderFlag_ = flag;
}

void QZScreenIconView::setBadgeNum(std::uint64_t n) {
    badgeNum_ = n;
    // Zero clears the text instead of showing 0; 3 shows "3".
    if (auto badge = badgeLabel_.lock()) badge->setText(n == 0 ? std::string() : std::to_string(n));
}

bool QZScreenIconView::modelIsInstalling() const { return loveIconModel_ && isYes(loveIconModel_->isInstalling); }

void QZScreenIconView::menuButtonAction(ui::Control&) {
    auto delegate = favoriteIconDelegate_.lock();
    // Taps are dropped while the model is installing or once the delegate is gone.
    if (!delegate || modelIsInstalling()) return;
    // Holds the icon through the delegate call even if the delegate drops every other reference to
    // it.
    auto keepAlive = sharedAs<QZScreenIconView>();
    delegate->pushPageOfLoveIconView(*this, loveIconModel_);
}

void QZScreenIconView::delButtonAction(ui::Control&) {
    if (auto delegate = favoriteIconDelegate_.lock()) delegate->deleteIconOfLoveIconView(*this);
}

void QZScreenIconView::longGestureAction(ui::GestureRecognizer& recognizer) {
    auto keepAlive = sharedAs<QZScreenIconView>();
    using State = ui::GestureRecognizer::State;
    const State state = recognizer.state();
    // On Began the tap delegate enters edit mode first: the springboard builds its floating copy
    // there, and only then does longGestureStateBegin hide this icon. If the tap delegate is gone,
    // the long-press delegate still gets every phase.
    if (state == State::Began) {
        if (auto delegate = favoriteIconDelegate_.lock()) delegate->intoEditingModeOfLoveIconView(*this);
    }
    auto longDelegate = favoriteIconLongGestureDelegate_.lock();
    if (!longDelegate) return;
    switch (state) {
        case State::Began: longDelegate->longGestureStateBegin(recognizer, *this); break;
        case State::Changed: longDelegate->longGestureStateMove(recognizer, *this); break;
        case State::Ended: longDelegate->longGestureStateEnd(recognizer, *this); break;
        case State::Cancelled: longDelegate->longGestureStateCancel(recognizer, *this); break;
        default: break;
    }
}

void QZScreenIconView::layoutSubviews() {
    ui::Control::layoutSubviews();
    const double w = bounds().width(), h = bounds().height();
    const double screenWidth = ui::Screen::main().bounds().width();
    const double x = (w - kPictureSide) / 2;
    // With the label hidden the picture is centred in the full height; otherwise its top margin
    // equals the side margin. Example: a 76-wide icon gives x = (76 − 60) / 2 = 8 and y = 8.
    const double y = labelHidden_ ? (h - kPictureSide) / 2 : (w - kPictureSide) / 2;
    const ui::Rect picture(x, y, kPictureSide, kPictureSide);
    iconImageView_->setFrame(picture);
    // In that example the mark is 20×20 at (51, 51), reaching 3 points past the picture's
    // bottom-right corner, and the 26×26 badge at (55, −5) is centred on the picture's top-right
    // corner (68, 8).
    if (recommandImageView_) recommandImageView_->setFrame({x + kPictureSide - 17, y + kPictureSide - 17, 20, 20});
    if (auto badge = badgeLabel_.lock()) badge->setFrame({x + kPictureSide - 13, y - 13, 26, 26});
    // The label runs 7 points past each side, so it is 90 wide at x −7, and starts screenWidth /
    // 64 below the picture: on a 320-wide screen that is 5, so y 73.
    menuLabel_->setFrame({-7, y + kPictureSide + screenWidth / 64, w + 14, 14});
    if (shadowView_) shadowView_->setFrame(picture);
}

void QZScreenIconView::describe(std::vector<std::string>& out) const {
    out.push_back("name=\"" + accessibilityLabel() + "\"");
    if (modelIsInstalling()) out.push_back("installing");
    // "recommended" reflects whether the mark is on the icon, not isRecommand_; a zero badge is
    // left out.
    if (isShowingRecommandMark()) out.push_back("recommended");
    if (badgeNum_ > 0) out.push_back("badge=" + std::to_string(badgeNum_));
    ui::Control::describe(out);
}
