// The camera, album, QR image and sound stand-ins: codes made by libqrencode
// and read back by zbar, the capture session's deliveries on the main loop,
// the camera permission, and what the sound player records.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/AudioPlayer.h"
#include "platform/system/Camera.h"
#include "platform/system/CaptureSession.h"
#include "platform/system/PhotoAlbum.h"
#include "platform/system/QrImage.h"
#include "platform/ui/Image.h"
#include "tests/support/LumenhallTest.h"

namespace {

// TearDown resets the shared instances before the base fixture tears down, because these tests
// change the camera's permission, its cameras and the album's picker through shared().
class QrCaptureTest : public test::LumenhallTest {
protected:
    void TearDown() override {
        foundation::SharedInstances::resetAll();
        LumenhallTest::TearDown();
    }
    // Writes a PNG of text under the test's root, with 4 as writePng's third argument. EXPECT is
    // used rather than ASSERT because the function returns a value; a failed write then surfaces
    // when the file is read.
    std::filesystem::path writeQr(const std::string& text, const std::string& name = "code.png") {
        auto path = root() / name;
        EXPECT_TRUE(sys::QrImage::writePng(text, path, 4));
        return path;
    }
};

struct Recorder : sys::CaptureMetadataOutputObjectsDelegate {
    std::vector<std::vector<std::string>> deliveries;  // "type:text" per object
    void captureOutputDidOutputMetadataObjects(sys::CaptureMetadataOutput&,
                                               const std::vector<std::shared_ptr<sys::MetadataObject>>& objects) override {
        std::vector<std::string> seen;
        for (const auto& o : objects) seen.push_back(o->type + ":" + o->stringValue.value_or("<none>"));
        deliveries.push_back(seen);
    }
};

// A running session with the back camera and an output limited to QR codes.
struct RunningCamera {
    // Members are built before the constructor body runs. The body adds the output, adds an input
    // only when one can be made (a refused permission or no camera gives none), sets the types and
    // the delegate, and starts the session.
    std::shared_ptr<sys::CaptureSession> session = std::make_shared<sys::CaptureSession>();
    std::shared_ptr<sys::CaptureMetadataOutput> output = std::make_shared<sys::CaptureMetadataOutput>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    explicit RunningCamera(std::vector<std::string> types = {sys::kMetadataObjectTypeQRCode}) {
        auto device = sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo);
        session->addOutput(output);
        if (auto input = sys::CaptureDeviceInput::deviceInputWithDevice(device)) session->addInput(input);
        // Types are set after the output sits in a session with a camera input, because an output
        // without one keeps no types, as the permission test shows.
        output->setMetadataObjectTypes(types);
        output->setMetadataObjectsDelegate(recorder);
        session->startRunning();
    }
};

TEST_F(QrCaptureTest, CodesMadeByTheEncoderReadBackWhole) {
    // The length 10 is passed explicitly, so the leading NUL byte is kept instead of ending the
    // string.
    const std::string raw("\x00\xff\x80 bytes\x01", 10);
    const struct {
        std::string text;
    } cases[] = {{"hello"}, {"服务器 serverAPI=https://h:1&companyCode=a b"}, {std::string(2000, 'x')}, {raw}};
    // Each case goes from frame to PNG, back to a frame, then through decode. It must come back as
    // exactly one QR symbol with the same bytes.
    for (const auto& c : cases) {
        auto frame = sys::QrImage::frame(c.text, 3);
        ASSERT_TRUE(frame) << c.text.size();
        auto png = sys::QrImage::png(*frame);
        ASSERT_TRUE(png);
        auto back = sys::QrCodeReader::frameFromPng(*png);
        ASSERT_TRUE(back);
        auto symbols = sys::QrCodeReader::decode(*back);
        ASSERT_EQ(symbols.size(), 1u) << c.text.size();
        EXPECT_EQ(symbols[0].type, sys::kMetadataObjectTypeQRCode);
        EXPECT_EQ(symbols[0].text, c.text);  // UTF-8 and raw bytes come back as they went in
    }
    // Too much for one code.
    EXPECT_FALSE(sys::QrImage::frame(std::string(4000, 'x')));
}

TEST_F(QrCaptureTest, ScalingKeepsEveryPixelSharpAndTheCodeReadable) {
    auto code = sys::QrImage::frame("https://portal.example.com:9070/#/download", 1);
    ASSERT_TRUE(code);
    // Sides 160, 97 and 400 each give side × side pixels, all pure black or white, and a code that
    // still reads.
    for (int side : {160, 97, 400}) {
        auto scaled = sys::QrImage::scaled(*code, side, side);
        ASSERT_EQ(scaled.width, side);
        ASSERT_EQ(scaled.pixels.size(), std::size_t(side) * std::size_t(side));
        EXPECT_TRUE(std::all_of(scaled.pixels.begin(), scaled.pixels.end(), [](std::uint8_t p) { return p == 0 || p == 255; }))
            << "no smoothing";
        auto symbols = sys::QrCodeReader::decode(scaled);
        ASSERT_EQ(symbols.size(), 1u) << side;
        EXPECT_EQ(symbols[0].text, "https://portal.example.com:9070/#/download");
    }
    // A zero side or an empty source gives an empty frame instead of failing.
    EXPECT_TRUE(sys::QrImage::scaled(*code, 0, 160).pixels.empty());
    EXPECT_TRUE(sys::QrImage::scaled(sys::GrayFrame{}, 160, 160).pixels.empty());
}

TEST_F(QrCaptureTest, BadPicturesGiveNoFrameAndEmptyPicturesNoCode) {
    std::ofstream(root() / "not.png") << "this is no picture";
    EXPECT_FALSE(sys::QrCodeReader::frameFromFile(root() / "not.png"));
    EXPECT_FALSE(sys::QrCodeReader::frameFromFile(root() / "missing.png"));
    foundation::Data truncated = *sys::QrImage::png(*sys::QrImage::frame("cut short"));
    // Half of a valid PNG must fail to decode rather than give a partial frame.
    truncated.resize(truncated.size() / 2);
    EXPECT_FALSE(sys::QrCodeReader::frameFromPng(truncated));
    sys::GrayFrame blank{64, 64, std::vector<std::uint8_t>(64 * 64, 255)};
    EXPECT_TRUE(sys::QrCodeReader::decode(blank).empty());
    // The frame claims 100 pixels but carries none.
    EXPECT_TRUE(sys::QrCodeReader::decode(sys::GrayFrame{10, 10, {}}).empty());  // too few pixels
}

// Pictures from files (camera, album, bundle) come only from regular files up
// to one bound; a pipe, a device or a huge file is refused before it is read,
// and a picture of more pixels than ui::kLargestImagePixels before it is decoded.
TEST_F(QrCaptureTest, PicturesAreReadOnlyFromRegularFilesUpToTheBound) {
    const auto pipe = root() / "pipe.png";
    // A named pipe would block a reader while it has no writer, so it must be refused by file type
    // before any read.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto huge = root() / "huge.png";
    std::filesystem::copy_file(writeQr("in a huge file"), huge);
    // The file is one byte over kLargestImageFileBytes, so the size check alone refuses it.
    std::filesystem::resize_file(huge, ui::kLargestImageFileBytes + 1);  // sparse: made at once
    const auto wide = root() / "wide.png";  // a whole picture, a few kilobytes
    // An all-white picture compresses to a small file that passes the byte bound. It must
    // therefore be refused by its declared 4097 × 4096 size, one column over the bound.
    const auto widePng = sys::QrImage::png(sys::GrayFrame{4097, 4096, std::vector<std::uint8_t>(4097 * 4096, 255)});
    ASSERT_TRUE(widePng);
    std::ofstream(wide, std::ios::binary).write(reinterpret_cast<const char*>(widePng->data()), std::streamsize(widePng->size()));
    const struct {
        std::filesystem::path path;
        std::string says;
    } refused[] = {
        {pipe, pipe.string() + " is a named pipe, not a regular file"},
        {"/dev/zero", "/dev/zero is a character device, not a regular file"},
        {huge, huge.string() + " is larger than " + std::to_string(ui::kLargestImageFileBytes) + " bytes"},
        {wide, wide.string() + " claims 4097 x 4096 pixels, more than 4096 x 4096"},
    };
    // A running camera and an open picker let the loop check that the camera and the album refuse
    // each file too. The picker stays open through the refusals.
    RunningCamera camera;
    auto& album = sys::PhotoAlbum::shared();
    album.presentPicker([](std::shared_ptr<ui::Image>) {});
    for (const auto& c : refused) {
        std::string why;
        EXPECT_FALSE(sys::QrCodeReader::frameFromFile(c.path, &why)) << c.path;
        EXPECT_EQ(why, c.says);
        EXPECT_FALSE(ui::Image::fromFile(c.path));
        const auto shown = sys::Camera::shared().showImage(c.path);
        EXPECT_FALSE(shown.readable);
        // The camera gives the same reason as frameFromFile.
        EXPECT_EQ(shown.refused, c.says);
        EXPECT_FALSE(album.pick(c.path));
    }
    // A real picture still reads, by all three.
    const auto code = writeQr("still read");
    std::string why;
    EXPECT_TRUE(sys::QrCodeReader::frameFromFile(code, &why)) << why;
    EXPECT_EQ(sys::Camera::shared().showImage(code).codes, 1u);
    EXPECT_TRUE(album.pick(code));
    // The camera's delivery is queued on the main loop, so runUntil is needed before it shows.
    ASSERT_TRUE(runUntil([&] { return !camera.recorder->deliveries.empty(); }));
    ASSERT_EQ(camera.recorder->deliveries.size(), 1u);
    EXPECT_EQ(camera.recorder->deliveries[0], std::vector<std::string>{"org.iso.QRCode:still read"});
}

TEST_F(QrCaptureTest, EveryCodeOfAPictureIsFound) {
    auto left = *sys::QrImage::frame("left", 4);
    auto right = *sys::QrImage::frame("right", 4);
    // A white canvas as wide as both codes and as tall as the taller one. Row y of right starts at
    // y × both.width + left.width.
    sys::GrayFrame both{left.width + right.width, std::max(left.height, right.height), {}};
    both.pixels.assign(std::size_t(both.width) * both.height, 255);
    for (int y = 0; y < left.height; ++y)
        std::copy_n(&left.pixels[std::size_t(y) * left.width], left.width, &both.pixels[std::size_t(y) * both.width]);
    for (int y = 0; y < right.height; ++y)
        std::copy_n(&right.pixels[std::size_t(y) * right.width], right.width,
                    &both.pixels[std::size_t(y) * both.width + left.width]);
    std::vector<std::string> texts;
    for (const auto& s : sys::QrCodeReader::decode(both)) texts.push_back(s.text);
    // Sorted because the order of decoded symbols is not part of the check.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"left", "right"}));
}

TEST_F(QrCaptureTest, ARunningSessionHearsTheCodesOfItsTypesOnTheMainLoop) {
    RunningCamera camera;
    EXPECT_EQ(sys::Camera::shared().authorizationStatus(), sys::CaptureAuthorizationStatus::Authorized);  // asked at start
    // showImage reads the code and reports the one running session it reached. The delivery is
    // only queued, though, so the recorder is still empty here.
    auto shown = sys::Camera::shared().showImage(writeQr("first"));
    EXPECT_TRUE(shown.readable);
    EXPECT_EQ(shown.sessions, 1u);
    EXPECT_TRUE(camera.recorder->deliveries.empty());  // not before the main loop runs
    ASSERT_TRUE(runUntil([&] { return !camera.recorder->deliveries.empty(); }));
    EXPECT_EQ(camera.recorder->deliveries[0], (std::vector<std::string>{"org.iso.QRCode:first"}));

    // Other types are filtered out; a delivery with nothing left is not made.
    auto qr = std::make_shared<sys::MetadataObject>(sys::MetadataObject{{}, "org.iso.QRCode", "q"});
    auto ean = std::make_shared<sys::MetadataObject>(sys::MetadataObject{{}, "org.gs1.EAN-13", "123"});
    sys::Camera::shared().showObjects({ean, qr});
    sys::Camera::shared().showObjects({ean});
    dispatch::mainloop::drain();
    ASSERT_EQ(camera.recorder->deliveries.size(), 2u);
    EXPECT_EQ(camera.recorder->deliveries[1], (std::vector<std::string>{"org.iso.QRCode:q"}));

    // A session stopped before the delivery runs hears nothing.
    sys::Camera::shared().showObjects({qr});
    camera.session->stopRunning();
    dispatch::mainloop::drain();
    EXPECT_EQ(camera.recorder->deliveries.size(), 2u);
    EXPECT_EQ(sys::Camera::shared().showImage(writeQr("late")).sessions, 0u);
}

TEST_F(QrCaptureTest, ThePermissionAndTheCamerasDecideWhatIsSeen) {
    auto& cameraWorld = sys::Camera::shared();
    // The permission prompt made at session start is answered with a refusal. The status becomes
    // Denied, no session sees pictures, and no device input can be made.
    cameraWorld.setAnswerWhenAsked(false);
    RunningCamera refused;  // undecided: asked at start, the user refuses
    EXPECT_EQ(cameraWorld.authorizationStatus(), sys::CaptureAuthorizationStatus::Denied);
    EXPECT_EQ(cameraWorld.showImage(writeQr("x")).sessions, 0u);
    EXPECT_FALSE(sys::CaptureDeviceInput::deviceInputWithDevice(
        sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo)));

    // Without cameras there is no default device and the list is empty. With them there are two
    // video devices, the second front-facing, and none for "soun".
    cameraWorld.setHasCameras(false);
    EXPECT_FALSE(sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo));
    EXPECT_TRUE(sys::CaptureDevice::devicesWithMediaType(sys::kMediaTypeVideo).empty());
    cameraWorld.setHasCameras(true);
    auto devices = sys::CaptureDevice::devicesWithMediaType(sys::kMediaTypeVideo);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1]->position(), sys::CaptureDevicePosition::Front);
    EXPECT_TRUE(sys::CaptureDevice::devicesWithMediaType("soun").empty());

    // An output without a camera input has no types to offer.
    auto lone = std::make_shared<sys::CaptureSession>();
    auto output = std::make_shared<sys::CaptureMetadataOutput>();
    lone->addOutput(output);
    EXPECT_TRUE(output->availableMetadataObjectTypes().empty());
    output->setMetadataObjectTypes({sys::kMetadataObjectTypeQRCode});
    EXPECT_TRUE(output->metadataObjectTypes().empty());
}

TEST_F(QrCaptureTest, ThePreviewLayerShowsThePictureShown) {
    RunningCamera camera;
    // After showImage, the layer's contents is the picture at the shown path.
    auto preview = sys::CaptureVideoPreviewLayer::layerWithSession(camera.session);
    const auto path = writeQr("seen");
    sys::Camera::shared().showImage(path);
    ASSERT_TRUE(preview->contents());
    EXPECT_EQ(preview->contents()->path(), path);
}

// A junk file is refused and leaves the picker open. A good pick calls back once with the picked
// image and closes the picker, so the next pick returns false.
TEST_F(QrCaptureTest, TheAlbumPicksAPictureAndFindsItsQrCodes) {
    auto& album = sys::PhotoAlbum::shared();
    std::vector<std::string> found;
    int answers = 0;
    album.presentPicker([&](std::shared_ptr<ui::Image> picked) {
        ++answers;
        if (picked) found = sys::PhotoAlbum::qrCodeMessages(*picked);
    });
    std::ofstream(root() / "junk.png") << "junk";
    EXPECT_FALSE(album.pick(root() / "junk.png"));  // the picker stays
    EXPECT_TRUE(album.pick(writeQr("from the album")));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(found, (std::vector<std::string>{"from the album"}));
    EXPECT_FALSE(album.pick(writeQr("again")));  // no picker any more

    // Cancel calls back with no image, so 1 + 100 gives 101.
    album.presentPicker([&](std::shared_ptr<ui::Image> picked) { answers += picked ? 10 : 100; });
    album.cancel();
    EXPECT_EQ(answers, 101);
}

TEST_F(QrCaptureTest, TheSoundPlayerTakesWavDataAndRecordsWhatItPlayed) {
    std::string error;
    // Data without a RIFF/WAVE header is refused, with a message in error, while the twelve-byte
    // header alone is accepted. Each play records the name given to withData.
    EXPECT_FALSE(sys::AudioPlayer::withData(foundation::Data{'M', 'P', '3'}, "x", &error));
    EXPECT_FALSE(error.empty());
    foundation::Data wav{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    auto player = sys::AudioPlayer::withData(wav, "beep");
    ASSERT_TRUE(player);
    EXPECT_TRUE(player->play());
    EXPECT_TRUE(player->play());
    EXPECT_EQ(sys::AudioPlayer::playedSounds(), (std::vector<std::string>{"beep", "beep"}));
}

}  // namespace
