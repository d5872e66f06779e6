/*
 * Builds the share page when the view loads. makeViews lays out a caption, the code's image view
 * and the save and share buttons. makeCode then encodes the download address, scales it to
 * kCodeSide square, keeps the image and writes its PNG to a fixed caches file. Last, viewDidLoad
 * gives that image to the image view. The buttons lead to saveAction and shareAction, which both
 * log the sender first. saveAction hands qrcodeImage_ to the photo album, and shareAction depends
 * on the wroteFile_ flag and the document controller that makeCode leaves behind.
 */
#include "controllers/setting/shareQrcode/QZShareQrCodeViewController.h"

#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationItem.h"
#include "utility/language/QZLanguageUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/projectInfo/QZProjectInfo.h"
#include "view/QZFont.h"
#include "view/hud/ProgressOverlay+QZ.h"

namespace {

// One blue for the share button's fill and its border, so the border does not show as a separate
// colour.
const ui::Color kShareBlue = ui::Color::rgb(61, 96, 254);

// Gives both buttons the same look. The corner radius of 20 is half the 40-point height the
// constraints set, so the button ends come out fully round.
std::shared_ptr<ui::Button> makeButton(const std::string& id, const std::string& key, const ui::Color& titleColor,
                                       const ui::Color& borderColor) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setAccessibilityIdentifier(id);
    button->setTitle(QZLocalizedString(key), ui::ControlStateNormal);
    button->setTitleColor(titleColor, ui::ControlStateNormal);
    button->titleLabel()->setFont(ui::Font::systemFont(QZFont::fontSizeCommon()));
    button->layer()->setCornerRadius(20);
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(borderColor);
    return button;
}

// Logs the first entry the sender's description adds, or an empty string when describe adds
// nothing.
void logSender(const ui::Control& sender) {
    std::vector<std::string> description;
    sender.describe(description);
    QZLOG(description.empty() ? std::string() : description.front());
}

}  // namespace

void QZShareQrCodeViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZShareQrCodeViewController>("QZShareQrCodeViewController",
                                                                          "QZViewController");
}

std::string QZShareQrCodeViewController::downloadAddress() {
    return QZProjectInfo::sharedInstance().serverAppURL() + "/#/download";
}

void QZShareQrCodeViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    navigationItem()->setTitleLookup(QZLocalizedLookup("QZShareQrCodeViewController_shareDownload_qrcode"));
    makeViews();
    makeCode();
    qrcodeImgView_->setImage(qrcodeImage_);
}

void QZShareQrCodeViewController::makeViews() {
    auto root = view();
    tipsLabel_ = std::make_shared<ui::Label>();
    tipsLabel_->setAccessibilityIdentifier("tipsLabel");
    tipsLabel_->setText(QZLocalizedString("QZShareQrCodeViewController_scanCode_downloadInstall"));
    tipsLabel_->setTextColor(ui::Color::black());
    tipsLabel_->setTextAlignment(ui::TextAlignment::Center);
    tipsLabel_->setFont(ui::Font::systemFont(QZFont::fontFour()));
    root->addSubview(tipsLabel_);

    qrcodeImgView_ = std::make_shared<ui::ImageView>();
    qrcodeImgView_->setAccessibilityIdentifier("qrcodeImgView");
    qrcodeImgView_->setBackgroundColor(ui::Color::rgb(255, 255, 0));
    root->addSubview(qrcodeImgView_);

    saveButton_ = makeButton("saveButton", "QZShareQrCodeViewController_saveTo_local", ui::Color::black(),
                             ui::Color::black());
    // One shared pointer to this controller is the target of both buttons.
    auto self = sharedAs<QZShareQrCodeViewController>();
    saveButton_->addTarget(self, &QZShareQrCodeViewController::saveAction, ui::ControlEventTouchUpInside);
    root->addSubview(saveButton_);

    shareButton_ = makeButton("shareButton", "QZShareQrCodeViewController_shareTo_friend", ui::Color::white(),
                              kShareBlue);
    shareButton_->setBackgroundColor(kShareBlue);
    shareButton_->addTarget(self, &QZShareQrCodeViewController::shareAction, ui::ControlEventTouchUpInside);
    root->addSubview(shareButton_);

    auto code = qrcodeImgView_;
    auto save = saveButton_;
    // The label gets only a centre and a height here. Its vertical place comes from the code view,
    // whose top is pinned 10 points under it.
    tipsLabel_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.centerX().equalTo(root);
        make.height().equalTo(20);
    });
    code->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(tipsLabel_->bottomAnchor()).offset(10);
        make.centerX().equalTo(root);
        // The code sits 60 points above the view's centre and the label rides just above it, so
        // the whole group moves with the view's height.
        make.centerY().equalTo(root).offset(-60);
        make.width().height().equalTo(kCodeSide);
    });
    save->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(code->bottomAnchor()).offset(30);
        make.centerX().equalTo(root);
        make.width().equalTo(200);
        make.height().equalTo(40);
    });
    // The share button takes the save button's size through its anchors, so changing the 200 by 40
    // above resizes both buttons.
    shareButton_->makeConstraints([&](ui::ConstraintMaker& make) {
        make.top().equalTo(save->bottomAnchor()).offset(15);
        make.centerX().equalTo(root);
        make.width().equalTo(save->widthAnchor());
        make.height().equalTo(save->heightAnchor());
    });
}

void QZShareQrCodeViewController::makeCode() {
    const std::string address = downloadAddress();
    std::optional<foundation::Data> png;
    // When the address fits, the frame is scaled to 160 by 160 and encoded as PNG. The image is
    // kept only when a PNG was made, so a non-null qrcodeImage_ means png holds data, and the
    // write below depends on that.
    if (auto code = sys::QrImage::frame(address, 1)) {
        png = sys::QrImage::png(sys::QrImage::scaled(*code, kCodeSide, kCodeSide));
        if (png) qrcodeImage_ = ui::Image::fromData(*png);
    } else {
        QZLOGF("share: the download address (%zu bytes) does not fit a QR code", address.size());
    }
    // The file name never changes, so each load overwrites or removes the same file in the caches
    // folder.
    cachePath_ = (foundation::sandbox::caches() / kFileName).string();
    // When there is no image, the && stops before png is dereferenced and wroteFile_ stays false.
    wroteFile_ = qrcodeImage_ && foundation::files::writeFileAtomic(
                                     cachePath_, std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    if (!wroteFile_) {
        // Never offer an earlier address's code.
        (void)foundation::files::removeFile(cachePath_);
        QZLOG("share: no QR code file written");
    }
    // The controller is made even when no file was written; shareAction checks wroteFile_ before
    // presenting it.
    docmentController_ = ui::DocumentInteractionController::interactionControllerWithURL(
        std::string(ui::DocumentInteractionController::kFileScheme) + cachePath_);
}

void QZShareQrCodeViewController::saveAction(ui::Control& sender) {
    logSender(sender);
    auto self = sharedAs<QZShareQrCodeViewController>();
    // The completion holds a shared pointer to the controller, which keeps it alive for as long as
    // the album holds the completion, even after the page closes.
    sys::PhotoAlbum::shared().saveImage(qrcodeImage_, [self](std::shared_ptr<foundation::Error> error) {
        self->imageDidFinishSavingWithError(error);
    });
}

void QZShareQrCodeViewController::imageDidFinishSavingWithError(const std::shared_ptr<foundation::Error>& error) {
    qzoverlay::displayHudError(error ? "保存失败" : "保存成功");
}

void QZShareQrCodeViewController::shareAction(ui::Control& sender) {
    logSender(sender);
    // Both the file flag and the controller are checked, because a failed write still leaves a
    // controller that points at the removed path.
    if (!wroteFile_ || !docmentController_) {
        qzoverlay::displayHudError("保存失败");
        return;
    }
    (void)docmentController_->presentOptionsMenuFromRect(view()->bounds(), view(), true);
}
