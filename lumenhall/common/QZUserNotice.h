#pragma once

// What a service tells the user, said without knowing the screens: a notice
// that hides itself, the busy box of a request, the dialog that asks for an
// acknowledgement, and the progress window of a download. Services under
// utility/ and common/ call it; the screen side implements it
// (view/QZScreenNotice.cpp, over the HUD, the overlays, the dialog helper and
// the progress window), so no service includes a view.
//
// Main thread only, except showDialog (any thread).

#include <optional>
#include <string>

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

    // The progress window of a download, shown with the bar at `progress`
    // (0 to 1); at 1 its tip text is centred.
    virtual void showProgress(double progress) = 0;
    // Takes the progress window down.
    virtual void hideProgress() = 0;

    // The one in use, made on first use. The screen side defines it: it is
    // the one place below the screens that draws these.
    static QZUserNotice& shared();
};
