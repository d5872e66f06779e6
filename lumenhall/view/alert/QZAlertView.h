#pragma once

// The application's own alert: a white card with an optional picture, a
// title, a message and one or two buttons, over a dimmed backdrop that fills
// the key window. Alerts never stack: show() queues the alert in the shared
// QZAlertViewQueue, and only the first alert of the queue is on screen; a
// button tap tells the delegate, dismisses the alert and presents the next.
// Every subview is made on first access. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QZAlertView;

class QZAlertViewDelegate {
public:
    virtual ~QZAlertViewDelegate() = default;
    // The tapped button: 0 for the cancel button and for the only button of a
    // one-button alert, 1 for the other button.
    virtual void alertView(QZAlertView& alertView, long clickedButtonAtIndex) = 0;
};

class QZAlertView : public ui::View {
public:
    static constexpr double kCardWidth = 270;
    static constexpr double kButtonHeight = 44;

    // A new alert, not shown.
    static std::shared_ptr<QZAlertView> alertViewWithTitle(std::string title, std::string message,
                                                           std::weak_ptr<QZAlertViewDelegate> delegate);
    static std::shared_ptr<QZAlertView> alertViewWithImage(std::shared_ptr<ui::Image> image, std::string title,
                                                           std::string message,
                                                           std::weak_ptr<QZAlertViewDelegate> delegate);
    QZAlertView();

    // Store the title, show it on the button and put the button on the card.
    void setCancelButtonTitle(std::string title);
    void setOtherButtonTitle(std::string title);
    const std::optional<std::string>& cancelButtonTitle() const { return cancelButtonTitle_; }
    const std::optional<std::string>& otherButtonTitle() const { return otherButtonTitle_; }

    // Queues the alert; presents it when no other alert is on screen.
    void show();
    // Puts `alert` on the key window and lays it out (nothing, logged, without a key window).
    void presentedInWindow(const std::shared_ptr<QZAlertView>& alert);
    // What a tap on either button does: tell the delegate the button's tag, then dismiss.
    void alertButtonClicked(ui::Control& button);
    // Leaves the window and the queue; the next queued alert is presented.
    void dismiss();
    // Lays the alert out over its parent (the key window).
    void qz_alertViewConstraints();

    // Stored values; the labels and image view keep what they got at creation,
    // the layout reads these when the alert is presented.
    const std::shared_ptr<ui::Image>& image() const { return image_; }
    void setImage(std::shared_ptr<ui::Image> image) { image_ = std::move(image); }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    std::weak_ptr<QZAlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<QZAlertViewDelegate> d) { delegate_ = std::move(d); }

    // Subviews, made on first access.
    std::shared_ptr<ui::View> contentView();
    std::shared_ptr<ui::ImageView> imageView();
    std::shared_ptr<ui::Label> titleLabel();
    std::shared_ptr<ui::Label> messageLabel();
    std::shared_ptr<ui::Button> cancelButton();
    std::shared_ptr<ui::Button> otherButton();
    std::shared_ptr<ui::View> separatorTop();
    std::shared_ptr<ui::View> separatorMiddle();

protected:
    void initWithImage(std::shared_ptr<ui::Image> image, std::string title, std::string message,
                       std::weak_ptr<QZAlertViewDelegate> delegate);

private:
    void addSeparator();
    bool onCard(const std::shared_ptr<ui::View>& view) const;

    std::shared_ptr<ui::Image> image_;
    std::string title_, message_;
    std::optional<std::string> cancelButtonTitle_, otherButtonTitle_;
    std::weak_ptr<QZAlertViewDelegate> delegate_;
    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_, messageLabel_;
    std::shared_ptr<ui::Button> cancelButton_, otherButton_;
    std::shared_ptr<ui::View> separatorTop_, separatorMiddle_;
};

// The shared queue of alerts; its first alert is the one on screen. Holds its alerts.
class QZAlertViewQueue {
public:
    // The shared queue, made once.
    static QZAlertViewQueue& defaultQueue();

    // Appends the alert unless it is already queued.
    void addAlertView(const std::shared_ptr<QZAlertView>& alert);
    // Removes the alert when queued.
    void removeAlertView(const std::shared_ptr<QZAlertView>& alert);
    // The first alert, nullptr when the queue is empty.
    std::shared_ptr<QZAlertView> presentedAlertView() const;
    std::size_t alertViewCount() const { return alertViews_.size(); }
    const std::vector<std::shared_ptr<QZAlertView>>& alertViews() const { return alertViews_; }

private:
    std::vector<std::shared_ptr<QZAlertView>> alertViews_;
};
