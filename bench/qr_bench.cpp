// A 1280 x 720 camera frame holding a login QR code: read through the camera
// stand-in (a running capture session whose QR output hands the text to its
// delegate on the main loop) against zbar called directly on the same pixels.

#include <benchmark/benchmark.h>
#include <zbar.h>

#include <cstdlib>
#include <memory>

#include "platform/dispatch/RunLoop.h"
#include "platform/system/Camera.h"
#include "platform/system/CaptureSession.h"
#include "platform/system/QrImage.h"

namespace {

// The size of a login code's text: Base64 of an enciphered "serverAPI=...&companyCode=..." line.
const std::string kLoginCode =
    "q3Jm0s9Ek2vYtP8hL1wXc7dNf4uB6aQz+GzR5oJyHn2TlWiK0eVxMb3pC8rSgU1DfA9jZ7kO4hNqL6sE+W2xYcTb/v5mRzQ=";

const sys::GrayFrame& frame() {
    // Built once and shared by both benchmarks, so they read the same pixels. There is no State to
    // report through here, so a frame that cannot be made aborts the run.
    static const sys::GrayFrame f = [] {
        auto made = sys::QrImage::frameOnCanvas(kLoginCode, 6, 1280, 720);
        if (!made) std::abort();
        return *made;
    }();
    return f;
}

struct Counter : sys::CaptureMetadataOutputObjectsDelegate {
    int reads = 0;
    void captureOutputDidOutputMetadataObjects(sys::CaptureMetadataOutput&,
                                               const std::vector<std::shared_ptr<sys::MetadataObject>>& objects) override {
        // Counts a delivery only when its first object's text is exactly the login code. Empty or
        // different reads are not counted, so the check after the loop catches them.
        if (!objects.empty() && objects.front()->stringValue == kLoginCode) ++reads;
    }
};

void BM_QrFrameThroughCapture(benchmark::State& state) {
    auto& camera = sys::Camera::shared();
    // The camera is authorized, and the session is wired and started once outside the timed loop.
    // Only showing a frame and its delivery are timed.
    camera.setAuthorizationStatus(sys::CaptureAuthorizationStatus::Authorized);
    auto session = std::make_shared<sys::CaptureSession>();
    auto output = std::make_shared<sys::CaptureMetadataOutput>();
    // The shared counter lives for the whole benchmark while the output holds it as its delegate.
    auto counter = std::make_shared<Counter>();
    session->addOutput(output);
    session->addInput(sys::CaptureDeviceInput::deviceInputWithDevice(
        sys::CaptureDevice::defaultDeviceWithMediaType(sys::kMediaTypeVideo)));
    output->setMetadataObjectTypes({sys::kMetadataObjectTypeQRCode});
    output->setMetadataObjectsDelegate(counter);
    session->startRunning();
    const auto& f = frame();
    for (auto _ : state) {
        camera.showFrame(f);
        // Draining the main loop inside the iteration runs the delegate callback there, so each
        // timed pass covers a whole read up to the delegate.
        dispatch::mainloop::drain();
    }
    // Exactly one counted read per iteration is required.
    if (counter->reads != static_cast<int>(state.iterations())) state.SkipWithError("a frame was not read");
    session->stopRunning();
}
BENCHMARK(BM_QrFrameThroughCapture)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QrFrameZbarDirect(benchmark::State& state) {
    const auto& f = frame();
    int reads = 0;
    for (auto _ : state) {
        // Scanner and image are created and destroyed in every iteration, so the direct figure
        // includes that setup per frame.
        zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
        // Configuring ZBAR_NONE applies the setting to every symbology. Binary mode on the next
        // line hands the QR payload back as its raw bytes.
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 1);
        zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_BINARY, 1);
        zbar::zbar_image_t* image = zbar::zbar_image_create();
        // Y800 is 8-bit grayscale, one byte per pixel, in a width × height buffer.
        zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
        zbar::zbar_image_set_size(image, f.width, f.height);
        // With no cleanup handler, zbar does not free the pixels; the static frame outlives the
        // image.
        zbar::zbar_image_set_data(image, f.pixels.data(), f.pixels.size(), nullptr);
        if (zbar::zbar_scan_image(scanner, image) > 0) {
            const auto* symbol = zbar::zbar_image_first_symbol(image);
            // Only the first symbol found is compared with the login code.
            if (symbol && kLoginCode == zbar::zbar_symbol_get_data(symbol)) ++reads;
        }
        zbar::zbar_image_destroy(image);
        zbar::zbar_image_scanner_destroy(scanner);
    }
    // As with the capture path, every iteration must read the code once.
    if (reads != static_cast<int>(state.iterations())) state.SkipWithError("a frame was not read");
}
BENCHMARK(BM_QrFrameZbarDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
