/*
 * Builds and runs a modal alert over the key window. The constructor and addButtonWithTitle
 * collect button titles, setAlertViewStyle makes the text fields, and show lays everything out
 * through build. A button tap goes to clickButtonAtIndex, which tells the delegate and then calls
 * dismissWithClickedButtonIndex. That removes the alert and reports the dismissal at once, or
 * after kAnimationSeconds on the main loop when animated. A file-local list of weak references
 * records shown alerts for visibleAlertViews, and the visible_ flag makes show, click and dismiss
 * act once per presentation.
 */
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/AlertView.h"

#include <chrono>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {
// A function-local static, so the list exists on first use. Its entries are weak, so the list
// never keeps an alert alive; stale entries are pruned in dismissWithClickedButtonIndex.
std::vector<std::weak_ptr<AlertView>>& shown() {
    static std::vector<std::weak_ptr<AlertView>> list;
    return list;
}
// Runs once during static initialisation, only to hand SharedInstances::addResetHook a hook that
// empties the shown list. The bool itself is never read.
const bool kResetHook = [] {
    foundation::SharedInstances::addResetHook([] { shown().clear(); });
    return true;
}();
}  // namespace

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(Rect{}), title_(std::move(title)), message_(std::move(message)), delegate_(std::move(delegate)) {
    // A cancel title goes first, so the cancel index is 0 and other titles start at 1. Without
    // one, cancelIndex_ keeps its default of -1.
    if (cancelButtonTitle) {
        buttons_.push_back(*cancelButtonTitle);
        cancelIndex_ = 0;
    }
    for (auto& t : otherButtonTitles) buttons_.push_back(std::move(t));
}

long AlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    // While the alert is on screen, the new button appears at once because the whole box is
    // rebuilt.
    if (visible_) build();
    return static_cast<long>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(long index) const {
    return index >= 0 && index < numberOfButtons() ? buttons_[static_cast<std::size_t>(index)] : std::string();
}

// Returns the first index that is not the cancel index. A cancel button at 0 plus two others gives
// 1; a cancel button alone gives -1.
long AlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle s) {
    style_ = s;
    // Each call throws away the previous fields and any text typed in them, and Default leaves
    // none. LoginAndPasswordInput makes a plain field at index 0 and a secure one at index 1.
    fields_.clear();
    auto make = [this](bool secure) {
        auto f = std::make_shared<TextField>(Rect{0, 0, 238, 24});
        f->setSecureTextEntry(secure);
        fields_.push_back(f);
    };
    if (s == AlertViewStyle::PlainTextInput) make(false);
    if (s == AlertViewStyle::SecureTextInput) make(true);
    if (s == AlertViewStyle::LoginAndPasswordInput) {
        make(false);
        make(true);
    }
}

std::shared_ptr<TextField> AlertView::textFieldAtIndex(long index) const {
    return index >= 0 && index < static_cast<long>(fields_.size()) ? fields_[static_cast<std::size_t>(index)] : nullptr;
}

void AlertView::build() {
    // Works on a copy, because removing a child from its superview changes the list being walked.
    // Each rebuild replaces the whole box.
    auto children = subviews();
    for (auto& c : children) c->removeFromSuperview();
    auto b = bounds();
    const double width = 270;
    auto box = std::make_shared<View>(Rect{0, 0, width, 0});
    box->setBackgroundColor(Color::white());
    // y is the box's running height: a 16-point top margin, then each non-empty label with 4
    // points after it.
    double y = 16;
    for (const auto* text : {&title_, &message_}) {
        if (text->empty()) continue;
        auto label = std::make_shared<Label>();
        label->setText(*text);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(text == &title_ ? Font::boldSystemFont(17) : Font::systemFont(13));
        auto s = label->sizeThatFits({width - 32, 0});
        label->setFrame({16, y, width - 32, s.height});
        box->addSubview(label);
        y += s.height + 4;
    }
    // Each field takes 32 points: a 4-point gap, a 24-point field and 4 points of spacing after
    // it.
    for (auto& f : fields_) {
        f->setFrame({16, y + 4, width - 32, 24});
        box->addSubview(f);
        y += 32;
    }
    y += 12;
    // Exactly two buttons share one 44-point row, each half of the 270-point width; any other
    // count stacks full-width rows. Example: a 20-point title with two buttons gives 16+24 = 40,
    // then +12 = 52, then +44 = 96 in total.
    bool sideBySide = buttons_.size() == 2;
    for (long i = 0; i < numberOfButtons(); ++i) {
        auto button = std::make_shared<Button>(ButtonType::System);
        button->setTitle(buttons_[static_cast<std::size_t>(i)], ControlStateNormal);
        button->setTag(i);
        // The tap handler holds only a weak reference, so buttons never keep the alert alive, and
        // a tap after it is destroyed does nothing.
        std::weak_ptr<AlertView> weak = sharedAs<AlertView>();
        button->addTarget(nullptr, [weak, i](Control&) {
            if (auto self = weak.lock()) self->clickButtonAtIndex(i);
        }, ControlEventTouchUpInside);
        if (sideBySide) button->setFrame({static_cast<double>(i) * width / 2, y, width / 2, 44});
        else {
            button->setFrame({0, y, width, 44});
            y += 44;
        }
        box->addSubview(button);
    }
    if (sideBySide) y += 44;
    // Centres the box in the alert's bounds, which show sets to the window's bounds before calling
    // build.
    box->setFrame({(b.width() - width) / 2, (b.height() - y) / 2, width, y});
    addSubview(box);
}

void AlertView::show() {
    auto window = Window::keyWindow();
    // Without a key window, nothing changes: visible_ stays false and the delegate is not told.
    if (!window) {
        PLATFORM_LOG(foundation::LogLevel::Warning, "alert view shown without a key window: " + title_);
        return;
    }
    if (visible_) return;
    auto self = sharedAs<AlertView>();
    if (auto d = delegate_.lock()) d->willPresentAlertView(*this);
    // The delegate hears willPresentAlertView before the layout and before the alert is added to
    // the window.
    setFrame(window->bounds());
    setBackgroundColor(Color::black().withAlpha(0.4));
    build();
    window->addSubview(self);
    visible_ = true;
    shown().push_back(self);
    std::weak_ptr<AlertView> weak = self;
    // Converts the fractional seconds to nanoseconds for the main-loop timer: 0.25 s becomes
    // 250,000,000 ns.
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kAnimationSeconds));
    dispatch::mainloop::after(wait, [weak] {
        auto a = weak.lock();
        // If the alert was dismissed or destroyed within the delay, didPresentAlertView is
        // skipped.
        if (!a || !a->visible_) return;
        if (auto d = a->delegate_.lock()) d->didPresentAlertView(*a);
    });
}

void AlertView::clickButtonAtIndex(long index) {
    if (!visible_) return;
    // Holds a strong reference across the delegate call and the dismiss, in case removal from the
    // window drops the last other owner.
    auto self = sharedAs<AlertView>();
    if (auto d = delegate_.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(long index, bool animated) {
    if (!visible_) return;
    auto self = sharedAs<AlertView>();
    // Cleared before any callback, so a click or dismiss made from inside a delegate method
    // returns at once.
    visible_ = false;
    if (auto d = delegate_.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    removeFromSuperview();
    // Drops this alert and any entries whose alert is already destroyed.
    std::erase_if(shown(), [this](const auto& w) {
        auto a = w.lock();
        return !a || a.get() == this;
    });
    // done captures the strong self, so didDismiss is still delivered when nothing else owns the
    // alert.
    auto done = [self, index] {
        if (auto d = self->delegate_.lock()) d->alertViewDidDismissWithButtonIndex(*self, index);
    };
    if (!animated) {
        done();
        return;
    }
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(kAnimationSeconds));
    dispatch::mainloop::after(wait, done);
}

std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlertViews() {
    std::vector<std::shared_ptr<AlertView>> out;
    for (auto& w : shown())
        if (auto a = w.lock(); a && a->visible_) out.push_back(a);
    return out;
}

void AlertView::describe(std::vector<std::string>& out) const {
    out.push_back("title=" + quoteForDump(title_));
    if (!message_.empty()) out.push_back("message=" + quoteForDump(message_));
    View::describe(out);
}

}  // namespace ui
