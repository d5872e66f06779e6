#pragma once

// The first step of password recovery: the company code (the stored one to
// start with), a fixed region row and the mobile number behind "+86". Leaving
// the company field with a changed code (or when none is stored) looks the
// code up in the directory service, which sets the company server's address.
// Next asks the company server for an SMS code, at most once per 60 seconds
// per user, and opens the SMS code screen in its reset mode (verify type 0).
//
// Each reply is handled as the request it answers: a lookup and a code
// request in flight together each remove their own overlay. The lookup's
// built-in keys never reach the log.
//
// Created with no inputs (alloc, init) and pushed. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include <span>

#include "controllers/base/QZFormTableSource.h"
#include "controllers/login/forgetPassword/QZRecoveryReply.h"
#include "controllers/login/forgetPassword/forgetPwd/QZForgetPwdTableViewCell.h"
#include "platform/ui/ViewController.h"
#include "utility/network/QZRequest.h"

class QZGetVerifyCodeViewController;

namespace ui {
class Button;
class Control;
class ProgressOverlay;
}  // namespace ui

class QZForgetPwdViewController : public ui::ViewController,
                                  public QZFormTableSource,
                                  public QZForgetPwdCellDelegate,
                                  public QZRequestDelegate {
public:
    QZForgetPwdViewController();
    ~QZForgetPwdViewController() override;

    const std::optional<std::string>& companyCode() const { return companyCode_; }
    void setCompanyCode(std::optional<std::string> v) { companyCode_ = std::move(v); }
    const std::optional<std::string>& phoneNumber() const { return phoneNumber_; }
    void setPhoneNumber(std::optional<std::string> v) { phoneNumber_ = std::move(v); }
    // The Next button, created on first access.
    std::shared_ptr<ui::Button> nextBtn();
    std::shared_ptr<ui::TableView> tableView() const { return tableView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- QZForgetPwdCellDelegate
    void transmitTelephoneNumAndUserName(const std::string& text, long tag) override;

    // ---- actions and requests
    void nextBtnClicked(ui::Control& sender);
    void requestCheckTheServer();
    void requestSucceedMethondURLCloud(QZRequest& request);
    void requestFailURLCloud(QZRequest& request);
    void requestCheckServerResponseDataProcess(QZRequest& request);
    void requestSMGCode();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

    // Requests sent whose answer has not come yet.
    std::size_t requestsAwaited() const { return overlays_.size(); }

    // ---- the table: three rows, a footer with the Next button
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                             const ui::IndexPath& indexPath) override;
    std::shared_ptr<ui::View> viewForFooterInSection(ui::TableView& table, long section) override;

protected:
    // The SMS code screen of this screen set, before its number, count and
    // mode are set.
    virtual std::shared_ptr<QZGetVerifyCodeViewController> makeCodeScreen();
    // The messages of a refused code request.
    virtual std::span<const qzrecovery::CodeMessage> codeRequestMessages() const;

private:
    void updateNextButton();
    // Shows a progress overlay for the request, removed by hideOverlayOf.
    void showOverlayFor(const QZRequest& request);
    void hideOverlayOf(const QZRequest& request);
    void hideAllOverlays();
    void openCodeScreen(std::int32_t countNum);

    std::optional<std::string> companyCode_;
    std::optional<std::string> phoneNumber_;
    std::shared_ptr<ui::Button> nextBtn_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::View> footer_;
    // The progress overlay of each request in flight.
    std::unordered_map<const QZRequest*, std::shared_ptr<ui::ProgressOverlay>> overlays_;
};
