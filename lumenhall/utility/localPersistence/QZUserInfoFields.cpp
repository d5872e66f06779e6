#include "utility/localPersistence/QZUserInfoFields.h"

#include <cstdint>
#include <optional>
#include <string>

#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"

namespace qzuserinfo {

namespace {

using Setter = void (QZLocalPersistenceUtil::*)(std::optional<std::string>);

struct Member {
    const char* key;
    Setter set;
};

}  // namespace

bool storeProfileMembers(const foundation::Value& userInfo) {
    if (!userInfo.isDictionary()) {
        if (!userInfo.isNil()) QZLOG("userInfo is not an object; the stored profile stays");
        return false;
    }
    static const Member kMembers[] = {
        {"userName", &QZLocalPersistenceUtil::setUserRealName},
        {"tenancyName", &QZLocalPersistenceUtil::setLoginCompanyName},
        {"userPhone", &QZLocalPersistenceUtil::setUserPhoneNumber},
        {"userEmpNo", &QZLocalPersistenceUtil::setUserCompanyNumber},
    };
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    for (const auto& m : kMembers) {
        const foundation::Value& v = userInfo[m.key];
        if (!userInfo.has(m.key)) continue;  // not told: the stored value stays
        if (v.isString() || v.isNumber()) (store.*m.set)(v.stringValue());
        else if (v.isNull()) (store.*m.set)(std::string());
        else QZLOGF("userInfo member %s has an unusable type; the stored value stays", m.key);
    }
    return true;
}

bool storeUserInfo(const foundation::Value& userInfo, UserTypeRule rule) {
    if (!storeProfileMembers(userInfo)) return false;
    const bool told = userInfo.has("userType");
    const std::int64_t type = userInfo["userType"].intValue();
    const bool common = told && type == 3;
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    switch (rule) {
    case UserTypeRule::ThreeOrNot:
        if (told) store.setIsCommonUser(common);
        break;
    case UserTypeRule::ThreeOrFour:
        if (common || (told && type == 4)) store.setIsCommonUser(common);
        break;
    case UserTypeRule::NotStored:
        break;
    }
    return common;
}

}  // namespace qzuserinfo
