#pragma once

// What a service tells the user, said without knowing the screens: a notice
// that hides itself, the busy box of a request, the dialog that asks for an
// acknowledgement, a question with its answers, and the progress window of a
// download. Services under utility/ and common/ call it; the screen side
// implements it (view/QZScreenNotice.cpp, over the HUD, the overlays, the
// dialog helper, the platform's alerts and the progress window), so no
// service includes a view or builds an alert.
//
// Main thread only, except showDialog (any thread).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class AlertController;
class AlertView;
class View;
class ViewController;
}  // namespace ui

// One answer of a question: its title, its style and what it does.
struct QZAnswer {
    enum class Style { Default, Cancel, Destructive };
    // How its title is coloured: by its style; in the confirming blue; or by
    // its style, with the blue kept on the answer under "titleTextColor".
    enum class Tint { ByStyle, Blue, BlueKept };

    QZAnswer(std::string title, Style style = Style::Default, std::function<void()> action = {},
             Tint tint = Tint::ByStyle)
        : title(std::move(title)), style(style), action(std::move(action)), tint(tint) {}

    std::string title;
    Style style = Style::Default;
    // Runs once the question has closed (the older alert: at the click); empty: the answer only closes it.
    std::function<void()> action;
    Tint tint = Tint::ByStyle;
};

// A question with its answers, and the screen it is asked over. The platform
// refuses an alert over a screen that already presents one, so each caller
// names its own.
struct QZQuestion {
    enum class Over {
        Screen,   // `screen`
        KeyRoot,  // the root screen of the key window
        KeyTop,   // the screen on top of the key window's presentation chain
        // The older alert on top of the key window itself: the first answer is
        // its cancel button (index 0), the others follow; it carries `tag`.
        KeyWindow,
        // The root screen of the key window; while the unlock window is key, the
        // older alert instead, whose buttons only close it (the alert screen is
        // made all the same, and not shown).
        KeyRootUnlessUnlocking,
    };

    QZQuestion(std::optional<std::string> title, std::optional<std::string> message, std::vector<QZAnswer> answers,
               Over over, ui::ViewController* screen = nullptr)
        : title(std::move(title)), message(std::move(message)), answers(std::move(answers)), over(over),
          screen(screen) {}

    std::optional<std::string> title, message;
    std::vector<QZAnswer> answers;
    Over over;
    ui::ViewController* screen;  // Over::Screen
    long tag = 0;                          // the older alert's
    // The title in the system font of this size (an attributed title).
    std::optional<double> titleFontSize;
    // Runs on the alert screen's view, loaded, before it is shown.
    std::function<void(const std::shared_ptr<ui::View>&)> arrange;
};

// What ask put up: the alert screen, or the older alert; `shown` is false when
// there was no screen (or window) to show it on.
struct QZAsked {
    std::shared_ptr<ui::AlertController> alert;
    std::shared_ptr<ui::AlertView> view;
    bool shown = false;
};

class QZUserNotice {
public:
    virtual ~QZUserNotice() = default;

    // The error notice on the key window (260 x 50); hides itself after 2.5 s.
    virtual void showMessage(const std::string& message) = 0;
    // The brief notice on the key window (165 x 105), in the place of the
    // boxes it covers; hides itself after 1 s.
    virtual void showBriefMessage(const std::string& message) = 0;

    // The busy box at the key window's centre; stays until hideBusy.
    virtual void showBusy() = 0;
    // Hides every busy box or brief notice on the key window. False when there was none.
    virtual bool hideBusy(bool animated) = 0;

    // The acknowledgement dialog: the title, the message and one confirming
    // button, over the key window's root screen. While it is open, the other
    // notices of the application stay quiet.
    virtual void showDialog(std::optional<std::string> title, std::optional<std::string> message) = 0;

    // Asks the question over its screen. Main thread only.
    virtual QZAsked ask(QZQuestion question) = 0;
    // Closes what ask put up without an answer running: the alert screen
    // (animated), the older alert as with a button outside its range.
    virtual void close(const QZAsked& asked) = 0;

    // The progress window of a download, shown with the bar at `progress`
    // (0 to 1); at 1 its tip text is centred.
    virtual void showProgress(double progress) = 0;
    // Takes the progress window down.
    virtual void hideProgress() = 0;

    // The one in use, made on first use. The screen side defines it: it is
    // the one place below the screens that draws these.
    static QZUserNotice& shared();
};
