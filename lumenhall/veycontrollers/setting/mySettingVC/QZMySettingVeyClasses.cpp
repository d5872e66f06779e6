/*
 * Gives the alternative my-settings screen its list of screens to open. Registers the six
 * alternative controllers under their class names, each paired with the name of its plain class.
 */
#include "veycontrollers/setting/mySettingVC/QZMySettingVeyClasses.h"

#include "platform/ui/ClassRegistry.h"

const QZMySettingViewController::ScreenNames& QZMySettingVeyViewController::screenNames() const {
    // A function-local static, built once on the first call; the four names fill the fields of
    // ScreenNames in order.
    static const ScreenNames names{"QZGetHeadImageVeyViewController", "QZPersonalSignatureVeyViewController",
                                   "QZPhoneSettingVeyViewController", "QZMailSettingVCVeyViewController"};
    return names;
}

void registerMySettingVeyClasses() {
    // registerMySettingVeyClasses must run before any of these names is looked up.
    auto& r = ui::ClassRegistry::shared();
    r.registerClass<QZMySettingVeyViewController>("QZMySettingVeyViewController", "QZMySettingViewController");
    r.registerClass<QZPhoneSettingVeyViewController>("QZPhoneSettingVeyViewController", "QZPhoneSettingViewController");
    r.registerClass<QZMailSettingVCVeyViewController>("QZMailSettingVCVeyViewController",
                                                      "QZMailSettingVCViewController");
    r.registerClass<QZUSerReflectVeyViewController>("QZUSerReflectVeyViewController", "QZUSerReflectViewController");
    r.registerClass<QZPersonalSignatureVeyViewController>("QZPersonalSignatureVeyViewController",
                                                          "QZPersonalSignatureViewController");
    r.registerClass<QZGetHeadImageVeyViewController>("QZGetHeadImageVeyViewController",
                                                     "QZGetHeadImageViewController");
}
