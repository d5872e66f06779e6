#include "utility/LoginMethond/QZLoginMethond.h"

#include "platform/foundation/SharedInstances.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "utility/encrypt/NSStringEncrypto.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/logOut/QZSessionServices.h"

QZLoginMethond& QZLoginMethond::sharedInstance() { return foundation::SharedInstances::get<QZLoginMethond>(); }

std::string QZLoginMethond::getTheUrlStringWithDictionary(const foundation::Value& dictionary) {
    std::string tail;
    if (!dictionary.isDictionary()) return tail;
    for (const auto& [key, value] : *dictionary.asDict()) tail += "&" + key + "=" + value.stringValue();
    return tail;
}

void QZLoginMethond::backToTheUserAppWithCode(std::int64_t code, const foundation::Value& dictionary) {
    QZSessionServices::hideHUDanimated(true);
    foundation::UserDefaults::standardUserDefaults().removeObjectForKey(QZSettingsKey::FrameworkCallupProtal);
    if (!m_urlSchemes || m_urlSchemes->empty()) {
        QZLOG("backToTheUserAppWithCode: no calling application's scheme is known; nothing opened");
        return;
    }
    const std::string plain = "type=LogIn&code=" + std::to_string(code) + getTheUrlStringWithDictionary(dictionary);
    auto cipher = NSStringEncrypto::AES128Encrypt(plain);
    if (!cipher) {
        QZLOG("backToTheUserAppWithCode: the answer cannot be encrypted; nothing opened");
        return;
    }
    ui::Application::shared().openURL(*m_urlSchemes + "://" + *cipher);
}
