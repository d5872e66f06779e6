// The interface `QZLoginViewController_iPad` of the plain login screen: the
// login form (QZLoginFormInterface.h) on a deep blue ground with white texts.
#include "controllers/login/QZLoginFormInterface.h"
#include "controllers/login/QZLoginViewController.h"
#include "platform/ui/ClassRegistry.h"

namespace {

// The colours of the login form this interface builds: white texts of varying opacity on a deep
// blue ground with a lighter blue band, and the row and icon grounds left unset.
const QZLoginFormLook kLook{
    .name = QZLoginViewController::kLayoutName,
    .ground = ui::Color::rgb(22, 48, 122),
    .band = ui::Color::rgb(40, 78, 170),
    .text = ui::Color::white(1),
    .loginTitle = ui::Color::white(1),
    .accent = ui::Color::white(1, 0.9),
    .note = ui::Color::white(1, 0.7),
    .rowGround = std::nullopt,
    .line = ui::Color::white(1, 0.4),
    .iconGround = std::nullopt,
};

}  // namespace

// Registers the screen by name with its weakly held delegate property, then the form interface
// under kLayoutName; each time that interface is requested, the builder makes a fresh form from
// kLook for the given owner.
void QZLoginViewController::registerClass() {
    auto& registry = ui::ClassRegistry::shared();
    registry.registerClass<QZLoginViewController>("QZLoginViewController", "ViewController");
    registry.property("QZLoginViewController", "delegate", &QZLoginViewController::setDelegate,
                      &QZLoginViewController::delegate);
    registry.registerInterface(kLayoutName, [](const std::shared_ptr<ui::Object>& owner) { return kLook.build(owner); });
}
