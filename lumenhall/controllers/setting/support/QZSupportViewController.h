#pragma once

// The support page: the hotline number (a tap dials it), the support e-mail
// address and the department, laid out by the interface
// "QZSupportViewController", which sets the number and the address. A long
// press on the number or the address offers Copy, which puts its whole text
// on the general pasteboard. The page only shows, dials and copies: it checks
// nothing and keeps nothing. The alternative
// screen set's twin `QZSupportVeyViewController` loads the same interface and
// acts the same. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "controllers/base/QZViewController.h"

namespace ui {
class Control;
class Label;
}  // namespace ui

class QZSupportViewController : public QZViewController {
public:
    static constexpr const char* kInterfaceName = "QZSupportViewController";

    QZSupportViewController();
    // Registers both classes and the interface they load.
    static void registerClass();

    void viewDidLoad() override;
    // Opens "tel:" with the number phoneLabel shows.
    void callAction(ui::Control& sender);
    // Does nothing.
    void emailAction(ui::Control& sender);
    // Puts boardText on the general pasteboard and clears it; nothing without one.
    void handleCopyAction(ui::Control& sender);

    const std::optional<std::string>& boardText() const { return boardText_; }
    void setBoardText(std::optional<std::string> text) { boardText_ = std::move(text); }

    std::shared_ptr<ui::Label> hotlineLabel() const { return hotlineLabel_.lock(); }
    std::shared_ptr<ui::Label> emailLabel() const { return emailLabel_.lock(); }
    std::shared_ptr<ui::Label> departLabel() const { return departLabel_.lock(); }
    std::shared_ptr<ui::Label> phoneLabel() const { return phoneLabel_.lock(); }
    std::shared_ptr<ui::Label> mailLabel() const { return mailLabel_.lock(); }

    // The interface's outlets.
    struct Outlets {
        std::shared_ptr<ui::Label> hotlineLabel, emailLabel, departLabel, phoneLabel, mailLabel;
    };
    void connect(const Outlets& outlets);

private:
    std::weak_ptr<ui::Label> hotlineLabel_, emailLabel_, departLabel_, phoneLabel_, mailLabel_;
    std::optional<std::string> boardText_;
};

class QZSupportVeyViewController : public QZSupportViewController {};
