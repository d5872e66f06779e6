/*
 * Shows a picked picture and sends one request when the view loads. The picture can be set before
 * or after the view loads: viewDidLoad creates the image view from whatever imagePhoto_ holds, and
 * setImagePhoto updates that view once it exists. testDynamicRequest builds the named request from
 * requestBody, makes this controller its delegate, starts it and shows the busy overlay; each
 * answer handler logs the answer and hides the overlay. The picker helper presents the system
 * photo-library picker with this controller as delegate, and the delegate callback only dismisses
 * it.
 */
#include "controllers/setting/mySettingVC/getHeadImageFromAlbum/QZGetHeadImageViewController.h"

#include "platform/ui/ClassRegistry.h"
#include "platform/ui/ImageView.h"
#include "utility/LoginMethond/QZLoginMethond.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/log/LogHelper.h"
#include "utility/network/QZRequest.h"
#include "view/hud/ProgressOverlay+QZ.h"

using foundation::Value;

void qzmysetting::presentPhotoLibraryPicker(ui::ViewController& screen,
                                            const std::shared_ptr<sys::ImagePickerControllerDelegate>& delegate) {
    using Source = sys::ImagePickerController::SourceType;
    // Returns without presenting anything when the photo library cannot be used.
    if (!sys::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) return;
    auto picker = std::make_shared<sys::ImagePickerController>();
    picker->setSourceType(Source::PhotoLibrary);
    picker->setDelegate(delegate);
    screen.presentViewController(picker, true);
}

void QZGetHeadImageViewController::registerClass() {
    ui::ClassRegistry::shared().registerClass<QZGetHeadImageViewController>("QZGetHeadImageViewController",
                                                                             "QZViewController");
}

void QZGetHeadImageViewController::setImagePhoto(std::shared_ptr<ui::Image> image) {
    imagePhoto_ = std::move(image);
    // Before viewDidLoad there is no image view yet; the stored image is picked up when the view
    // is made.
    if (photoView_) photoView_->setImage(imagePhoto_);
}

void QZGetHeadImageViewController::viewDidLoad() {
    QZViewController::viewDidLoad();
    setTitle("相机胶卷");
    view()->setBackgroundColor(ui::Color::white());
    photoView_ = std::make_shared<ui::ImageView>(imagePhoto_);
    photoView_->setAccessibilityIdentifier("headImagePhoto");
    photoView_->setContentMode(ui::ContentMode::ScaleAspectFit);
    view()->addSubview(photoView_);
    testDynamicRequest();
}

void QZGetHeadImageViewController::viewDidLayoutSubviews() {
    QZViewController::viewDidLayoutSubviews();
    // The image view fills the whole view on every layout, and its aspect-fit mode keeps the
    // picture uncropped.
    if (photoView_) photoView_->setFrame(view()->bounds());
}

Value::Dictionary QZGetHeadImageViewController::requestBody() {
    auto& store = QZLocalPersistenceUtil::sharedInstance();
    // A missing company code becomes an empty string, and the timestamp is always 0.
    return {{"companyCode", Value(store.loginCompanyCode().value_or(""))},
            {"token", Value(store.sessionToken())},
            {"timestamp", Value(0)}};
}

void QZGetHeadImageViewController::testDynamicRequest() {
    // The request is kept in a member so it stays alive until one of its handlers runs. When no
    // request by that name exists, nothing is sent.
    request_ = QZRequest::requestWithName("dynamicResourcesRequest");
    if (request_) {
        request_->setHttpBody(requestBody());
        request_->setDelegate(sharedAs<QZGetHeadImageViewController>(),
                              &QZGetHeadImageViewController::dynamicResourceRequestSuccess,
                              &QZGetHeadImageViewController::dynamicResourceRequestRequestFailed);
        request_->start();
    }
    (void)qzoverlay::showOverlay(*this);
}

void QZGetHeadImageViewController::logAnswer(int line, const char* selector, const std::string& message) const {
    // Level 2 is checked first, so the strings are not built when the record would be dropped. A
    // record reads "-[name selector]" with the message after "logInfo:", and each caller passes
    // its own fixed number and selector.
    if (!LogHelper::shouldLog(2)) return;
    const std::string name = logName();
    LogHelper::logWithLevel(2, "QZ", name, line, "-[" + name + " " + selector + "]", "logInfo:" + message);
}

void QZGetHeadImageViewController::dynamicResourceRequestSuccess(QZRequest& request) {
    // The result goes through the redaction helper before it is written to the log.
    logAnswer(64, "dynamicResourceRequestSuccess:", "result = " + QZLoginMethond::redactedForLog(request.result()));
    qzoverlay::hideOverlays(*this);
}

void QZGetHeadImageViewController::dynamicResourceRequestRequestFailed(QZRequest& request) {
    logAnswer(70, "dynamicResourceRequestRequestFailed:",
              "error = " + (request.error() ? request.error()->description() : std::string("(null)")));
    qzoverlay::hideOverlays(*this);
}

void QZGetHeadImageViewController::getImageFromIpc() {
    qzmysetting::presentPhotoLibraryPicker(
        *this, std::static_pointer_cast<sys::ImagePickerControllerDelegate>(sharedAs<QZGetHeadImageViewController>()));
}

void QZGetHeadImageViewController::imagePickerControllerDidFinishPickingMediaWithInfo(sys::ImagePickerController& picker,
                                                                                     const sys::ImagePickerInfo&) {
    // The chosen media is ignored; the picker is only dismissed.
    picker.dismissViewControllerAnimated(true);
}
