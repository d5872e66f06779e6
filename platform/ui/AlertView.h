#pragma once

// ui::AlertView: the older alert. A title, a message, a cancel button
// (index 0 when there is one) and other buttons after it, a tag, a style
// with text fields, and a delegate told of the clicked index and of the
// dismissal. show() puts it on top of the key window; a click (or
// dismissWithClickedButtonIndex) calls clickedButtonAtIndex and
// willDismissWithButtonIndex at once and didDismissWithButtonIndex after
// kAnimationSeconds on the run-loop clock.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class AlertView;
class Button;
class TextField;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, long index) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView& alert, long index) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, long index) {}
    virtual void willPresentAlertView(AlertView& alert) {}
    virtual void didPresentAlertView(AlertView& alert) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
public:
    static constexpr double kAnimationSeconds = 0.25;

    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { title_ = std::move(t); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { message_ = std::move(m); }
    std::weak_ptr<AlertViewDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { delegate_ = std::move(d); }
    // The new button's index.
    long addButtonWithTitle(const std::string& title);
    std::string buttonTitleAtIndex(long index) const;
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long i) { cancelIndex_ = i; }
    // The first button after the cancel one, -1 when there is none.
    long firstOtherButtonIndex() const;
    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle s);
    // The style's text fields (nullptr for an index the style does not have).
    std::shared_ptr<TextField> textFieldAtIndex(long index) const;
    bool isVisible() const { return visible_; }

    // Shows it over the key window (nothing, with a log line, when there is none).
    void show();
    void dismissWithClickedButtonIndex(long index, bool animated);
    // What a tap on the button at the index does.
    void clickButtonAtIndex(long index);

    // Alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertView>> visibleAlertViews();

    void describe(std::vector<std::string>& out) const override;

private:
    void build();

    std::string title_, message_;
    std::weak_ptr<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    bool visible_ = false;
};

}  // namespace ui
