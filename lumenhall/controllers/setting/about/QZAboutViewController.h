#pragma once

// The about page: the application icon, the company line and six lines of
// version information (application, framework, the two gateway components,
// build time, device identifier), then a blue button that opens the licence
// agreement. It only shows: built once when its view loads, it changes and
// sends nothing. Registered as "QZAboutViewController". Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "controllers/base/QZViewController.h"
#include "platform/ui/Forward.h"

class QZAboutViewController : public QZViewController {
public:
    QZAboutViewController() = default;
    static void registerClass();

    // The build time "yyyyMMddHHmmss" of the compiler's build date and time
    // texts ("Mar  6 2020", "09:59:00": an English month abbreviation, the
    // day, the year, then hours, minutes and seconds; repeated blanks count
    // as one); nullopt when they do not read as a date.
    static std::optional<std::string> buildTimeFrom(std::string_view date, std::string_view time);

    void viewDidLoad() override;
    virtual void makeContentView();
    void refreshData();
    // The application's build time as buildTimeFrom gives it; the empty text (and a log line) when it does not read.
    std::string ipaBuildTime() const;
    void handleUserLicenseAction(ui::Control& sender);

    const std::shared_ptr<ui::View>& contentView() const { return contentView_; }
    const std::shared_ptr<ui::ImageView>& appIconImgView() const { return appIconImgView_; }
    const std::shared_ptr<ui::Label>& companyInfoLabel() const { return companyInfoLabel_; }
    const std::shared_ptr<ui::Label>& rynInfoLabel() const { return rynInfoLabel_; }
    const std::shared_ptr<ui::Label>& sandboxInfoLabel() const { return sandboxInfoLabel_; }
    const std::shared_ptr<ui::Label>& vrnLabel() const { return vrnLabel_; }
    const std::shared_ptr<ui::Label>& vrnSDKLabel() const { return vrnSDKLabel_; }
    const std::shared_ptr<ui::Label>& buildTimeLabel() const { return buildTimeLabel_; }
    const std::shared_ptr<ui::Label>& uuidLabel() const { return uuidLabel_; }
    const std::shared_ptr<ui::Button>& userLicenseButton() const { return userLicenseButton_; }

protected:
    // The title key of the back item shown on screens pushed from this page ("" for an untitled item) and the key
    // of the company line.
    QZAboutViewController(std::string backTitleKey, std::string companyKey)
        : backTitleKey_(std::move(backTitleKey)), companyKey_(std::move(companyKey)) {}

    // A centred line in black 16-point system font.
    static std::shared_ptr<ui::Label> makeLabel(const std::string& id);
    // The icon view with its clear one-point border and rounded, clipped corners.
    static std::shared_ptr<ui::ImageView> makeIconView(std::shared_ptr<ui::Image> image, double cornerRadius);
    // The blue licence button that sends handleUserLicenseAction.
    std::shared_ptr<ui::Button> makeLicenseButton();

    std::shared_ptr<ui::View> contentView_;
    std::shared_ptr<ui::ImageView> appIconImgView_;
    std::shared_ptr<ui::Label> companyInfoLabel_, rynInfoLabel_, sandboxInfoLabel_, vrnLabel_, vrnSDKLabel_,
        buildTimeLabel_, uuidLabel_;
    std::shared_ptr<ui::Button> userLicenseButton_;

private:
    std::string backTitleKey_;
    std::string companyKey_ = "QZAboutViewController_companyName";
};
