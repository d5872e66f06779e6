/*
 * Copies profile members from a server reply into the shared settings store. storeUserInfo first
 * runs storeProfileMembers, which passes a fixed table of reply keys and store setters to
 * storeMembers. The common-user flag is written only after that succeeds.
 */
#include "utility/localPersistence/QZUserInfoFields.h"

#include <cstdint>
#include <optional>
#include <string>

#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace qzuserinfo {

bool storeMembers(const foundation::Value& reply, std::span<const Member> members) {
    if (!reply.isDictionary()) return false;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (const auto& m : members) {
        if (!reply.has(m.key)) continue;  // not told: the stored value stays
        const foundation::Value& v = reply[m.key];
        if (v.isString() || v.isNumber()) (store.*m.set)(v.stringValue());
        else if (v.isNull()) (store.*m.set)(std::string());
        else QZLOGF("profile member %s has an unusable type; the stored value stays", m.key);
    }
    return true;
}

bool storeProfileMembers(const foundation::Value& userInfo) {
    static const Member kMembers[] = {
        {"userName", &QZLocalPersistenceUtil::setUserRealName},
        {"tenancyName", &QZLocalPersistenceUtil::setLoginCompanyName},
        {"userPhone", &QZLocalPersistenceUtil::setUserPhoneNumber},
        {"userEmpNo", &QZLocalPersistenceUtil::setUserCompanyNumber},
    };
    if (storeMembers(userInfo, kMembers)) return true;
    // An absent userInfo (nil) fails quietly; only a present non-object is logged.
    if (!userInfo.isNil()) QZLOG("userInfo is not an object; the stored profile stays");
    return false;
}

bool storeUserInfo(const foundation::Value& userInfo, UserTypeRule rule) {
    if (!storeProfileMembers(userInfo)) return false;
    const bool told = userInfo.has("userType");
    // intValue is read even when userType is absent, but the told check below keeps that value
    // from marking a common user.
    const std::int64_t type = userInfo["userType"].intValue();
    const bool common = told && type == 3;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    switch (rule) {
    case UserTypeRule::ThreeOrNot:
        if (told) store.setIsCommonUser(common);
        break;
    case UserTypeRule::ThreeOrFour:
        // With ThreeOrFour, a userType of 4 stores NO, while 5 leaves the flag as stored.
        if (common || (told && type == 4)) store.setIsCommonUser(common);
        break;
    case UserTypeRule::NotStored:
        break;
    }
    // The answer ignores the rule, so NotStored still reports true for 3.
    return common;
}

}  // namespace qzuserinfo
