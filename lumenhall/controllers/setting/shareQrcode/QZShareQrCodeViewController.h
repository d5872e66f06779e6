#pragma once

// The share page of the download QR code: the code of the portal server's
// download page (its address followed by "/#/download"), 160 by 160 pixels,
// made on the device when the view loads and written whole to "qrcode.png"
// in the caches folder. Save puts the code into the photo album ("保存成功" or
// "保存失败" in the small text overlay); share offers the file through the
// platform's options menu. Share offers only a file this load wrote: when
// the code could not be made or written, the old file is removed and share
// answers "保存失败". Registered as "QZShareQrCodeViewController". Main thread only.

#include <memory>
#include <string>

#include "controllers/base/QZViewController.h"

namespace foundation {
class Error;
}
namespace ui {
class Button;
class Control;
class DocumentInteractionController;
class Image;
class ImageView;
class Label;
}  // namespace ui

class QZShareQrCodeViewController : public QZViewController {
public:
    static constexpr int kCodeSide = 160;
    static constexpr const char* kFileName = "qrcode.png";

    static void registerClass();
    // The address the code carries: the portal server address followed by "/#/download".
    static std::string downloadAddress();

    void viewDidLoad() override;
    void saveAction(ui::Control& sender);
    void shareAction(ui::Control& sender);
    // The album write's answer: "保存失败" with an error, "保存成功" without.
    void imageDidFinishSavingWithError(const std::shared_ptr<foundation::Error>& error);

    const std::string& cachePath() const { return cachePath_; }
    void setCachePath(std::string path) { cachePath_ = std::move(path); }
    const std::shared_ptr<ui::DocumentInteractionController>& docmentController() const { return docmentController_; }
    void setDocmentController(std::shared_ptr<ui::DocumentInteractionController> c) { docmentController_ = std::move(c); }
    // The code made at load; nullptr when the address does not fit a code.
    const std::shared_ptr<ui::Image>& qrcodeImage() const { return qrcodeImage_; }
    // Whether this load wrote the file at cachePath().
    bool wroteFile() const { return wroteFile_; }
    const std::shared_ptr<ui::ImageView>& qrcodeImgView() const { return qrcodeImgView_; }

private:
    void makeViews();
    void makeCode();

    std::shared_ptr<ui::Label> tipsLabel_;
    std::shared_ptr<ui::ImageView> qrcodeImgView_;
    std::shared_ptr<ui::Button> saveButton_, shareButton_;
    std::shared_ptr<ui::Image> qrcodeImage_;
    std::string cachePath_;
    std::shared_ptr<ui::DocumentInteractionController> docmentController_;
    bool wroteFile_ = false;
};
