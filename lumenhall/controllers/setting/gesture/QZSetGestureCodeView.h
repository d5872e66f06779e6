#pragma once

// The login-password form of the gesture reset: one secure field (ASCII
// keyboard, a maximum length of 32 kept on the field, text inset 20 on the
// left) and a button that hands the entered text to `block` on its first
// touch. Whether typing stops at that length is the owner's choice; without
// the stop the whole entry, however long, goes to `block`. The button looks
// enabled (blue) only while the field holds text; before the first edit it
// looks grey but still reacts, and with an empty field it does nothing.
// Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

class QZSetGestureCodeView : public ui::View, public ui::TextFieldDelegate {
public:
    static constexpr std::size_t kMaxPasswordLength = 32;

    // Whether typing stops at kMaxPasswordLength characters (UTF-16 units).
    enum class Typing { Capped, AsTyped };

    static std::shared_ptr<QZSetGestureCodeView> create(const ui::Rect& frame, Typing typing = Typing::Capped);
    using ui::View::View;

    std::shared_ptr<ui::TextField> textFieldPassword();
    std::shared_ptr<ui::Button> btnNext();
    // Receives the entered text; the text is a secret and is never logged.
    std::function<void(const std::string&)> block;

    void drawUI();
    void textFieldPasswordInput(ui::Control& sender);
    void btnNextClicked(ui::Control& sender);
    ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const;

    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    Typing typing_ = Typing::Capped;
    std::shared_ptr<ui::TextField> textFieldPassword_;
    std::shared_ptr<ui::Button> btnNext_;
};
