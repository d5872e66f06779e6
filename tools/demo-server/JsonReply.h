#pragma once

#include "platform/foundation/Value.h"
#include "tests/support/HttpsTestServer.h"

namespace demo {

// A 200 reply with the value as its JSON body ("{}" when it has no JSON form).
inline test::ScriptedReply jsonReply(const foundation::Value& body) {
    test::ScriptedReply reply;
    reply.body = body.toJson().value_or("{}");
    return reply;
}

}  // namespace demo
