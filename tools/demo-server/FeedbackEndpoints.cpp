/*
 * Sets up two canned POST routes for the feedback screen on the test HTTPS server. The first
 * always returns the same problem tags and contact texts. The second takes the feedback from a
 * query parameter, logs its comment and problems to standard error, and stores the last uploaded
 * file.
 */
#include "tools/demo-server/FeedbackEndpoints.h"

#include <iostream>

#include "platform/foundation/Files.h"
#include "platform/foundation/Value.h"
#include "tests/support/HttpsTestServer.h"
#include "tools/demo-server/JsonReply.h"

namespace {

using demo::jsonReply;
using foundation::Value;

}  // namespace

void registerFeedbackEndpoints(test::HttpsTestServer& server, const std::filesystem::path& deviceFolder) {
    Value::Dictionary tags{
        {"advice", Value(Value::Array{Value("应用闪退"), Value("登录缓慢"), Value("其他问题")})},
        {"phone", Value("400-800-1234")},
        {"other", Value("工作日 9:00-18:00")},
    };
    // The reply is built once, when the route is registered, so every request gets the same body.
    server.on("POST", "/tavrix/ryn/device/rest/getFeedback",
              jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}, {"data", Value(tags)}})));

    // The path is computed once and captured by value, so each upload overwrites the same file.
    const auto kept = deviceFolder / "demo-feedback.zip";
    server.on("POST", "/tavrix/ryn/device/rest/saveFeedback", [kept](const test::RecordedRequest& request) {
        // A missing parameter is parsed as an empty string; any input that does not give a
        // dictionary gets code 11 and nothing is stored.
        auto feedback = Value::fromJson(request.queryValue("attrValArr").value_or(""));
        if (!feedback || !feedback->isDictionary())
            return jsonReply(Value(Value::Dictionary{{"code", Value(11)}, {"msg", Value("no feedback in attrValArr")}}));
        std::cerr << "feedback: \"" << (*feedback)["DeviceFeedback.Comment"].stringValue() << "\" problems \""
                  << (*feedback)["DeviceFeedback.Problem"].stringValue() << "\"\n";
        // Only parts with a non-empty filename count, and each one replaces the previous, so only
        // the last file is stored; with none, the earlier stored file is left untouched.
        const test::RecordedPart* last = nullptr;
        for (const auto& part : request.parts)
            if (!part.filename.empty()) last = &part;
        // A failed write is only logged; the reply is still code 10.
        if (last && !foundation::files::writeFileAtomic(kept, last->content))
            std::cerr << "cannot keep the feedback upload as " << kept << "\n";
        return jsonReply(Value(Value::Dictionary{{"code", Value(10)}, {"msg", Value("ok")}, {"data", Value("saved")}}));
    });
}
