#pragma once

// The signed-in user's profile as the settings store keeps it, one read-only
// row each: photo, real name, user name, mobile number, e-mail, department,
// job title and employee number. Values are read whenever a row is drawn; the
// mobile row's text field takes no touches, and a tap on the row opens the
// phone binding (from personal information: the stack kept, verify type 2).
// Other rows, the photo's included, do nothing.
//
// The screen also holds the photo change (changeProfilePhoto: the album
// picker with a circular crop, then the upload), which no control starts.
//
// Registered as "QZPersonInfoViewController" with the property "delegate"
// (held weakly, never messaged). Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "controllers/base/QZViewController.h"
#include "platform/system/ImagePickerController.h"
#include "platform/ui/TableView.h"

class QZRequest;
namespace ui {
class Image;
}

class QZPersonInfoViewController : public QZViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public sys::ImagePickerControllerDelegate {
public:
    static void registerClass();

    std::shared_ptr<ui::Object> delegate() const { return delegate_.lock(); }
    void setDelegate(std::shared_ptr<ui::Object> delegate) { delegate_ = delegate; }
    std::shared_ptr<ui::TableView> mainTableView();
    const std::vector<std::string>& infoArray() const { return infoArray_; }
    const std::shared_ptr<ui::Image>& profilePhoto() const { return profilePhoto_; }

    void viewDidLoad() override;

    long numberOfRowsInSection(ui::TableView& table, long section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(ui::TableView& table, long section) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, long section) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

    // ---- the photo change
    void changeProfilePhoto();
    void imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                            const sys::ImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(sys::ImagePickerController& picker) override;
    // Sends the photo (JPEG at quality 0.5) as the part "file" of
    // "requestUploadProfilePhoto"; nothing for no photo.
    void uploadProfilePhoto(const std::shared_ptr<ui::Image>& photo);
    // Code 10 keeps the photo (and the reply's "portraitId"); anything else
    // goes back to the stored photo.
    void requestSucceedMethond(QZRequest& request);
    void requestFail(QZRequest& request);

private:
    void qz_addConstraints();

    std::weak_ptr<ui::Object> delegate_;
    std::shared_ptr<ui::TableView> mainTableView_;
    std::vector<std::string> infoArray_;
    std::shared_ptr<ui::Image> profilePhoto_;
};
