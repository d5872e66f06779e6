/*
 * Drives the alternative change-password form on top of QZModifyPasswordForm, which holds the row
 * values, the form shape and the sending. The table's cells come from
 * QZModifyPasswordVeyTableViewCell, and each field's text is stored in the form under its row tag
 * on every edit. White space is refused as it is entered. Finish, or Done with all values present,
 * strips spaces and calls checkAndSend. The navigation bar is shown while the screen is visible
 * and hidden on leaving, and a tap on the root view ends editing.
 */
#include "veycontrollers/setting/Controller/accountAndSafe/modifyPassword/QZMofigyPasswordVeyViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/string/QZPhoneValidateObject.h"
#include "veycontrollers/setting/Controller/accountAndSafe/modifyPassword/QZModifyPasswordVeyTableViewCell.h"
#include "view/QZImageTool.h"

namespace {

using namespace std::chrono_literals;

// White space as the field refuses it: spaces and tabs, line breaks not.
bool holdsWhiteSpace(const std::string& text) {
    // Walks the UTF-8 bytes one at a time; the multi-byte tests start only at the lead bytes of
    // the characters listed below.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || c == '\t') return true;
        // U+00A0, U+1680, U+2000..U+200A, U+202F, U+205F, U+3000.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) return true;
        // When fewer than three bytes remain, compare works on the shorter tail and returns
        // nonzero, so a cut-off sequence at the end never matches.
        if (c == 0xE1 && text.compare(i, 3, "\xE1\x9A\x80") == 0) return true;
        // This length test keeps both following reads inside the string.
        if (c == 0xE2 && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
            if (b1 == 0x80 && (b2 <= 0x8A || b2 == 0xAF)) return true;
            if (b1 == 0x81 && b2 == 0x9F) return true;
        }
        if (c == 0xE3 && text.compare(i, 3, "\xE3\x80\x80") == 0) return true;
    }
    // Line breaks and all other characters pass.
    return false;
}

}  // namespace

// The base receives the class name to return to, the 2500 ms delay, the table shape (4 rows of 50,
// header 10, footer 150) and checkPassWord as the rule.
QZMofigyPasswordVeyViewController::QZMofigyPasswordVeyViewController()
    : QZModifyPasswordForm("QZMainSettingVeyViewController", 2500ms,
                           {.rows = 4, .rowHeight = 50, .headerHeight = 10, .footerHeight = 150}, &checkPassWord) {}

void QZMofigyPasswordVeyViewController::registerClass() {
    // The second name is "ViewController", not a plain change-password screen.
    ui::ClassRegistry::shared().registerClass<QZMofigyPasswordVeyViewController>("QZMofigyPasswordVeyViewController",
                                                                                "ViewController");
}

void QZMofigyPasswordVeyViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setTitleLookup(QZLocalizedLookup("QZMofigyPasswordViewController_title"));
    // The table is built at the full screen bounds and stored in tableViewMP_ before the next
    // lines use it.
    makeTable(ui::Screen::main().bounds());
    tableViewMP_->setScrollEnabled(false);
    view()->addSubview(tableViewMP_);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(sharedAs<QZMofigyPasswordVeyViewController>(), &QZMofigyPasswordVeyViewController::keyboardHide);
    // With cancelling off, taps still reach the fields and buttons under the recognizer while it
    // ends editing.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);
    navigationItem()->setRightBarButtonItem(rightItem());
    // Finish starts dimmed and disabled; textFieldDidChange calls updateFinish on every edit.
    rightButton()->setAlpha(0.3);
    rightItem()->setEnabled(false);
}

void QZMofigyPasswordVeyViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, false);
}

void QZMofigyPasswordVeyViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // Dims the button again each time the screen appears, also when it returns with values kept.
    rightButton()->setAlpha(0.3);
}

void QZMofigyPasswordVeyViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Reverses viewWillAppear, so the screen shown next gets a hidden bar unless it shows it
    // itself.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, false);
}

void QZMofigyPasswordVeyViewController::keyboardHide(ui::GestureRecognizer&) { (void)view()->endEditing(true); }

// ---- the table -----------------------------------------------------------------

std::shared_ptr<ui::TableViewCell> QZMofigyPasswordVeyViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZModifyPasswordVeyTableViewCell>(table.dequeueReusableCell(kCellIdentifier));
    // A dequeued cell of another type is replaced too, because the cast then yields null.
    if (!cell) cell = std::make_shared<QZModifyPasswordVeyTableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The row frame is full screen width by rowHeight (50 points).
    cell->cellConfig(indexPath, ui::Rect(0, 0, ui::Screen::main().bounds().size.width, formShape().rowHeight));
    auto& rowView = *cell->mpView();
    auto field = rowView.textFieldMP();
    fillRow(*rowView.labelTip(), *field, indexPath.row, "QZMofigyPasswordViewController_account");
    // The row number as tag is the key textFieldDidChange stores under and the base for the
    // next-field lookup (tag + 1) in textFieldShouldReturn.
    field->setTag(indexPath.row);
    auto self = sharedAs<QZMofigyPasswordVeyViewController>();
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    // Removing this controller's target first keeps a reused field from calling textFieldDidChange
    // once per configuration.
    field->removeTarget(self.get(), ui::ControlEventEditingChanged);
    field->addTarget(self, &QZMofigyPasswordVeyViewController::textFieldDidChange, ui::ControlEventEditingChanged);
    return cell;
}

std::shared_ptr<ui::View> QZMofigyPasswordVeyViewController::viewForHeaderInSection(ui::TableView&, long) {
    const double width = ui::Screen::main().bounds().size.width;
    auto header = greyBand(formShape().headerHeight);
    // The half-point line at y 9.5 sits on the bottom edge of the 10-point header.
    auto line = std::make_shared<ui::View>(ui::Rect(0, 9.5, width, 0.5));
    line->setBackgroundColor(ui::Color::lightGray());
    header->addSubview(line);
    return header;
}

std::shared_ptr<ui::View> QZMofigyPasswordVeyViewController::viewForFooterInSection(ui::TableView&, long) {
    const double width = ui::Screen::main().bounds().size.width;
    auto footer = greyBand(formShape().footerHeight);
    // The footer's line sits on its top edge, then comes the info icon at (15, 12).
    auto line = std::make_shared<ui::View>(ui::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(ui::Color::lightGray());
    footer->addSubview(line);
    auto info = std::make_shared<ui::ImageView>(QZImageTool::imageFormBundleImageName("info"));
    info->setFrame(ui::Rect(15, 12, 15, 15));
    footer->addSubview(info);
    // The rule label starts at x 32, is the screen width less 45 wide and 40 tall, and may wrap to
    // any number of lines.
    auto rule = std::make_shared<ui::Label>(ui::Rect(32, 10, width - 45, 40));
    rule->setAccessibilityIdentifier("ruleLabel");
    rule->setNumberOfLines(0);
    rule->setFont(ui::Font::systemFont(14));
    rule->setTextColor(ui::Color::lightGray());
    rule->setText(QZLocalizedString("QZMofigyPasswordViewController_passsword_stytle"));
    footer->addSubview(rule);
    return footer;
}

// ---- fields --------------------------------------------------------------------

bool QZMofigyPasswordVeyViewController::textFieldShouldChangeCharacters(ui::TextField&, ui::TextRange,
                                                                        const std::string& replacement) {
    // Any white space in the replacement refuses all of it, whether typed or pasted.
    return !holdsWhiteSpace(replacement);
}

void QZMofigyPasswordVeyViewController::textFieldDidChange(ui::Control& sender) {
    auto* field = dynamic_cast<ui::TextField*>(&sender);
    // Only text fields report changes; any other control is ignored.
    if (!field) return;
    // The whole current text is stored under the row tag, then updateFinish runs with the new
    // values.
    setValue(field->tag(), field->text());
    updateFinish();
}

bool QZMofigyPasswordVeyViewController::textFieldShouldReturn(ui::TextField& field) {
    // Done strips spaces and sends only when every value is present; the field keeps focus either
    // way.
    if (field.returnKeyType() == ui::ReturnKeyType::Done) {
        removeSpaces();
        if (allValuesPresent()) checkAndSend();
        return true;
    }
    (void)field.resignFirstResponder();
    // Any other return key moves focus to the field tagged one higher; on the last row there is
    // none, so the keyboard just closes.
    if (tableViewMP_)
        if (auto next = std::dynamic_pointer_cast<ui::TextField>(tableViewMP_->viewWithTag(field.tag() + 1)))
            (void)next->becomeFirstResponder();
    return true;
}

// ---- finishing -----------------------------------------------------------------

bool QZMofigyPasswordVeyViewController::checkPassWord(const std::string& password) {
    // Passed to the base as the rule in the constructor; the check itself is
    // QZPhoneValidateObject's.
    return QZPhoneValidateObject::checkPassWord(password);
}

void QZMofigyPasswordVeyViewController::rightItemClicked() {
    // Spaces are taken out before checking, as with Done.
    removeSpaces();
    checkAndSend();
}

// Sending is left whole to the form's sendModifyPassword.
void QZMofigyPasswordVeyViewController::requestModifyPassword() { sendModifyPassword(); }
