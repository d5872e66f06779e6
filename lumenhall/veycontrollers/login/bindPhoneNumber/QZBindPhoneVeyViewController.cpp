/*
 * Sets up the alternative bind phone screen through a fixed variant and three setters in its
 * constructor. It registers the screen by name under its plain parent and supplies the alternative
 * SMS code screen as the next step.
 */
#include "veycontrollers/login/bindPhoneNumber/QZBindPhoneVeyViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "veycontrollers/login/forgetPassword/getVerify/QZGetVerifyCodeVeyViewController.h"

// Designated initializers fill only these members of the variant; any other member keeps its
// default. The refusal messages are the same table the alternative forgot password screen returns.
const QZBindPhoneVariant QZBindPhoneVeyViewController::kVariant{
    .backTitleKey = "QZAccountAndSafeViewController_back_button_title",
    .panelBelowBars = true,
    .hidesBarOnDisappear = false,
    .clearButton = false,
    .codeRequestMessages = qzrecovery::kVeyCodeRequestMessages,
};

// The setters run after the plain constructor has taken the variant, so these values override any
// it set.
QZBindPhoneVeyViewController::QZBindPhoneVeyViewController() : QZBindPhoneViewController(kVariant) {
    setIsRegisted(false);
    setOnlyBack(false);
    setVerifyType(1);
}

void QZBindPhoneVeyViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZBindPhoneVeyViewController>("QZBindPhoneVeyViewController",
                                                                           "QZBindPhoneViewController");
}

std::shared_ptr<QZGetVerifyCodeViewController> QZBindPhoneVeyViewController::makeCodeScreen() {
    return std::make_shared<QZGetVerifyCodeVeyViewController>();
}
