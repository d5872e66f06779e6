/*
 * Builds the grid tile and forwards its gestures, its delete action and its `isIntersect` changes
 * to the owner. initWithFrame ends with setIsEditing(false), so a fresh tile has its long press on
 * and no shake. The two gesture targets gate on `isEditing_` in opposite ways: long press reaches
 * the delegate only outside edit mode, pan only inside it. Observers are held in a list of (owner,
 * callback) pairs and called in order of registration.
 */
#include "controllers/home/YbButton.h"

#include <algorithm>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/KeyframeAnimation.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/URLImageView.h"
#include "view/QZImageTool.h"
#include "view/hud/ProgressHUD.h"

std::shared_ptr<YbButton> YbButton::initWithFrame(const ui::Rect& frame, const std::string& urlString,
                                                  const std::string& title, const std::string& fId) {
    auto tile = std::make_shared<YbButton>(frame);
    const double w = frame.size.width;
    const double h = frame.size.height;

    tile->iconImageView_ = std::make_shared<ui::URLImageView>(ui::Rect{0, 0, w, w});
    // The header is set on the shared instance just before this tile's load starts; the next tile
    // made sets it again.
    QZDatabaseOperation::sharedInstance().setImageDownloaderHeader(foundation::Value(fId));
    tile->iconImageView_->setImageWithURL(urlString, QZImageTool::imageFormBundleImageName("app默认图标"));
    tile->iconImageView_->layer()->setCornerRadius(14);
    tile->iconImageView_->setClipsToBounds(true);
    tile->addSubview(tile->iconImageView_);

    // Worked example: a 60 × 80 frame gives a 60 × 60 icon and a label at (−5, 67, 70, 13), 5
    // points wider on each side.
    tile->noteLabel_ = std::make_shared<ui::Label>(ui::Rect{-5, w + 7, w + 10, h - (w + 7)});
    tile->noteLabel_->setText(title);
    tile->noteLabel_->setTextAlignment(ui::TextAlignment::Center);
    tile->noteLabel_->setTextColor(ui::Color::black());
    tile->noteLabel_->setFont(ui::Font::systemFont(10));
    tile->noteLabel_->setBackgroundColor(ui::Color::white());
    tile->addSubview(tile->noteLabel_);
    tile->setAccessibilityLabel(title);

    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->addTarget(tile, &YbButton::longPress);
    auto drag = std::make_shared<ui::PanGestureRecognizer>();
    drag->addTarget(tile, &YbButton::pan);
    tile->addGestureRecognizer(press);
    // Only the long press is kept, because setIsEditing toggles it; the pan stays enabled and
    // pan() filters on `isEditing_` instead.
    tile->longPress_ = press;
    tile->addGestureRecognizer(drag);

    tile->setIsEditing(false);
    // The plain constructor leaves `isSelect_` false; only a built tile starts selected.
    tile->isSelect_ = true;
    return tile;
}

void YbButton::setIsEditing(bool v) {
    isEditing_ = v;
    // A placeholder tile has no recogniser, hence the check.
    if (longPress_) longPress_->setEnabled(!v);
    if (v)
        shaking();
    else
        layer()->removeAnimation(kShakeKey);
}

void YbButton::shaking() {
    auto shake = ui::KeyframeAnimation::withKeyPath("transform.rotation");
    shake->values = {std::any(-kShakeAngle), std::any(kShakeAngle), std::any(-kShakeAngle)};
    shake->duration = 0.25;
    shake->repeatCount = kShakeRepeatCount;
    shake->removedOnCompletion = false;
    shake->fillMode = "forwards";
    layer()->addAnimation(shake, kShakeKey);
}

void YbButton::longPress(ui::GestureRecognizer& recognizer) {
    auto d = delegate();
    if (isEditing_ || !d || !d->respondsTo(YbButtonDelegate::Message::DidLongPress)) return;
    // The strong reference keeps the tile alive through the call even if the delegate drops it
    // from the grid.
    auto keep = sharedAs<YbButton>();
    d->buttonDidLongPress(*this, recognizer);
}

void YbButton::pan(ui::GestureRecognizer& recognizer) {
    auto d = delegate();
    if (!isEditing_ || !d || !d->respondsTo(YbButtonDelegate::Message::DidPan)) return;
    auto keep = sharedAs<YbButton>();
    d->buttonDidPan(*this, recognizer);
}

void YbButton::deleteBtnClick(ui::Object*) {
    auto d = delegate();
    if (!d || !d->respondsTo(YbButtonDelegate::Message::DeleteButton)) return;
    auto keep = sharedAs<YbButton>();
    d->deleteButton(*this);
    // When the delegate does not answer, the early return leaves `isSelect_` unchanged.
    isSelect_ = false;
}

void YbButton::setIsIntersect(bool v) {
    const bool old = isIntersect_;
    isIntersect_ = v;
    auto keep = sharedAs<YbButton>();
    const auto observers = observers_;  // an observer may stop observing while told
    for (const auto& entry : observers) entry.observer(*this, old, v);
}

void YbButton::addObserver(const void* owner, const std::string& keyPath, Observer observer) {
    // Other keys and empty callbacks are ignored; the same owner may register more than once.
    if (keyPath != "isIntersect" || !observer) return;
    observers_.push_back({owner, std::move(observer)});
}

void YbButton::removeObserver(const void* owner, const std::string& keyPath) {
    if (keyPath != "isIntersect") return;
    // Removes every entry of `owner`, including duplicates.
    std::erase_if(observers_, [owner](const Entry& e) { return e.owner == owner; });
}
