#pragma once

// The user's profile as the server's replies carry it under "userInfo"
// (changes, application detail, one application's policy): "userType" sets
// the common-user flag, "userName", "tenancyName", "userPhone" and
// "userEmpNo" go to the settings store. The device sign-in's reply carries
// its profile members at the top level and stores them by the same rule.
//
// A member the reply does not name keeps the stored value; a member that is
// present but empty (or null) clears it. A "userInfo" that is not an object
// (absent, a list, a number, a text) changes nothing. Main thread.

#include <optional>
#include <span>
#include <string>

#include "platform/foundation/Value.h"

class QZLocalPersistenceUtil;

namespace qzuserinfo {

// A profile member of a reply and the settings-store setter it goes to.
struct Member {
    const char* key;
    void (QZLocalPersistenceUtil::*set)(std::optional<std::string>);
};

// Stores the named members of `reply` by the same rule: a text or number is
// stored as text, a null object stores the empty text, a member the reply
// does not name keeps the stored value, any other type keeps it and logs.
// Returns false (and changes nothing) when `reply` is not an object.
bool storeMembers(const foundation::Value& reply, std::span<const Member> members);

// How "userType" sets the settings store's common-user flag.
enum class UserTypeRule {
    // 3 stores YES, any other value that the reply names NO (application
    // detail and one application's policy).
    ThreeOrNot,
    // 3 stores YES, 4 NO, any other value leaves the flag (the changes sync).
    ThreeOrFour,
    // The flag is not stored (install requests of other applications).
    NotStored,
};

// Stores the profile members and, by `rule`, the common-user flag. Returns
// whether the reply marks a common user ("userType" reads as 3), the flag
// that the reply's policy is built with; false when "userInfo" is no object.
bool storeUserInfo(const foundation::Value& userInfo, UserTypeRule rule);

// The four profile members only. Returns true when `userInfo` was an object.
bool storeProfileMembers(const foundation::Value& userInfo);

}  // namespace qzuserinfo
