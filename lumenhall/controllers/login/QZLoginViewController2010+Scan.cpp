// The login screen's QR scan: the scan screen it opens and what a login QR
// code changes (QZLoginQRContent.h says what the code holds).
#include "controllers/login/QZLoginQRContent.h"
#include "controllers/login/QZLoginViewController2010.h"
#include "library/Scanlet/ScanletViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "view/hud/ProgressHUD.h"

namespace {

// Removes every ASCII space, but no other whitespace, from a copy of the text, so the scanned
// company code is stored and compared in its space-free form.
std::string withoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

}  // namespace

void QZLoginViewController2010::scanQRcodeView(ui::Control&) {
    QZLOG("scanQRCodeMethond");
    // The completion clears this flag on success and failure alike, and viewWillAppear resets it
    // too.
    isTurnToScanQR_ = true;
    // The controller is held weakly, so a scan that finishes after this screen is gone calls
    // nothing.
    std::weak_ptr<QZLoginViewController2010> weak = sharedAs<QZLoginViewController2010>();
    QZLoginQRContent::pushScanner(*this, [weak](const std::optional<std::string>& result) {
        if (auto self = weak.lock()) self->scanQRcodeCompletion(result);
    });
}

void QZLoginViewController2010::scanQRcodeCompletion(const std::optional<std::string>& result) {
    // An absent or unreadable scan result gives no content and takes the error branch.
    if (auto content = QZLoginQRContent::fromScannedText(result)) {
        const std::string company = withoutSpaces(content->companyCode);
        // The field shows the code exactly as scanned, spaces included, while the stored and
        // compared values use the space-free form.
        if (companyCodeTextField_) companyCodeTextField_->setText(content->companyCode);
        isRightCompanyCode_ = true;
        companyCode_ = company;
        rightCompanyCode_ = company;
        QZLoginQRContent::storeServerAndCompany(content->serverAPI, company);
    } else {
        ProgressHUD::displayHudError(QZLocalizedString("QZLoginViewController_alert_QRcode"));
    }
    isTurnToScanQR_ = false;
    // A field counts only if it exists and has text, and the button is enabled only when all three
    // fields count.
    const auto filled = [](const std::shared_ptr<ui::TextField>& field) { return field && !field->text().empty(); };
    if (loginButton_)
        setLoginButtonEnabled(filled(companyCodeTextField_) && filled(userNameTextField_) && filled(passwdTextField_));
    // Pops the top screen, which is the scanner pushed by scanQRcodeView.
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
