#pragma once

// The demo server's answers to the feedback screen's requests.

#include <filesystem>

namespace test {
class HttpsTestServer;
}

// Registers on `server`:
//   "POST /tavrix/ryn/device/rest/getFeedback"   code 10 with "data": three
//        problem tags ("advice"), a "phone" and an "other" text;
//   "POST /tavrix/ryn/device/rest/saveFeedback"  reads the feedback from the
//        "attrValArr" query (a JSON object) and answers 10 with "data"; the
//        last file part that carries a file goes to "demo-feedback.zip" in
//        `deviceFolder`. A query that is no JSON object answers 11.
void registerFeedbackEndpoints(test::HttpsTestServer& server, const std::filesystem::path& deviceFolder);
