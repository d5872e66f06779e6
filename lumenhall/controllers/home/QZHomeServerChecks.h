#pragma once

// The home screens' three checks with the server, shared by the live home
// and the alternative one: the session token ("checkTheTokenValid"), the
// re-login with the stored credentials that a refused token leads to
// ("login"), and the portal's update check ("checkUpadateRequest"); the
// replies, what they write to the settings store, the conversion-failure
// dialog, and the one-time store of an application record in "homeAppList".
//
// Every request carries its style (0 token check, 1 re-login, 5 update
// check, or a style of the screen's own): its reply and failure go to the
// handler of that style, whatever was started since. `requestStyle` only
// says which style was started last.
//
// Chain: a token refused (code other than 10) starts the re-login with a
// progress overlay over the screen; a re-login refused posts
// "ReLoginFailed"; a re-login reply that cannot be read sets the
// application status to login and shows the dialog. A newer client found by
// the update check goes to the screen's `offerUpdate` with the update
// description of QZClientUpdateNotice; anything else but an unreadable reply
// asks for the skin. A body that cannot be built (nothing stored for one of
// its values) sends nothing and logs "checkTokenException: <reason>"; the
// re-login then hides its overlay again. The token check sends whatever
// session token is stored, the empty one included. Bodies reach the log only
// redacted.
//
// Owned by its screen; main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace ui {
class ViewController;
}
class QZRequest;
class QZCheckTokenModel;
class QZLogInModel;
class QZModelCheckUpdate;

class QZHomeServerChecks {
public:
    static constexpr std::uint64_t kStyleCheckToken = 0;
    static constexpr std::uint64_t kStyleReLogin = 1;
    static constexpr std::uint64_t kStyleCheckUpdate = 5;
    static constexpr const char* kHomeAppListTable = "homeAppList";

    struct Hooks {
        // A newer client: the screen's update notice for the description.
        std::function<void(const foundation::Value::Dictionary& notice)> offerUpdate;
        // The reply and the failure of a style of the screen's own.
        std::function<void(QZRequest& request, std::uint64_t style)> otherReply;
        std::function<void(QZRequest& request, std::uint64_t style)> otherFailure;
    };

    // `screen` is the requests' delegate and carries the re-login's overlay;
    // it owns this object, so a callback that finds it alive finds this too.
    QZHomeServerChecks(std::weak_ptr<ui::ViewController> screen, Hooks hooks);

    // Starts `request` with `style`, the screen as delegate.
    void startStyled(const std::shared_ptr<QZRequest>& request, std::uint64_t style);

    void requestOfcheckTheTokenValid();
    void requestOfReLogin();
    void requestOfCheckUpdate();

    // The handlers of a reply and a failure of the request sent with `style`.
    void requestSucceedMethond(QZRequest& request, std::uint64_t style);
    void requestFail(QZRequest& request, std::uint64_t style);
    void processDataResponseOfCheckToken(QZRequest& request);
    void writeTokenCheckResponseUserInfo(const QZCheckTokenModel& model);
    void processDataResponseOfReLogIn(QZRequest& request);
    static void writeReLogInResponseUserInfo(const QZLogInModel& model);
    void processDataResponseOfCheckUpdateHomeVC(QZRequest& request);
    void processDataResponseFromCheckUpdateHomeVC(const QZModelCheckUpdate& model);
    // The dialog: the data could not be read, log in again.
    static void responseDataTransformToModelError();

    // Writes the first record of each element (a list of application
    // dictionaries) to "homeAppList"; only the first record the process ever
    // passes is written (updated by "name", or the table created), whichever
    // screen passes it.
    static void stroeAppChangedStatus(const foundation::Value::Array& changes);

    // The text when there is one and it is not empty.
    static std::optional<std::string> present(const std::optional<std::string>& text);
    // The request's error for a log line ("no error" without one).
    static std::string errorText(QZRequest& request);

    std::uint64_t requestStyle() const { return requestStyle_.load(); }
    bool isRightToken() const { return isRightToken_; }

private:
    void hideOverlays();

    std::weak_ptr<ui::ViewController> screen_;
    Hooks hooks_;
    std::atomic<std::uint64_t> requestStyle_{0};
    bool isRightToken_ = false;
};
