#pragma once

// Set-up of the session-service tests: the request tests' set-up (a fresh
// sandbox, a loopback HTTPS server whose CA the shared HTTP client trusts, and
// the application server address pointing at it).

#include <string>

#include "tests/requests/RequestFixture.h"

namespace services_test {

using requests_test::json;

class ServicesFixture : public requests_test::RequestFixture {
protected:
    // Runs the main loop until the server has seen `count` requests on `path`
    // and the replies had time to arrive.
    bool waitFor(const std::string& path, std::size_t count = 1) {
        return runUntil([&] { return server_->requests(path).size() >= count; });
    }
};

}  // namespace services_test
