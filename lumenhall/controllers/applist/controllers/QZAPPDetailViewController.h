#pragma once

// The oldest application detail. Its creator gives "dataDictionary" with
// "app_name" (the title), "appId", "app_pkg_name" and "app_version_name";
// the screen asks the server for the application in the old form (the body
// with the session token and the company code; the reply's result inside
// "status", 1 for success) and shows a fixed page: a header with the icon,
// the name, "<version>:<v>  ,  <size>M" and a state button that always reads
// installed; under it the description cut to about three lines
// (".....更多"). A tap on the header slides the description down to uncover
// an operation bar ("卸载"), a second tap covers it again. The state button
// and the bar only write a log line: this screen installs, opens and deletes
// nothing. Without a successful reply the screen stays empty.
// Main thread only.

#include <memory>
#include <string>

#include "platform/foundation/Value.h"
#include "platform/ui/ViewController.h"

namespace ui {
class Control;
class ImageView;
class Label;
class TextView;
class View;
}  // namespace ui
class QZRequest;

class QZAPPDetailViewController : public ui::ViewController {
public:
    static constexpr long kHeaderTag = 1001, kStateButtonTag = 1002, kOperationBarTag = 1003;
    // How far the description slides.
    static constexpr double kBarHeight = 85;

    // Registers the class under "QZAPPDetailViewController" with its property
    // "dataDictionary" (a dictionary).
    static void registerClass();

    const foundation::Value& dataDictionary() const { return dataDictionary_; }
    void setDataDictionary(foundation::Value dictionary) { dataDictionary_ = std::move(dictionary); }
    // The reply's "status" after a successful reply.
    const foundation::Value& appDetailDictioary() const { return appDetailDictioary_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Sends the detail request; nothing is sent (and the overlay goes) when a
    // value of the body is missing.
    void requestOfgetAppDetailMessage();
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);
    // Builds the page from appDetailDictioary.
    void createTheViewOfAppDetailcontroller();
    // The three buttons, told apart by their tags.
    void clickButton(ui::Control& button);
    // Slides the description down (bar folded in) or back up, and turns the arrow.
    void showOrhideTheoperationButton();

    // The size text of the header: bytes ÷ 1024000, "%.0f" from 100 on,
    // "%.1f" below; 0 when missing; "" when it is no number.
    static std::string sizeText(const foundation::Value& appSize);

    bool showOperationView() const { return showOperationView_; }
    std::shared_ptr<ui::Label> stateLabel() const { return stateLabel_; }
    std::shared_ptr<ui::ImageView> noteImageView() const { return noteImageView_; }
    std::shared_ptr<ui::View> detailView() const { return detailView_; }
    std::shared_ptr<ui::TextView> descriptionView() const { return descriptionView_; }

private:
    foundation::Value dataDictionary_ = foundation::Value(foundation::Value::Dictionary{});
    foundation::Value appDetailDictioary_;
    std::shared_ptr<ui::Label> stateLabel_;
    std::shared_ptr<ui::ImageView> noteImageView_;
    std::shared_ptr<ui::View> detailView_;
    std::shared_ptr<ui::TextView> descriptionView_;
    bool showOperationView_ = false;
};
