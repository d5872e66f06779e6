#pragma once

// Opening a managed application by bundle identifier
// (`-[QZDatabaseOperation openTheAppWithBundleId:]` and
// `openTheAppWithBundleId:withAppinfo:`): the private workspace of the
// platform handles opens it. When the launch is refused (not installed, or
// its developer is not trusted on the device) an alert explains it, with the
// shared database-operation object as its delegate:
//   - tag 10001, title "alertView_remind_top_title", message
//     "QZDatabaseOperation_should_add_trust", one button
//     "alertView_sure_button_title" that opens the device-management page of
//     the system settings (QZDatabaseOperation::alertViewClickedButtonAtIndex);
//   - with the record, when another installed sandboxed application declares
//     the record's URL scheme: the message "Application is being installed",
//     and the tag becomes 10010 after the alert is shown, so its button only
//     closes it.
//
// Main thread.

#include <string>

class QZModelAppCommonInfo;

namespace qzapps {

// True when the application was opened.
bool openTheAppWithBundleId(const std::string& bundleId);
bool openTheAppWithBundleId(const std::string& bundleId, const QZModelAppCommonInfo& appinfo);

}  // namespace qzapps
