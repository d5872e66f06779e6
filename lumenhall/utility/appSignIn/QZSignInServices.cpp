#include "utility/appSignIn/QZSignInServices.h"

#include <cstdint>

#include "utility/date/NSStringDateFormat.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"

std::string QZSignInServices::getIPAdressInWifiOrMobileNet() { return std::string(); }

std::string QZSignInServices::jsonFromDictionary(const foundation::Value& dictionary) {
    auto json = dictionary.isDictionary() ? dictionary.toJson() : std::nullopt;
    if (!json) {
        QZLOG("jsonFromDictionary: the dictionary has no JSON form");
        return std::string();
    }
    return *json;
}

void QZSignInServices::setSandBoxAPPAndRYNLockTime(double seconds) {
    if (seconds < 0) return;
    (void)veskit::QZAppUtil::setAppLockTimeOut(static_cast<std::int64_t>(seconds / 60.0));
    QZLocalPersistenceUtil::sharedInstance().setRynAndSandBoxAppLockTime(LogHelper::format("%f", seconds));
}

std::string QZSignInServices::dataInAuthor_3(double seconds) {
    return NSStringDateFormat::dateToString(foundation::Date{seconds}, "yyyy-MM-dd HH:mm:ss");
}

void QZSignInServices::displayHudError(const std::string& message) { QZLOGF("error notice: %s", message.c_str()); }
