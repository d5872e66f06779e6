#pragma once

// "相机胶卷": pushed by the my-settings list after an avatar pick, with the
// picture as taken. It shows the picture scaled to fit below the bar, sends
// "dynamicResourcesRequest" (company code, session token, timestamp 0) once
// when its view loads, covers its view with the busy overlay until the
// answer, and writes the answer (redacted) or the error to the log. Nothing
// of the picture is stored or sent.
//
// Registered as "QZGetHeadImageViewController"; the alternative twin differs
// only in the name its log records carry. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/foundation/Value.h"
#include "platform/system/ImagePickerController.h"

class QZRequest;
namespace ui {
class Image;
class ImageView;
class TableView;
}  // namespace ui

namespace qzmysetting {
// Presents the system picker on the photo library over the screen, with the
// delegate; nothing when the library is not available.
void presentPhotoLibraryPicker(ui::ViewController& screen,
                               const std::shared_ptr<sys::ImagePickerControllerDelegate>& delegate);
}  // namespace qzmysetting

class QZGetHeadImageViewController : public QZViewController, public sys::ImagePickerControllerDelegate {
public:
    static void registerClass();

    const std::shared_ptr<ui::Image>& imagePhoto() const { return imagePhoto_; }
    void setImagePhoto(std::shared_ptr<ui::Image> image);
    // Never made: nothing lists the album here.
    const std::shared_ptr<ui::TableView>& tableViewGH() const { return tableViewGH_; }
    std::vector<std::shared_ptr<ui::Image>>& tableDataPhotos() { return tableDataPhotos_; }
    const std::shared_ptr<ui::ImageView>& photoView() const { return photoView_; }

    // The request's body: "companyCode" and "token" from the store ("" when
    // none), "timestamp" the number 0.
    static foundation::Value::Dictionary requestBody();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void testDynamicRequest();
    void dynamicResourceRequestSuccess(QZRequest& request);
    void dynamicResourceRequestRequestFailed(QZRequest& request);

    // Nothing on the screen calls it.
    void getImageFromIpc();
    void imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                            const sys::ImagePickerInfo& info) override;
    void getPhotoAssetCollections() {}

protected:
    // The class name the log records carry.
    virtual const char* logName() const { return "QZGetHeadImageViewController"; }

private:
    void logAnswer(int line, const char* selector, const std::string& message) const;

    std::shared_ptr<ui::Image> imagePhoto_;
    std::shared_ptr<ui::TableView> tableViewGH_;
    std::vector<std::shared_ptr<ui::Image>> tableDataPhotos_;
    std::shared_ptr<ui::ImageView> photoView_;
    std::shared_ptr<QZRequest> request_;
};
