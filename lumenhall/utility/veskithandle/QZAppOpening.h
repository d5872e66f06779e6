#pragma once

// Opening a managed application by bundle identifier, as the framework
// delegate and the security-certification window do it
// (`-[QZDatabaseOperation openTheAppWithBundleId:]`): the workspace opens the
// installed application; when it refuses, an alert (tag 10001, title
// "alertView_remind_top_title", message "QZDatabaseOperation_should_add_trust")
// asks the user to trust the enterprise developer.
//
// Main thread.

#include <string>

namespace qzapps {

// True when the application was opened.
bool openTheAppWithBundleId(const std::string& bundleId);

}  // namespace qzapps
