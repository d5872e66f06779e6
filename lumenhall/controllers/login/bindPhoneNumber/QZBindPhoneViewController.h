#pragma once

// The bind phone screen: a mainland mobile number behind a fixed "+86". The
// next button asks the server to send an SMS code to the number
// ("requestGetVerifyCode") and opens the SMS code screen, which checks the
// code and finishes the binding. A code is requested at most once a minute
// per user: within 60 seconds of the current user's last code request (stored
// by this screen, the forgot-password screen or the code screen's resend,
// whatever the number) the code screen opens with the seconds left and
// nothing is sent.
//
// onlyBack NO (the first-sign-in sequence) trims the stack to its first
// screen and this one when loading, and hides the navigation bar when the
// screen disappears; YES (from the profile) leaves stack and bar alone.
// Creation: default constructor, setIsRegisted, setOnlyBack, setVerifyType,
// then push. Another screen set derives its screen with a QZBindPhoneVariant
// of its own (placement, bar, refusal texts) and its own SMS code screen.
// Main thread only.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "platform/ui/Forward.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"

class QZGetVerifyCodeViewController;

// What sets a screen of this family apart from the plain bind phone screen.
struct QZBindPhoneVariant {
    // The key of the back button's title of the screens pushed later; none: no title.
    const char* backTitleKey;
    // The panel sits below the status and navigation bars even when the bar is opaque.
    bool panelBelowBars;
    // Without onlyBack the navigation bar hides whenever the screen disappears.
    bool hidesBarOnDisappear;
    // The number field shows its clear button while editing.
    bool clearButton;
    // The messages of a refused code request.
    std::span<const qzrecovery::CodeMessage> codeRequestMessages;
};

class QZBindPhoneViewController : public ui::ViewController, public ui::TextFieldDelegate, public QZRequestDelegate {
public:
    static const QZBindPhoneVariant kPlain;

    QZBindPhoneViewController();

    // Registers the screen under "QZBindPhoneViewController" with the
    // properties onlyBack, isRegisted and verifyType.
    static void registerClass();

    bool onlyBack() const { return onlyBack_; }
    void setOnlyBack(bool v) { onlyBack_ = v; }
    bool isRegisted() const { return isRegisted_; }
    void setIsRegisted(bool v) { isRegisted_ = v; }
    std::uint64_t verifyType() const { return verifyType_; }
    void setVerifyType(std::uint64_t v) { verifyType_ = v; }
    const std::string& phoneNumberText() const { return phoneNumberText_; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewSetUp();

    void handleNextAction(ui::Control& sender);
    void requestSMGCode();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // ---- ui::TextFieldDelegate
    bool textFieldShouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

    // ---- views
    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::TextField>& phoneNumberField() const { return phoneNumberField_; }
    const std::shared_ptr<ui::Button>& nextBtn() const { return nextBtn_; }
    // Code requests sent whose answer has not come yet.
    std::size_t requestsAwaited() const { return awaited_; }

protected:
    explicit QZBindPhoneViewController(const QZBindPhoneVariant& variant);
    // The SMS code screen of this screen set, before its number, count and mode are set.
    virtual std::shared_ptr<QZGetVerifyCodeViewController> makeCodeScreen();

private:
    void setNextEnabled(bool enabled);
    void pushCodeScreen(std::int32_t countNum);
    void hideOverlay();

    const QZBindPhoneVariant& variant_;
    bool onlyBack_ = false;
    bool isRegisted_ = false;
    std::uint64_t verifyType_ = 0;
    std::string phoneNumberText_;
    std::size_t awaited_ = 0;

    std::shared_ptr<ui::View> contentView_, lineView_;
    std::shared_ptr<ui::Label> countryLabel_;
    std::shared_ptr<ui::Button> contryBtn_, extralBtn_, nextBtn_;
    std::shared_ptr<ui::TextField> phoneNumberField_;
};
