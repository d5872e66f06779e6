#pragma once

// The portal's own update notice, shared by every screen that checks the
// client version: the update description built from the client-upgrade
// reply, the update dialog (optional or forced), its update action by the
// network state, the mobile-network question, opening the install link and
// ending the process so that the system can replace the portal.
//
// The update description is a dictionary: "bigger" ("YES" when the server's
// client is newer), "content" (the dialog's title), "updateMessage" (the
// release notes, only when newer), "forceUpgrade" ("YES" or "NO") and
// "clientPath" (the install link, only when newer).
//
// Main thread only. Dialog actions hold the presenting screen weakly and the
// description by value.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class View;
class ViewController;
}  // namespace ui

class QZModelCheckUpdateAppInfo;

// What differs between the screens that show the notice.
struct QZClientUpdateNoticeHooks {
    // Runs after "next time" closed the dialog; empty: the dialog only closes.
    std::function<void()> nextTime;
    // Runs when the update was accepted but no install link could be handed
    // to the system (none, or one without "plist"); the portal keeps running.
    std::function<void()> linkNotOpened;
};

class QZClientUpdateNotice {
public:
    // The description of the reply's `app`. The title of a client that is
    // not newer is `notNewerTitle`, or the newer one's ("<find new version>
    // <version>") when that is empty. forceUpgrade 1 forces; 2 on a newer
    // client adds ", <update question>" to the title. Nothing when
    // forceUpgrade has no 64-bit integer value: the reply cannot be read.
    static std::optional<foundation::Value::Dictionary> descriptionFrom(const QZModelCheckUpdateAppInfo& info,
                                                                        const std::string& notNewerTitle);

    // Presents the dialog of the description on `host`: "got it" alone when
    // "bigger" is "NO"; otherwise the release notes with "next time" (unless
    // forced) and "update". A missing or empty title or message shows as two
    // spaces.
    static void popAlertViewController(const std::shared_ptr<ui::ViewController>& host,
                                       const foundation::Value::Dictionary& notice, QZClientUpdateNoticeHooks hooks = {});
    // The update action: no network, an error notice; mobile data, the
    // question first; Wi-Fi, the link opened at once; unknown, nothing.
    static void updateAction(const std::shared_ptr<ui::ViewController>& host, const foundation::Value::Dictionary& notice,
                             const QZClientUpdateNoticeHooks& hooks);
    // The question before a download over the mobile network; cancel does nothing.
    static void popAlertViewControllerViaWAN(const std::shared_ptr<ui::ViewController>& host,
                                             const foundation::Value::Dictionary& notice,
                                             QZClientUpdateNoticeHooks hooks = {});
    // Centres the dialog's title and left-aligns its message; always nothing.
    static std::shared_ptr<ui::View> getParentViewOfTitleAndMessageFromView(const std::shared_ptr<ui::View>& view);
    // Hands the install link (blanks removed, the part from "plist" on escaped)
    // to the system; false when it holds no "plist" or was not opened.
    static bool openAppaleShop(const std::string& link);
    // Opens the description's link; once it went to the system the process
    // ends from system version 11 on. Otherwise `hooks.linkNotOpened` runs.
    static void installFrom(const foundation::Value::Dictionary& notice, const QZClientUpdateNoticeHooks& hooks);

    // The compatibility notice for sandboxed applications whose engine is
    // older than system 13 wants, from system 13 on (below, nothing is read
    // or written): reads "updateNotFirstLaunchnedTh", asks whether such an
    // application exists, then sets the flag, whatever the outcome. Shown on
    // `host` when `show`, such an application exists and the flag read was
    // `shownWhenFlag` (NO: the first check only; YES: every check after the
    // first). Its one button runs `sure` with the host while it lives.
    static void presentUpdateAppsInformation(const std::shared_ptr<ui::ViewController>& host, bool show,
                                             bool shownWhenFlag, std::function<void(ui::ViewController&)> sure);
};
