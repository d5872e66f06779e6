/*
 * Builds the support page's interface in code and connects it to the controller. registerClass
 * files buildInterface under kInterfaceName, and the constructor names that interface to the base
 * class. buildInterface lays out three caption and value rows, puts the dial and mail buttons over
 * the first two, and hands the labels back through connect. The controller holds the labels only
 * weakly, so viewDidLoad and callAction check each one before use. viewDidLoad then localises the
 * captions, turns on copying for the number and the address, and colours the number.
 */
#include "controllers/setting/support/QZSupportViewController.h"

#include <utility>

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Pasteboard.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"

namespace {

// The support line of the demonstration build.
constexpr const char* kHotline = "400-860-2046";
constexpr const char* kAddress = "support@lumenhall.example";
constexpr const char* kDepartment = "Lumenhall Technical Support";

// Makes each label on the page: placed by frame, stretched with its parent's width, in dark grey,
// and added to the parent before it is returned.
std::shared_ptr<ui::Label> addLabel(const std::shared_ptr<ui::View>& parent, const std::string& id, ui::Rect frame,
                                    double size) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityIdentifier(id);
    label->setFrame(frame);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(ui::Color::rgb(51, 51, 51));
    label->setAutoresizingMask(ui::View::FlexibleWidth);
    parent->addSubview(label);
    return label;
}

// Three white rows under each other: a caption on the left, its value on the right. The number's and the address's
// rows carry a clear button over the whole row that sends the row's action. No control carries handleCopyAction:
// nothing sets the text it copies; the number and the address copy themselves on a long press.
std::vector<std::shared_ptr<ui::Object>> buildInterface(const std::shared_ptr<ui::Object>& owner) {
    // With an owner that is not this controller (a QZSupportVeyViewController also passes the
    // cast), screen is null: the rows get no buttons and nothing is connected.
    auto screen = std::dynamic_pointer_cast<QZSupportViewController>(owner);
    // Laid out at 375 by 667; the flexible-width masks stretch the rows, buttons and labels when
    // the root takes the real width.
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 375, 667});
    root->setAccessibilityIdentifier(QZSupportViewController::kInterfaceName);
    QZSupportViewController::Outlets o;
    const double width = root->bounds().size.width;
    const struct {
        std::shared_ptr<ui::Label>* caption;
        const char* captionId;
        std::shared_ptr<ui::Label>* value;
        const char* valueId;
        const char* text;
        void (QZSupportViewController::*action)(ui::Control&);
    } rows[] = {
        {&o.hotlineLabel, "hotlineLabel", &o.phoneLabel, "phoneLabel", kHotline, &QZSupportViewController::callAction},
        {&o.emailLabel, "emailLabel", &o.mailLabel, "mailLabel", kAddress, &QZSupportViewController::emailAction},
        {&o.departLabel, "departLabel", nullptr, "departNameLabel", kDepartment, nullptr},
    };
    // Each row is 50 high but they step by 51, so a 1-point gap separates them: they sit at 84,
    // 135 and 186.
    double y = 84;
    for (const auto& row : rows) {
        auto band = std::make_shared<ui::View>(ui::Rect{0, y, width, 50});
        band->setBackgroundColor(ui::Color::white());
        band->setAutoresizingMask(ui::View::FlexibleWidth);
        root->addSubview(band);
        *row.caption = addLabel(band, row.captionId, {15, 0, 110, 50}, 16);
        // The value of an actionable row lies inside its button: a tap on it reaches the button, a long press the
        // label's own copying.
        std::shared_ptr<ui::View> holder = band;
        // The department row has no action, so it gets no button and its value sits directly in
        // the band.
        if (row.action && screen) {
            auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
            button->setAccessibilityIdentifier(std::string(row.valueId) + "Button");
            button->setFrame(band->bounds());
            button->setAutoresizingMask(ui::View::FlexibleWidth);
            button->addTarget(screen, row.action, ui::ControlEventTouchUpInside);
            band->addSubview(button);
            holder = button;
        }
        // The value runs from x 125 to the width minus 15, matching the caption's 15-point left
        // inset. On 375 that makes it 235 wide, with the text right-aligned.
        auto value = addLabel(holder, row.valueId, {125, 0, width - 140, 50}, 15);
        value->setTextAlignment(ui::TextAlignment::Right);
        value->setText(row.text);
        // The department value has no outlet slot, so only the number and the address labels reach
        // the controller.
        if (row.value) *row.value = value;
        y += 51;
    }
    if (screen) screen->connect(o);
    return {root};
}

}  // namespace

// Naming the interface here lets QZSupportVeyViewController, which declares no constructor, load
// the same interface through this one.
QZSupportViewController::QZSupportViewController() : QZViewController(kInterfaceName) {}

void QZSupportViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZSupportViewController>("QZSupportViewController", "QZViewController");
    // The twin is filed under the same base class name, and the one interface registered next
    // serves both classes.
    registry.registerClass<QZSupportVeyViewController>("QZSupportVeyViewController", "QZViewController");
    registry.registerInterface(kInterfaceName, buildInterface);
}

// The labels are kept as weak pointers, so the getters return null once the views holding them are
// gone.
void QZSupportViewController::connect(const Outlets& outlets) {
    hotlineLabel_ = outlets.hotlineLabel;
    emailLabel_ = outlets.emailLabel;
    departLabel_ = outlets.departLabel;
    phoneLabel_ = outlets.phoneLabel;
    mailLabel_ = outlets.mailLabel;
}

void QZSupportViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::rgb(245, 245, 245));
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZSupportViewController_support"));
    const struct {
        std::shared_ptr<ui::Label> label;
        const char* key;
    } captions[] = {{hotlineLabel(), "QZSupportViewController_support_hotline"},
                    {emailLabel(), "QZSupportViewController_support_email"},
                    {departLabel(), "QZSupportViewController_support_department"}};
    // Captions are set in the current language at load; a label that was never connected is
    // skipped.
    for (const auto& caption : captions)
        if (caption.label) caption.label->setText(QZLocalizedString(caption.key));
    // The long press that offers Copy works only because of this flag on the two value labels.
    for (const auto& copyable : {phoneLabel(), mailLabel()})
        if (copyable) copyable->setCopyingEnabled(true);
    if (auto phone = phoneLabel()) phone->setTextColor(ui::Color::rgb(77, 123, 254));
}

void QZSupportViewController::callAction(ui::Control&) {
    auto phone = phoneLabel();
    // Without a number label the URL is just "tel:".
    const std::string url = "tel:" + (phone ? phone->text() : std::string());
    // The outcome only reaches the log: the page tells the user nothing.
    (void)ui::Application::shared().openURL(url, [](bool opened) { QZLOGF("OpenSuccess=%d", opened ? 1 : 0); });
}

void QZSupportViewController::emailAction(ui::Control&) {}

void QZSupportViewController::handleCopyAction(ui::Control&) {
    if (!boardText_) return;
    // std::exchange clears boardText_ as it reads it, so each text that is set is copied at most
    // once; a second call returns early.
    ui::Pasteboard::general().setString(*std::exchange(boardText_, std::nullopt));
}
