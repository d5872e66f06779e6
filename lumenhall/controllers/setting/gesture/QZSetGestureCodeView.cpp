/*
 * Builds the password form of the gesture reset and wires it to itself. create stores the typing
 * mode before anything else, adds the field and button, lays them out in drawUI and makes the view
 * the field's own delegate, so the cap check sees the chosen mode. Each edit recolours the button
 * and sets whether it takes touches, and a touch-down on the button passes the field's text to
 * block.
 */
#include "controllers/setting/gesture/QZSetGestureCodeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "utility/language/QZLanguageUtil.h"
#include "view/QZTextRestrict.h"

namespace {

const ui::Color kEnabled = ui::Color::rgb(78, 161, 255);
const ui::Color kDisabled = ui::Color::rgb(221, 221, 221);

}  // namespace

std::shared_ptr<QZSetGestureCodeView> QZSetGestureCodeView::create(const ui::Rect& frame, Typing typing) {
    auto view = std::make_shared<QZSetGestureCodeView>(frame);
    view->typing_ = typing;
    view->addSubview(view->textFieldPassword());
    view->addSubview(view->btnNext());
    view->drawUI();
    view->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    view->textFieldPassword()->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(view));
    return view;
}

// Created on the first call and then kept, so create, drawUI and the edit handlers all reach the
// same field; btnNext works the same way.
std::shared_ptr<ui::TextField> QZSetGestureCodeView::textFieldPassword() {
    if (!textFieldPassword_) {
        textFieldPassword_ = std::make_shared<ui::TextField>();
        textFieldPassword_->setAccessibilityIdentifier("textFieldPassword");
    }
    return textFieldPassword_;
}

std::shared_ptr<ui::Button> QZSetGestureCodeView::btnNext() {
    if (!btnNext_) {
        btnNext_ = std::make_shared<ui::Button>();
        btnNext_->setAccessibilityIdentifier("btnNext");
    }
    return btnNext_;
}

void QZSetGestureCodeView::drawUI() {
    const double width = ui::Screen::main().bounds().size.width;
    auto self = sharedAs<QZSetGestureCodeView>();
    auto field = textFieldPassword();
    // The 20-wide left view keeps typed text off the field's left edge.
    field->setFrame({0, 10, width, 50});
    field->setPlaceholder(QZLocalizedString("QZSetGestureCodeViewController_textField_placeholder"));
    field->setAssociatedValue("paddingLeft", 20.0);
    field->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 20, 50}));
    field->setLeftViewMode(ui::TextFieldViewMode::Always);
    field->setBackgroundColor(ui::Color::white());
    // Every edit calls textFieldPasswordInput, which turns the button blue or grey from the first
    // keystroke on.
    field->addTarget(self, &QZSetGestureCodeView::textFieldPasswordInput, ui::ControlEventEditingChanged);
    field->setKeyboardType(ui::KeyboardType::ASCIICapable);
    field->setSecureTextEntry(true);
    QZTextFieldRestrict::setMaxTextLength(*field, kMaxPasswordLength);

    auto button = btnNext();
    button->setFrame({20, 150, width - 40, 50});
    button->setTitle(QZLocalizedString("QZSetGestureCodeViewController_button_title"), ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    button->setBackgroundColor(kDisabled);
    button->layer()->setCornerRadius(8);
    // Fires on touch-down rather than on release, so the text goes to block as soon as the finger
    // lands.
    button->addTarget(self, &QZSetGestureCodeView::btnNextClicked, ui::ControlEventTouchDown);
}

void QZSetGestureCodeView::textFieldPasswordInput(ui::Control&) {
    // Recomputed on each edit, so deleting the last character greys the button and stops it taking
    // touches again.
    const bool filled = !textFieldPassword()->text().empty();
    btnNext()->setBackgroundColor(filled ? kEnabled : kDisabled);
    btnNext()->setUserInteractionEnabled(filled);
}

void QZSetGestureCodeView::btnNextClicked(ui::Control&) {
    const std::string text = textFieldPassword()->text();
    // With no text or no receiver set, the touch is dropped silently.
    if (text.empty() || !block) return;
    block(text);
}

ui::Rect QZSetGestureCodeView::placeholderRectForBounds(const ui::Rect& bounds) const {
    // Moves the placeholder 100 to the right and takes 10 off the width: bounds {0, 0, 375, 50}
    // give {100, 0, 365, 50}.
    return {bounds.origin.x + 100, bounds.origin.y, bounds.size.width - 10, bounds.size.height};
}

bool QZSetGestureCodeView::textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                           const std::string& replacement) {
    // In AsTyped mode every change is accepted here.
    if (typing_ == Typing::AsTyped) return true;
    // Counts in UTF-16 units and clamps the replaced span to the current length, so the
    // subtraction cannot wrap. With 30 units, a 2-unit selection and a 4-unit paste, 30 - 2 + 4 =
    // 32 is accepted; a 5-unit paste gives 33 and is refused.
    const std::size_t current = ui::utf16::length(field.text());
    const std::size_t removed = std::min(range.length, current);
    return current - removed + ui::utf16::length(replacement) <= kMaxPasswordLength;
}

bool QZSetGestureCodeView::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}
