// Every screen class, the base views and the styled widgets by name, for
// interface files and the factory: the composition root of the screens.
#include <optional>

#include "common/IOC/IOCInstanceLoader.h"
#include "common/QZNavigationController.h"
#include "controllers/login/bindPhoneNumber/QZBindPhoneViewController.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdViewController.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdWebViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViewController.h"
#include "controllers/login/forgetPassword/phoneVerify/QZPhoneVerifyViews.h"
#include "controllers/login/forgetPassword/getVerify/QZGetVerifyCodeViewController.h"
#include "controllers/login/forgetPassword/resetPwd/QZResetPwdViewController.h"
#include "controllers/applist/controllers/QZAppCenterViewController2010.h"
#include "controllers/applist/controllers/QZAPPCenterViewController.h"
#include "controllers/applist/controllers/QZAppDetailController2010.h"
#include "controllers/applist/controllers/QZAPPDetailViewController.h"
#include "controllers/applist/controllers/QZNewAppDetailViewController.h"
#include "controllers/base/QZViewController.h"
#include "controllers/setting/gesture/QZGraphUnlockViewController.h"
#include "controllers/setting/accountAndSafe/QZAccountAndSafeViewController.h"
#include "controllers/setting/accountAndSafe/QZTouchIDViewController.h"
#include "controllers/setting/accountAndSafe/modifyPassword/QZModifyPasswordViewController.h"
#include "controllers/setting/gesture/QZAppLockViewController.h"
#include "controllers/setting/gesture/QZGestureCodeViewController.h"
#include "controllers/setting/gesture/QZSetGestureCodeViewController.h"
#include "controllers/setting/about/QZAboutViewController.h"
#include "controllers/setting/getQACode/QZGetQACodeViewController.h"
#include "controllers/setting/support/QZSupportViewController.h"
#include "controllers/setting/settingMainVC/QZBasicSetUpView.h"
#include "controllers/setting/settingMainVC/QZMainSettingViewController.h"
#include "controllers/setting/feedback/QZFeedbackViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsViewController.h"
#include "controllers/setting/settingMainVC/QZMainSettingsVeyViewController.h"
#include "controllers/setting/mySettingVC/QZPersonInfoViewController.h"
#include "controllers/setting/settingMainVC/QZSetLanguageSwitchViewController.h"
#include "controllers/setting/settingMainVC/QZUpdateIntervalViewController.h"
#include "controllers/setting/shareQrcode/QZShareQrCodeViewController.h"
#include "controllers/setting/wallpaper/QZWallpaperViewController.h"
#include "controllers/h5/QZH5AppViewController.h"
#include "controllers/login/QZAgreementViewController.h"
#include "controllers/login/QZAuthorizationViewController.h"
#include "controllers/login/QZLoginViewController.h"
#include "controllers/login/QZServerInfoView.h"
#include "controllers/login/QZServerInformationViewController.h"
#include "platform/ui/ClassRegistry.h"
#include "utility/log/QZLogViewController.h"
#include "veycontrollers/applist/controllers/QZAPPCenterVeyViewController.h"
#include "veycontrollers/applist/controllers/QZAppDetailVeyViewController.h"
#include "veycontrollers/home/QZHomeVeyViewController.h"
#include "veycontrollers/setting/Controller/accountAndSafe/QZAccountAndSafeVeyViewController.h"
#include "veycontrollers/setting/QZSetLanguageSwitchVeyViewController.h"
#include "view/base/QZRYNBaseView.h"
#include "view/base/QZView.h"
#include "view/dialog/QZProgressAlertView.h"
#include "view/widgets/QZButton.h"
#include "view/widgets/QZImageView.h"
#include "view/widgets/QZLabel.h"
#include "view/widgets/QZTextField.h"
#include "view/widgets/UIColor+QZ.h"
#include "veycontrollers/login/QZLoginVeyViewController.h"
#include "veycontrollers/setting/mySettingVC/QZMySettingVeyClasses.h"
#include "veycontrollers/setting/Controller/accountAndSafe/modifyPassword/QZMofigyPasswordVeyViewController.h"
#include "veycontrollers/login/QZServerInfoVeyView.h"
#include "veycontrollers/login/QZServerInformationVeyViewController.h"
#include "veycontrollers/login/forgetPassword/QZRecoveryVeyClasses.h"
#include "veycontrollers/setting/about/QZAboutVeyViewController.h"
#include "veycontrollers/setting/settingMainVC/QZMainSettingVeyViewController.h"
#include "veycontrollers/setting/Controller/gestureCode/QZGestureCodeVeyViewController.h"
#include "veycontrollers/setting/Controller/gestureCode/QZSetGestureCodeVeyViewController.h"
#include "veycontrollers/setting/Controller/graphUnlockVC/QZGraphUnlockVeyViewController.h"

namespace {

// Colour properties take a colour, nothing, or a colour text.
template <class T>
ui::PropertyAccess colorProperty(void (T::*set)(std::optional<ui::Color>), std::optional<ui::Color> (T::*get)() const) {
    // Bundles a setter that accepts two forms of value with the registry's ordinary getter, so an
    // interface file can give a colour either as a colour value or as text.
    ui::PropertyAccess access;
    // The setter answers false and leaves the object untouched when the object is not a T, or when
    // the value is neither an optional colour nor a string.
    access.set = [set](ui::Object& o, const std::any& v) {
        // The same access is stored under a class name, but any object can be passed to it; the
        // cast rejects objects of another class.
        auto* t = dynamic_cast<T*>(&o);
        if (!t) return false;
        // An optional colour is tried first and is passed to the setter as it is, including an
        // empty one, so the text form is tried only when this conversion fails.
        if (auto c = ui::convertAny<std::optional<ui::Color>>(v)) {
            (t->*set)(*c);
            return true;
        }
        // Text such as an RGBA string is converted by colorWithRGBAString, and whatever that
        // returns goes to the setter.
        auto text = ui::convertAny<std::string>(v);
        if (!text) return false;
        (t->*set)(qzcolor::colorWithRGBAString(*text));
        return true;
    };
    // Reading always yields the optional colour the object holds, never text, so a colour written
    // as text reads back as a colour value.
    access.get = ui::ClassRegistry::getter(get);
    return access;
}

}  // namespace

namespace ioc {

// Registers each class under its own name together with the name of its base, and adds named
// properties to the widgets. Classes that call their own registerClass() register themselves, and
// any properties they have, in their own code. QZViewController, QZServerInformationViewController
// and QZServerInfoView are registered before the classes here that name them as their base.
void registerShellClasses() {
    auto& r = ui::ClassRegistry::shared();
    // The base view controller derives from "IOCViewController", while most screens registered
    // here directly name plain "ViewController" or "QZViewController".
    r.registerClass<QZViewController>("QZViewController", "IOCViewController");
    // The left and right navigation bar buttons become named properties, so interface files can
    // set them on any QZViewController.
    r.property("QZViewController", "navigationBarLeftButton", &QZViewController::setNavigationBarLeftButton,
               &QZViewController::navigationBarLeftButton);
    r.property("QZViewController", "navigationBarRightButton", &QZViewController::setNavigationBarRightButton,
               &QZViewController::navigationBarRightButton);
    // The gesture unlock screen and its alternative register themselves and their own properties.
    QZGraphUnlockViewController::registerClass();
    QZGraphUnlockVeyViewController::registerClass();
    r.registerClass<QZNavigationController>("QZNavigationController", "NavigationController");
    r.registerClass<QZLogViewController>("QZLogViewController", "ViewController");
    // Registers a protocol by name rather than a class, with no base.
    r.registerProtocol<InteractiveTransitionDelegate>("InteractiveTransitionDelegate");

    // The base view adds border width and corner radius as plain properties; its border colour
    // goes through colorProperty, so it also accepts a colour text.
    r.registerClass<QZView>("QZView", "View");
    r.property("QZView", "borderWidth", &QZView::setBorderWidth, &QZView::borderWidth);
    r.property("QZView", "cornerRadius", &QZView::setCornerRadius, &QZView::cornerRadius);
    r.registerProperty("QZView", "borderColor", colorProperty(&QZView::setBorderColor, &QZView::borderColor));
    r.registerClass<QZRYNBaseView>("QZRYNBaseView", "View");

    // The button has a background colour for each of three states: normal, highlighted and
    // selected. All three, like its border colour, accept a colour or a colour text.
    r.registerClass<QZButton>("QZButton", "Button");
    r.property("QZButton", "uiid", &QZButton::setUiid, &QZButton::uiid);
    r.property("QZButton", "properityId", &QZButton::setProperityId, &QZButton::properityId);
    r.property("QZButton", "cornerRadius", &QZButton::setCornerRadius, &QZButton::cornerRadius);
    r.property("QZButton", "borderWidth", &QZButton::setBorderWidth, &QZButton::borderWidth);
    r.registerProperty("QZButton", "borderColor", colorProperty(&QZButton::setBorderColor, &QZButton::borderColor));
    r.registerProperty("QZButton", "backgroundImageColorNormal",
                       colorProperty(&QZButton::setBackgroundImageColorNormal, &QZButton::backgroundImageColorNormal));
    r.registerProperty("QZButton", "backgroundImageColorHighlighted",
                       colorProperty(&QZButton::setBackgroundImageColorHighlighted,
                                     &QZButton::backgroundImageColorHighlighted));
    r.registerProperty("QZButton", "backgroundImageColorSelected",
                       colorProperty(&QZButton::setBackgroundImageColorSelected, &QZButton::backgroundImageColorSelected));
    // The title keys store localisation keys for the normal and selected titles.
    r.property("QZButton", "titleNormalLocalizedKey", &QZButton::setTitleNormalLocalizedKey,
               &QZButton::titleNormalLocalizedKey);
    r.property("QZButton", "titleSelectedLocalizedKey", &QZButton::setTitleSelectedLocalizedKey,
               &QZButton::titleSelectedLocalizedKey);
    r.property("QZButton", "extraInfo", &QZButton::setExtraInfo, &QZButton::extraInfo);

    // Besides the shared styling, the label takes a localisation key for its text and the name of
    // a language table.
    r.registerClass<QZLabel>("QZLabel", "Label");
    r.property("QZLabel", "uiid", &QZLabel::setUiid, &QZLabel::uiid);
    r.property("QZLabel", "cornerRadius", &QZLabel::setCornerRadius, &QZLabel::cornerRadius);
    r.property("QZLabel", "borderWidth", &QZLabel::setBorderWidth, &QZLabel::borderWidth);
    r.registerProperty("QZLabel", "borderColor", colorProperty(&QZLabel::setBorderColor, &QZLabel::borderColor));
    r.property("QZLabel", "textStringLocalizedKey", &QZLabel::setTextStringLocalizedKey, &QZLabel::textStringLocalizedKey);
    r.property("QZLabel", "languageTableNameKey", &QZLabel::setLanguageTableNameKey, &QZLabel::languageTableNameKey);

    // The text field has no border width or border colour property here; only its corner radius
    // and placeholder colour are exposed, the latter as a colour or a colour text.
    r.registerClass<QZTextField>("QZTextField", "TextField");
    r.property("QZTextField", "uiid", &QZTextField::setUiid, &QZTextField::uiid);
    r.property("QZTextField", "cornerRadius", &QZTextField::setCornerRadius, &QZTextField::cornerRadius);
    r.registerProperty("QZTextField", "placeholderColor",
                       colorProperty(&QZTextField::setPlaceholderColor, &QZTextField::placeholderColor));

    // The image view exposes the same styling properties as the base view, plus an identifier.
    r.registerClass<QZImageView>("QZImageView", "ImageView");
    r.property("QZImageView", "uiid", &QZImageView::setUiid, &QZImageView::uiid);
    r.property("QZImageView", "cornerRadius", &QZImageView::setCornerRadius, &QZImageView::cornerRadius);
    r.property("QZImageView", "borderWidth", &QZImageView::setBorderWidth, &QZImageView::borderWidth);
    r.registerProperty("QZImageView", "borderColor", colorProperty(&QZImageView::setBorderColor, &QZImageView::borderColor));

    // Registered with a base but no named properties.
    r.registerClass<QZProgressAlertView>("QZProgressAlertView", "View");

    // The SMS code, reset password and bind phone screens.
    QZGetVerifyCodeViewController::registerClass();
    QZResetPwdViewController::registerClass();
    QZBindPhoneViewController::registerClass();
    // The consent, licence and server information pages.
    r.registerClass<QZAuthorizationViewController>("QZAuthorizationViewController", "ViewController");
    // These two pages derive from "QZViewController" and so inherit its navigation bar properties;
    // the authorization page derives from plain "ViewController" and does not.
    r.registerClass<QZAgreementViewController>("QZAgreementViewController", "QZViewController");
    r.registerClass<QZServerInformationViewController>("QZServerInformationViewController", "QZViewController");
    r.registerClass<QZServerInfoView>("QZServerInfoView", "View");
    // The password recovery screens.
    r.registerClass<QZForgetPwdWebViewController>("QZForgetPwdWebViewController", "ViewController");
    r.registerClass<QZForgetPwdViewController>("QZForgetPwdViewController", "ViewController");
    QZLoginViewController::registerClass();
    // The alternative screen set's login screen and server information page.
    QZLoginVeyViewController::registerClass();
    // Registers the alternative recovery classes in one call.
    registerRecoveryVeyClasses();
    // The alternative server information page and view name the standard ones as their bases, and
    // both bases were registered a few lines above.
    r.registerClass<QZServerInformationVeyViewController>("QZServerInformationVeyViewController",
                                                          "QZServerInformationViewController");
    r.registerClass<QZServerInfoVeyView>("QZServerInfoVeyView", "QZServerInfoView");
    // The recovery list cells derive from the platform's "TableViewCell", and the phone number and
    // code entry views from plain "View".
    r.registerClass<QZForgetPwdTableViewCell>("QZForgetPwdTableViewCell", "TableViewCell");
    r.registerClass<QZPhoneVerifyViewController>("QZPhoneVerifyViewController", "QZViewController");
    r.registerClass<QZPhoneVerifyTableViewCell>("QZPhoneVerifyTableViewCell", "TableViewCell");
    r.registerClass<QZPhoneVerifyPhoneNumberView>("QZPhoneVerifyPhoneNumberView", "View");
    r.registerClass<QZPhoneVerifyCodeView>("QZPhoneVerifyCodeView", "View");
    r.registerClass<QZForgetPasswordViewController>("QZForgetPasswordViewController", "ViewController");
    // The lock settings screens.
    QZGestureCodeViewController::registerClass();
    QZAppLockViewController::registerClass();
    QZTouchIDViewController::registerClass();
    QZAccountAndSafeViewController::registerClass();
    QZAccountAndSafeVeyViewController::registerClass();
    QZSetGestureCodeViewController::registerClass();
    QZGestureCodeVeyViewController::registerClass();
    QZSetGestureCodeVeyViewController::registerClass();
    // The settings list and its update-reminder chooser.
    QZMainSettingsViewController::registerClass();
    QZUpdateIntervalViewController::registerClass();
    QZMainSettingsVeyViewController::registerClass();
    // The plist-driven settings lists.
    QZMainSettingViewController::registerClass();
    QZMainSettingVeyViewController::registerClass();
    QZBasicSetUpView::registerClass();
    // The language, about and share screens.
    QZSetLanguageSwitchViewController::registerClass();
    QZSetLanguageSwitchVeyViewController::registerClass();
    QZAboutViewController::registerClass();
    QZAboutVeyViewController::registerClass();
    QZSupportViewController::registerClass();
    QZGetQACodeViewController::registerClass();
    QZShareQrCodeViewController::registerClass();
    QZFeedbackViewController::registerClass();
    // The wallpaper chooser and the personal information.
    QZWallpaperViewController::registerClass();
    QZPersonInfoViewController::registerClass();
    // Classes from the personal settings headers; registerMySettingVeyClasses covers their
    // alternative versions in one call.
    QZMySettingViewController::registerClass();
    QZPhoneSettingViewController::registerClass();
    QZMailSettingVCViewController::registerClass();
    QZUSerReflectViewController::registerClass();
    QZPersonalSignatureViewController::registerClass();
    QZGetHeadImageViewController::registerClass();
    registerMySettingVeyClasses();
    // The change-password screens.
    QZModifyPasswordViewController::registerClass();
    QZMofigyPasswordVeyViewController::registerClass();
    // The H5 application runner.
    r.registerClass<QZH5AppViewController>("QZH5AppViewController", "ViewController");
    // The app center and the application detail.
    QZAppCenterViewController2010::registerClass();
    QZAppDetailController2010::registerClass();
    // The older application detail screens, which only the console opens.
    QZNewAppDetailViewController::registerClass();
    QZAPPDetailViewController::registerClass();
    QZAPPCenterViewController::registerClass();
    // The alternative home screen, app center and application detail.
    QZHomeVeyViewController::registerClass();
    QZAPPCenterVeyViewController::registerClass();
    QZAppDetailVeyViewController::registerClass();
}

}  // namespace ioc
