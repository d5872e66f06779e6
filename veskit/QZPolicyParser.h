#pragma once

// Names the managed applications a policy document is for.

#include <string>
#include <vector>

namespace veskit {

class QZPolicyParser {
public:
    // The "pkg" texts of content -> app (one object, or an array of objects), in
    // order, neither checked nor de-duplicated; empty when the text is not
    // JSON or names no application.
    static std::vector<std::string> appIdsWithPolicy(const std::string& policy);
};

}  // namespace veskit
