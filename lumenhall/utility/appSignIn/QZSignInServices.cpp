/*
 * Forwards each sign-in helper to the shared database-operation object, or, for the date text, to
 * its static helper, adding no logic of its own; the seconds are wrapped in a foundation::Value
 * only for that last call.
 */
#include "utility/appSignIn/QZSignInServices.h"

#include <cstdint>

#include "common/DatabaseOperation/QZDatabaseOperation.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "veskit/QZAppUtil.h"

std::string QZSignInServices::getIPAdressInWifiOrMobileNet() {
    return QZDatabaseOperation::sharedInstance().getIPAdressInWifiOrMobileNet();
}

std::string QZSignInServices::jsonFromDictionary(const foundation::Value& dictionary) {
    return QZDatabaseOperation::sharedInstance().jsonFromDictionary(dictionary);
}

void QZSignInServices::setSandBoxAPPAndRYNLockTime(double seconds) {
    QZDatabaseOperation::sharedInstance().setSandBoxAPPAndRYNLockTime(seconds);
}

std::string QZSignInServices::dataInAuthor_3(double seconds) {
    return QZDatabaseOperation::dataInAuthor_3(foundation::Value(seconds));
}
