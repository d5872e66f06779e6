// The image picker over the stand-in camera and album: which sources there
// are, the camera's picture taken by the shutter with and without the
// confirm step, refused camera use, the album as source, and the album's
// saved pictures (real files, a failing write).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/FileFaults.h"
#include "platform/foundation/Files.h"
#include "platform/system/Camera.h"
#include "platform/system/ImagePickerController.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "tests/support/LumenhallTest.h"
#include "tests/support/UiTestHelpers.h"

namespace {

namespace uitest = test::uitest;
using Picker = sys::ImagePickerController;

struct Recorder : sys::ImagePickerControllerDelegate {
    std::vector<sys::ImagePickerInfo> picked;
    int cancelled = 0;
    void imagePickerControllerDidFinishPickingMediaWithInfo(Picker&, const sys::ImagePickerInfo& info) override {
        picked.push_back(info);
    }
    void imagePickerControllerDidCancel(Picker&) override { ++cancelled; }
};

class ImagePickerTest : public test::LumenhallTest {
protected:
    void SetUp() override {
        LumenhallTest::SetUp();
        home_ = std::make_shared<ui::ViewController>();
        window_ = uitest::showInWindow(home_);
    }
    void TearDown() override {
        window_.reset();
        LumenhallTest::TearDown();
    }
    // A picker presented over the window's screen.
    std::shared_ptr<Picker> present(Picker::SourceType source, bool editing) {
        auto picker = std::make_shared<Picker>();
        picker->setDelegate(recorder_);
        picker->setAllowsEditing(editing);
        picker->setSourceType(source);
        home_->presentViewController(picker, false);
        uitest::settle();
        return picker;
    }
    // A PNG file of a 40 x 30 picture, red on the left half, blue on the right.
    std::filesystem::path writePicture(const std::string& name = "photo.png") {
        auto image = ui::drawImage({40, 30}, 1, [](ui::GraphicsContext& c) {
            c.fillRect({0, 0, 20, 30}, ui::Color::red());
            c.fillRect({20, 0, 20, 30}, ui::Color::blue());
        });
        const auto path = root() / name;
        const auto& data = image->data();
        EXPECT_TRUE(foundation::files::writeFileAtomic(path, {reinterpret_cast<const char*>(data.data()), data.size()}));
        return path;
    }
    static bool tapId(const std::string& id) {
        auto view = uitest::findById(id);
        const bool tapped = view && uitest::tap(view);
        uitest::settle();
        return tapped;
    }
    static bool shown(const std::string& id) { return uitest::findById(id) != nullptr; }

    std::shared_ptr<ui::ViewController> home_;
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<Recorder> recorder_ = std::make_shared<Recorder>();
};

TEST_F(ImagePickerTest, SourcesAvailableByTheDevicesCameras) {
    auto& camera = sys::Camera::shared();
    EXPECT_TRUE(Picker::isSourceTypeAvailable(Picker::SourceType::Camera));
    camera.setAuthorizationStatus(sys::CaptureAuthorizationStatus::Denied);
    EXPECT_TRUE(Picker::isSourceTypeAvailable(Picker::SourceType::Camera)) << "refused use is no missing camera";
    camera.setHasCameras(false);
    EXPECT_FALSE(Picker::isSourceTypeAvailable(Picker::SourceType::Camera));
    EXPECT_TRUE(Picker::isSourceTypeAvailable(Picker::SourceType::PhotoLibrary));
    Picker picker;
    picker.setSourceType(Picker::SourceType::Camera);
    EXPECT_EQ(picker.sourceType(), Picker::SourceType::PhotoLibrary) << "no camera: the source stays";
}

TEST_F(ImagePickerTest, ShutterTakesTheCamerasPictureAndTheConfirmStepHandsItOver) {
    sys::Camera::shared().setAuthorizationStatus(sys::CaptureAuthorizationStatus::Authorized);
    auto picker = present(Picker::SourceType::Camera, true);
    EXPECT_EQ(picker->step(), Picker::Step::Capture);
    ASSERT_EQ(sys::Camera::shared().runningSessions().size(), 1u);

    // Nothing seen yet: the shutter takes nothing.
    ASSERT_TRUE(tapId(Picker::kShutterButtonId));
    EXPECT_EQ(picker->step(), Picker::Step::Capture);

    const auto file = writePicture();
    EXPECT_EQ(sys::Camera::shared().showImage(file).sessions, 1u);
    ASSERT_TRUE(tapId(Picker::kShutterButtonId));
    ASSERT_EQ(picker->step(), Picker::Step::Confirm);
    EXPECT_TRUE(sys::Camera::shared().runningSessions().empty()) << "the picture stands while confirming";
    EXPECT_FALSE(shown(Picker::kShutterButtonId));

    // Retake runs the camera again; a new picture is taken and used.
    ASSERT_TRUE(tapId(Picker::kRetakeButtonId));
    EXPECT_EQ(picker->step(), Picker::Step::Capture);
    EXPECT_EQ(sys::Camera::shared().runningSessions().size(), 1u);
    const auto second = writePicture("second.png");
    sys::Camera::shared().showImage(second);
    ASSERT_TRUE(tapId(Picker::kShutterButtonId));
    ASSERT_TRUE(tapId(Picker::kUsePhotoButtonId));

    ASSERT_EQ(recorder_->picked.size(), 1u);
    const auto& info = recorder_->picked[0];
    ASSERT_TRUE(info.count(sys::kImagePickerControllerOriginalImage));
    EXPECT_EQ(info.at(sys::kImagePickerControllerOriginalImage)->path(), second);
    ASSERT_TRUE(info.count(sys::kImagePickerControllerEditedImage));
    const auto edited = info.at(sys::kImagePickerControllerEditedImage);
    EXPECT_EQ(edited->size(), (ui::Size{30, 30})) << "editing keeps the centre square";
    auto pixels = ui::decodePng(ui::pngData(*edited));
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->at(2, 15), 0xFFFF0000u);
    EXPECT_EQ(pixels->at(27, 15), 0xFF0000FFu);

    // The picture went once: the buttons no longer answer; the delegate dismisses.
    uitest::tap(uitest::findById(Picker::kUsePhotoButtonId));
    EXPECT_EQ(recorder_->picked.size(), 1u);
    EXPECT_EQ(recorder_->cancelled, 0);
    picker->dismissViewControllerAnimated(false);
    uitest::settle();
    EXPECT_FALSE(home_->presentedViewController());
}

TEST_F(ImagePickerTest, WithoutEditingTheShutterHandsThePictureOverAtOnce) {
    sys::Camera::shared().setAuthorizationStatus(sys::CaptureAuthorizationStatus::Authorized);
    auto picker = present(Picker::SourceType::Camera, false);
    sys::Camera::shared().showImage(writePicture());
    ASSERT_TRUE(tapId(Picker::kShutterButtonId));
    ASSERT_EQ(recorder_->picked.size(), 1u);
    EXPECT_TRUE(recorder_->picked[0].count(sys::kImagePickerControllerOriginalImage));
    EXPECT_FALSE(recorder_->picked[0].count(sys::kImagePickerControllerEditedImage));
    EXPECT_TRUE(sys::Camera::shared().runningSessions().empty());
}

TEST_F(ImagePickerTest, RefusedCameraUseShowsTheNoticeAndOnlyCancelWorks) {
    struct Case {
        const char* name;
        sys::CaptureAuthorizationStatus status;
        bool answerWhenAsked;
    };
    const Case cases[] = {
        {"refused before", sys::CaptureAuthorizationStatus::Denied, true},
        {"restricted", sys::CaptureAuthorizationStatus::Restricted, true},
        {"refused when asked", sys::CaptureAuthorizationStatus::NotDetermined, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& camera = sys::Camera::shared();
        camera.setAuthorizationStatus(c.status);
        camera.setAnswerWhenAsked(c.answerWhenAsked);
        recorder_->cancelled = 0;
        auto picker = present(Picker::SourceType::Camera, true);
        EXPECT_EQ(picker->step(), Picker::Step::NoAccess);
        auto notice = std::dynamic_pointer_cast<ui::Label>(uitest::findById(Picker::kNoAccessLabelId));
        ASSERT_TRUE(notice);
        EXPECT_NE(notice->text().find("does not have access to your camera"), std::string::npos);
        EXPECT_FALSE(shown(Picker::kShutterButtonId));
        EXPECT_TRUE(camera.runningSessions().empty());
        EXPECT_EQ(camera.showImage(writePicture()).sessions, 0u);
        ASSERT_TRUE(tapId(Picker::kCancelButtonId));
        EXPECT_EQ(recorder_->cancelled, 1);
        EXPECT_TRUE(recorder_->picked.empty());
        picker->dismissViewControllerAnimated(false);
        uitest::settle();
    }
}

TEST_F(ImagePickerTest, TheAlbumAsSourcePicksAFileOrCancels) {
    auto& album = sys::PhotoAlbum::shared();
    auto picker = present(Picker::SourceType::PhotoLibrary, true);
    EXPECT_EQ(picker->step(), Picker::Step::Album);
    ASSERT_TRUE(album.isPickerShowing());
    ASSERT_TRUE(album.pick(writePicture()));
    uitest::settle();
    EXPECT_EQ(picker->step(), Picker::Step::Confirm);
    ASSERT_TRUE(tapId(Picker::kUsePhotoButtonId));
    EXPECT_EQ(recorder_->picked.size(), 1u);
    picker->dismissViewControllerAnimated(false);
    uitest::settle();

    picker = present(Picker::SourceType::PhotoLibrary, false);
    ASSERT_TRUE(tapId(Picker::kCancelButtonId));
    EXPECT_EQ(recorder_->cancelled, 1);
    EXPECT_FALSE(album.isPickerShowing()) << "the album's picker went with the cancel";
}

TEST_F(ImagePickerTest, TheAlbumSavesPicturesAsNumberedFilesOrAnswersAnError) {
    auto& album = sys::PhotoAlbum::shared();
    std::vector<std::shared_ptr<foundation::Error>> answers;
    int calls = 0;
    auto save = [&](const std::shared_ptr<ui::Image>& image) {
        const auto before = calls;
        album.saveImage(image, [&](std::shared_ptr<foundation::Error> error) {
            ++calls;
            answers.push_back(std::move(error));
        });
        EXPECT_TRUE(runUntil([&] { return calls == before + 1; }));
    };
    const auto file = writePicture();
    auto picture = ui::Image::fromFile(file);

    // A file of an earlier run keeps its number; the next one follows it.
    ASSERT_TRUE(foundation::files::writeFileAtomic(sys::PhotoAlbum::folder() / "IMG_0007.png", "old"));
    save(picture);
    ASSERT_EQ(answers.back(), nullptr);
    const auto saved = sys::PhotoAlbum::folder() / "IMG_0008.png";
    EXPECT_EQ(foundation::files::readFile(saved), foundation::files::readFile(file));
    EXPECT_EQ(album.savedFiles(), (std::vector<std::filesystem::path>{saved}));

    // A write that fails leaves no file and says so.
    foundation::files::testing::failNext(foundation::files::FileOp::Rename);
    save(picture);
    ASSERT_NE(answers.back(), nullptr);
    EXPECT_EQ(answers.back()->domain(), sys::PhotoAlbum::kErrorDomain);
    EXPECT_FALSE(std::filesystem::exists(sys::PhotoAlbum::folder() / "IMG_0009.png"));

    // Nothing to save.
    save(nullptr);
    EXPECT_NE(answers.back(), nullptr);
    EXPECT_EQ(album.savedFiles().size(), 1u);
}

}  // namespace
