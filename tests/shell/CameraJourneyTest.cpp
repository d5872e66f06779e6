// The home screen's camera on the program against the demo server
// (tools/demo-server/journeys/camera.txt, as scripts/run runs it): the
// picker shows what the camera is shown, the shutter and "Use Photo" put the
// photo into the album, and the picker closes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/Files.h"
#include "tests/shell/RunDemo.h"
#include "tests/support/LumenhallTest.h"

namespace {

class CameraJourneyTest : public test::LumenhallTest {};

using test::commandOutput;

TEST_F(CameraJourneyTest, ThePhotoTakenOnTheHomeScreenIsSavedToTheAlbum) {
    const auto home = root() / "device";
    auto [status, output] = test::runDemo(home, LUMENHALL_SOURCE_DIR "/tools/demo-server/journeys/camera.txt");
    ASSERT_EQ(status, 0) << output;
    // The picker runs the camera, which shows the code it was shown.
    EXPECT_NE(commandOutput(output, "camera open").find("id=imagePickerShutterButton"), std::string::npos) << output;
    EXPECT_NE(commandOutput(output, "scan demo-login-qr.png").find("picture=demo-login-qr.png id=imagePickerPreview"),
              std::string::npos)
        << output;
    // Taken, then confirmed.
    const auto taken = commandOutput(output, "tap #imagePickerShutterButton");
    EXPECT_NE(taken.find("id=imagePickerUsePhotoButton"), std::string::npos) << output;
    EXPECT_NE(taken.find("id=imagePickerCropFrame"), std::string::npos) << output;
    // Saved (told by the tap itself or by the waits after it), and the home screen is back.
    const auto saved = test::commandsBetween(output, "tap #imagePickerUsePhotoButton", "quit");
    EXPECT_NE(saved.find("saved to the photo album: IMG_0001.png"), std::string::npos) << output;
    const auto back = test::lastScreen(saved);
    EXPECT_EQ(back.find("imagePicker"), std::string::npos) << output;
    EXPECT_NE(back.find("name=\"设置中心\""), std::string::npos) << output;
    EXPECT_EQ(foundation::files::readFile(home / "PhotoAlbum" / "IMG_0001.png"),
              foundation::files::readFile(home / "demo-login-qr.png"));
    EXPECT_NE(output.find("---- the application has ended ----"), std::string::npos) << output;
}

}  // namespace
