#pragma once

// The user's profile as the server's replies carry it under "userInfo"
// (changes, application detail, one application's policy): "userName",
// "tenancyName", "userPhone" and "userEmpNo" go to the settings store.
//
// A member the reply does not name keeps the stored value; a member that is
// present but empty (or null) clears it. A "userInfo" that is not an object
// (absent, a list, a number, a text) changes nothing. Returns true when it was
// an object. Main thread.

#include "platform/foundation/Value.h"

namespace qzuserinfo {

bool storeProfileMembers(const foundation::Value& userInfo);

}  // namespace qzuserinfo
