/*
 * Builds the alert card lazily, wires both buttons to one tap handler, and orders alerts on screen
 * through the shared queue. A factory and initWithImage put the card, picture, title and message
 * on the backdrop. The button-title setters add buttons and separators. show() queues the alert
 * and presents it only while it is alone in the queue. Layout happens on presentation and reads
 * which views are on the card at that moment. dismiss() removes the alert and presents whichever
 * alert is then first.
 */
#include "view/alert/QZAlertView.h"

#include <algorithm>

#include "platform/foundation/SharedInstances.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "utility/log/LogHelper.h"

namespace {
const ui::Color kTitleColor = ui::Color::rgb(51, 51, 51);
const ui::Color kMessageColor = ui::Color::rgb(102, 102, 102);
const ui::Color kCancelColor = ui::Color::rgb(102, 102, 102);
const ui::Color kOtherColor = ui::Color::rgb(77, 123, 254);
const ui::Color kSeparatorColor = ui::Color::rgb(220, 220, 220);
}  // namespace

// ---- creation

QZAlertView::QZAlertView() = default;

std::shared_ptr<QZAlertView> QZAlertView::alertViewWithTitle(std::string title, std::string message,
                                                             std::weak_ptr<QZAlertViewDelegate> delegate) {
    // The alert comes back unshown; callers set button titles and then call show().
    auto alert = std::make_shared<QZAlertView>();
    alert->initWithImage(nullptr, std::move(title), std::move(message), std::move(delegate));
    return alert;
}

std::shared_ptr<QZAlertView> QZAlertView::alertViewWithImage(std::shared_ptr<ui::Image> image, std::string title,
                                                             std::string message,
                                                             std::weak_ptr<QZAlertViewDelegate> delegate) {
    auto alert = std::make_shared<QZAlertView>();
    alert->initWithImage(std::move(image), std::move(title), std::move(message), std::move(delegate));
    return alert;
}

void QZAlertView::initWithImage(std::shared_ptr<ui::Image> image, std::string title, std::string message,
                                std::weak_ptr<QZAlertViewDelegate> delegate) {
    // A black backdrop at half alpha; once laid out it fills the key window and dims what lies
    // behind the card.
    setBackgroundColor(ui::Color::white(0, 0.5));
    image_ = std::move(image);
    title_ = std::move(title);
    message_ = std::move(message);
    delegate_ = std::move(delegate);
    // Adding in this order puts the card on the backdrop and the picture, title and message on the
    // card. The image view joins even without an image, and the layout collapses it to zero
    // height.
    addSubview(contentView());
    contentView()->addSubview(imageView());
    contentView()->addSubview(titleLabel());
    contentView()->addSubview(messageLabel());
    if (image_) imageView()->setImage(image_);
    // The labels get their text once, here. Later setTitle and setMessage calls change only the
    // stored values, which the layout tests for emptiness.
    titleLabel()->setText(title_);
    messageLabel()->setText(message_);
}

// ---- subviews

std::shared_ptr<ui::View> QZAlertView::contentView() {
    // The card clips its subviews so they keep to the radius-12 corners.
    if (!contentView_) {
        contentView_ = std::make_shared<ui::View>();
        contentView_->setBackgroundColor(ui::Color::white());
        contentView_->layer()->setCornerRadius(12);
        contentView_->setClipsToBounds(true);
    }
    return contentView_;
}

std::shared_ptr<ui::ImageView> QZAlertView::imageView() {
    if (!imageView_) imageView_ = std::make_shared<ui::ImageView>();
    return imageView_;
}

std::shared_ptr<ui::Label> QZAlertView::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<ui::Label>();
        titleLabel_->setNumberOfLines(2);
        titleLabel_->setTextAlignment(ui::TextAlignment::Center);
        titleLabel_->setFont(ui::Font::named("Helvetica-Bold", 18));
        titleLabel_->setTextColor(kTitleColor);
    }
    return titleLabel_;
}

std::shared_ptr<ui::Label> QZAlertView::messageLabel() {
    if (!messageLabel_) {
        messageLabel_ = std::make_shared<ui::Label>();
        messageLabel_->setNumberOfLines(8);
        messageLabel_->setTextAlignment(ui::TextAlignment::Center);
        messageLabel_->setFont(ui::Font::named("Helvetica", 15));
        messageLabel_->setTextColor(kMessageColor);
    }
    return messageLabel_;
}

std::shared_ptr<ui::Button> QZAlertView::cancelButton() {
    if (!cancelButton_) {
        cancelButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        cancelButton_->setTitleColor(kCancelColor, ui::ControlStateNormal);
        // Both buttons share alertButtonClicked; the tags set during layout tell the delegate
        // which one was tapped.
        cancelButton_->addTarget(sharedAs<QZAlertView>(), &QZAlertView::alertButtonClicked,
                                 ui::ControlEventTouchUpInside);
    }
    return cancelButton_;
}

std::shared_ptr<ui::Button> QZAlertView::otherButton() {
    if (!otherButton_) {
        otherButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
        otherButton_->setTitleColor(kOtherColor, ui::ControlStateNormal);
        otherButton_->addTarget(sharedAs<QZAlertView>(), &QZAlertView::alertButtonClicked,
                                ui::ControlEventTouchUpInside);
    }
    return otherButton_;
}

std::shared_ptr<ui::View> QZAlertView::separatorTop() {
    if (!separatorTop_) {
        separatorTop_ = std::make_shared<ui::View>();
        separatorTop_->setBackgroundColor(kSeparatorColor);
    }
    return separatorTop_;
}

std::shared_ptr<ui::View> QZAlertView::separatorMiddle() {
    if (!separatorMiddle_) {
        separatorMiddle_ = std::make_shared<ui::View>();
        separatorMiddle_->setBackgroundColor(kSeparatorColor);
    }
    return separatorMiddle_;
}

// Reads the stored pointers without making the views, so a view not yet made counts as off the
// card. A view counts only when its direct superview is the card.
bool QZAlertView::onCard(const std::shared_ptr<ui::View>& view) const {
    return view && contentView_ && view->superview() == contentView_;
}

// ---- buttons

void QZAlertView::setCancelButtonTitle(std::string title) {
    // Copied before the move so the optional keeps the title while the button gets it. A second
    // call replaces the title and re-adds the same button.
    cancelButtonTitle_ = title;
    cancelButton()->setTitle(std::move(title), ui::ControlStateNormal);
    contentView()->addSubview(cancelButton());
    addSeparator();
}

void QZAlertView::setOtherButtonTitle(std::string title) {
    otherButtonTitle_ = title;
    otherButton()->setTitle(std::move(title), ui::ControlStateNormal);
    contentView()->addSubview(otherButton());
    addSeparator();
}

// The top separator appears with the first button. The middle one appears only once both buttons
// are on the card, so with cancel set first, setting other adds it. Each separator is added at
// most once because every check looks at the card first.
void QZAlertView::addSeparator() {
    if (!onCard(separatorTop_)) contentView()->addSubview(separatorTop());
    if (onCard(cancelButton_) && onCard(otherButton_) && !onCard(separatorMiddle_))
        contentView()->addSubview(separatorMiddle());
}

// ---- showing and dismissing

void QZAlertView::show() {
    // The queue holds the alert, keeping it alive while it waits or shows.
    auto self = sharedAs<QZAlertView>();
    auto& queue = QZAlertViewQueue::defaultQueue();
    queue.addAlertView(self);
    // A count below 2 means this alert is the only one queued, so it is first. Otherwise an
    // earlier alert is up, and its dismiss() presents this one later.
    if (queue.alertViewCount() < 2) presentedInWindow(self);
}

void QZAlertView::presentedInWindow(const std::shared_ptr<QZAlertView>& alert) {
    if (!alert) return;
    auto window = ui::Application::shared().keyWindow();
    if (!window) {
        // Stays first in the queue; later alerts wait behind it.
        QZLOG("no key window for the alert");
        return;
    }
    // Layout needs the superview, so the alert joins the window before its constraints are made.
    window->addSubview(alert);
    alert->qz_alertViewConstraints();
}

void QZAlertView::alertButtonClicked(ui::Control& button) {
    auto keepAlive = sharedAs<QZAlertView>();  // the queue may hold the last reference
    if (auto d = delegate_.lock()) d->alertView(*this, button.tag());
    dismiss();
}

void QZAlertView::dismiss() {
    // Held locally so that removing the alert from the queue, which may drop its last other
    // reference, does not destroy it mid-call.
    auto self = sharedAs<QZAlertView>();
    removeFromSuperview();
    auto& queue = QZAlertViewQueue::defaultQueue();
    queue.removeAlertView(self);
    // The queue's new front is presented through this alert, which is already off screen.
    if (queue.alertViewCount() > 0) presentedInWindow(queue.presentedAlertView());
}

// ---- layout

void QZAlertView::qz_alertViewConstraints() {
    // Without a parent there is nothing to fill, so an alert not on a window is left unlaid.
    auto parent = superview();
    if (!parent) return;
    auto card = contentView();
    auto image = imageView();
    auto title = titleLabel();
    auto message = messageLabel();

    remakeConstraints([&](ui::ConstraintMaker& make) { make.edges().equalTo(parent); });

    // Picture, title and message stack down the card, each 20 below the one above when present.
    // Each absent one is pinned with zero height so the stack closes up. With all three, the
    // picture top is at 20 and it is 60 tall, the title top is at 100, and the message starts 20
    // below the title's bottom.
    image->remakeConstraints([&](ui::ConstraintMaker& make) {
        if (image_) {
            make.centerX().equalTo(card);
            make.top().equalTo(card->topAnchor()).offset(20);
            make.width().height().equalTo(60);
        } else {
            make.top().equalTo(card->topAnchor());
            make.height().equalTo(0);
        }
    });
    title->remakeConstraints([&](ui::ConstraintMaker& make) {
        if (!title_.empty()) {
            make.top().equalTo(image->bottomAnchor()).offset(20);
            make.left().equalTo(card->leftAnchor()).offset(10);
            make.right().equalTo(card->rightAnchor()).offset(-10);
        } else {
            make.top().equalTo(image->bottomAnchor());
            make.height().equalTo(0);
        }
    });
    message->remakeConstraints([&](ui::ConstraintMaker& make) {
        if (!message_.empty()) {
            make.top().equalTo(title->bottomAnchor()).offset(20);
            make.left().equalTo(card->leftAnchor()).offset(10);
            make.right().equalTo(card->rightAnchor()).offset(-10);
        } else {
            make.top().equalTo(title->bottomAnchor());
            make.height().equalTo(0);
        }
    });

    // The top separator comes with the first button, so its presence tells whether any button was
    // set.
    if (!onCard(separatorTop_)) {
        // No buttons: the card ends below the message.
        card->remakeConstraints([&](ui::ConstraintMaker& make) {
            make.center().equalTo(sharedAs<ui::View>());
            make.width().equalTo(kCardWidth);
            make.bottom().equalTo(message->bottomAnchor()).offset(20);
        });
        parent->layoutIfNeeded();
        return;
    }

    separatorTop_->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(message->bottomAnchor()).offset(20);
        make.left().right().equalTo(card);
        make.height().equalTo(1);
    });

    // Two buttons: cancel is tag 0 on the left and other is tag 1 on the right. They have equal
    // widths with a 1-point gap that the middle separator fills, so each is (270 − 1) / 2 = 134.5
    // wide and 44 tall.
    if (onCard(separatorMiddle_)) {
        auto cancel = cancelButton_;
        auto other = otherButton_;
        cancel->setTag(0);
        other->setTag(1);
        cancel->remakeConstraints([&](ui::ConstraintMaker& make) {
            make.top().equalTo(separatorTop_->bottomAnchor());
            make.bottom().equalTo(card->bottomAnchor());
            make.height().equalTo(kButtonHeight);
            make.left().equalTo(card->leftAnchor());
            make.right().equalTo(other->leftAnchor()).offset(-1);
            make.width().equalTo(other);
        });
        other->remakeConstraints([&](ui::ConstraintMaker& make) {
            make.top().equalTo(separatorTop_->bottomAnchor());
            make.bottom().equalTo(card->bottomAnchor());
            make.height().equalTo(kButtonHeight);
            make.right().equalTo(card->rightAnchor());
        });
        separatorMiddle_->remakeConstraints([&](ui::ConstraintMaker& make) {
            make.top().bottom().equalTo(cancel);
            make.left().equalTo(cancel->rightAnchor());
            make.right().equalTo(other->leftAnchor());
        });
    } else {
        // One button: whichever title was set (cancel is checked first) spans the card and takes
        // tag 0.
        auto only = cancelButtonTitle_ ? cancelButton_ : otherButton_;
        only->setTag(0);
        only->remakeConstraints([&](ui::ConstraintMaker& make) {
            make.top().equalTo(separatorTop_->bottomAnchor());
            make.left().right().bottom().equalTo(card);
            make.height().equalTo(kButtonHeight);
        });
    }

    // No bottom is set here: the buttons' bottoms are pinned to the card, so the card's height is
    // the stack above plus 20, the 1-point separator and 44 of button.
    card->remakeConstraints([&](ui::ConstraintMaker& make) {
        make.center().equalTo(sharedAs<ui::View>());
        make.width().equalTo(kCardWidth);
    });
    parent->layoutIfNeeded();
}

// ---- queue

QZAlertViewQueue& QZAlertViewQueue::defaultQueue() { return foundation::SharedInstances::get<QZAlertViewQueue>(); }

// Duplicates are found by pointer, so queuing the same alert twice leaves one entry; null is
// ignored.
void QZAlertViewQueue::addAlertView(const std::shared_ptr<QZAlertView>& alert) {
    if (!alert || std::find(alertViews_.begin(), alertViews_.end(), alert) != alertViews_.end()) return;
    alertViews_.push_back(alert);
}

// Removing an alert that is not queued does nothing.
void QZAlertViewQueue::removeAlertView(const std::shared_ptr<QZAlertView>& alert) {
    auto it = std::find(alertViews_.begin(), alertViews_.end(), alert);
    if (it != alertViews_.end()) alertViews_.erase(it);
}

std::shared_ptr<QZAlertView> QZAlertViewQueue::presentedAlertView() const {
    return alertViews_.empty() ? nullptr : alertViews_.front();
}
