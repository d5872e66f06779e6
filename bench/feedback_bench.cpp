// One feedback save with its diagnostics, end to end against the loopback
// HTTPS server: a crash folder of 20 files of 1.5 MB and a 10 MB log zipped
// into the diagnostics zip and sent as the file part. Beside it, libzip
// writing the same files into a zip on its own: the save's time is read
// against it.
//
// Peak memory as in the statistics benchmark: before each save the freed heap
// is given back (malloc_trim) and the high-water mark reset to what the
// process holds then (5 into /proc/self/clear_refs), so VmHWM after the save
// less VmRSS before it is the save's own peak; "peak_upload_mb" is the largest
// of the iterations. The server runs in this process but only counts what it
// receives.

#include <benchmark/benchmark.h>

#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchMain.h"
#include "bench/PeakMemory.h"
#include "platform/dispatch/Queue.h"
#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/net/HttpClient.h"
#include "tests/support/HttpsTestServer.h"
#include "tests/support/TempDir.h"
#include "utility/localPersistence/QZLocalPersistenceUtil.h"
#include "utility/network/feedback/QZFeedbackRequest.h"
#include "veskit/QZSandboxSDK.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kGroup = "group.com.lumenhall.bench";
constexpr int kCrashFiles = 20;
constexpr std::size_t kCrashFileBytes = 1536 * 1024;
constexpr std::size_t kLogBytes = 10 * 1024 * 1024;

struct Screen : QZFeedbackRequestDelegate {
    int commits = 0;
    bool accepted = false;
    void didCommitDataSucees(bool succeeded) override {
        ++commits;
        accepted = succeeded;
    }
};

// Log-like text: numbered lines with varying fields, so it compresses about
// as much as a real log does.
std::string logText(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    text.reserve(bytes + 128);
    static const char* const kWords[] = {"open", "request", "reply", "policy", "timer", "screen", "upload", "lock"};
    for (long line = 0; text.size() < bytes; ++line) {
        text += "[I][2026-12-14 +8.0 08:";
        text += std::to_string(random() % 60) + ":" + std::to_string(random() % 60) + "." +
                std::to_string(random() % 1000) + "][" + std::to_string(random() % 9000 + 1000) + "] ";
        for (int w = 0; w < 6; ++w) {
            text += kWords[random() % 8];
            text += ' ';
            text += std::to_string(random());
            text += ' ';
        }
        text += '\n';
    }
    text.resize(bytes);
    return text;
}

struct World {
    test::TempDir root{"feedback-bench"};
    std::unique_ptr<test::HttpsTestServer> server;
    fs::path crashFolder;
    fs::path logDir;
    std::vector<std::string> crashTexts;
    std::string log;

    World() {
        foundation::sandbox::setRoot(root.path());
        foundation::bundle::setMainBundlePath(fs::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        foundation::SharedInstances::resetAll();
        test::HttpsTestServer::Options options;
        options.discardBodies = true;
        server = std::make_unique<test::HttpsTestServer>(options);
        test::ScriptedReply saved;
        saved.body = R"({"code":10,"msg":"ok","data":"saved"})";
        server->on("POST", "/tavrix/ryn/device/rest/saveFeedback", saved);
        net::HttpClient::shared().setSystemCaFile(server->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server->baseUrl()), QZSettingsKey::IPTextField);
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
        crashFolder = *veskit::QZSandboxSDK::getGroupPathTavrixCrashFolder();
        logDir = QZFeedbackRequest().rynLogPath();
        fs::create_directories(logDir);
        for (int i = 0; i < kCrashFiles; ++i) crashTexts.push_back(logText(kCrashFileBytes, 100 + i));
        log = logText(kLogBytes, 7);
    }

    // The crash folder and the log as a save finds them (an accepted save
    // deletes the crash files).
    bool plant() {
        for (int i = 0; i < kCrashFiles; ++i) {
            std::ofstream out(crashFolder / ("crash-" + std::to_string(i) + ".log"), std::ios::binary);
            out << crashTexts[static_cast<std::size_t>(i)];
            if (!out) return false;
        }
        std::ofstream out(logDir / "QZLOG_20261214.xlog", std::ios::binary);
        out << log;
        return static_cast<bool>(out);
    }
    std::vector<fs::path> files() const {
        std::vector<fs::path> paths;
        for (int i = 0; i < kCrashFiles; ++i) paths.push_back(crashFolder / ("crash-" + std::to_string(i) + ".log"));
        paths.push_back(logDir / "QZLOG_20261214.xlog");
        return paths;
    }
};

// Made on first use and ended before the program's exit, while the server and
// the database can still be used; its folders go with it.
std::unique_ptr<World> made;
World& world() {
    if (!made) made = std::make_unique<World>();
    return *made;
}

void BM_FeedbackSave40MB(benchmark::State& state) {
    auto& w = world();
    long peakKb = 0;
    std::uint64_t sentBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!w.plant()) {
            state.SkipWithError("cannot write the diagnostics");
            break;
        }
        auto feedback = std::make_shared<QZFeedbackRequest>();
        auto screen = std::make_shared<Screen>();
        feedback->setDelegate(screen);
        const std::size_t before = w.server->requests().size();
        const long startKb = bench::startPeakMeasurement();
        if (startKb < 0) {
            state.SkipWithError("the peak memory cannot be measured (/proc/self/clear_refs)");
            break;
        }
        state.ResumeTiming();

        feedback->requestSave("benchmark", {"闪退"}, true);
        (void)dispatch::mainloop::runUntil([&] { return screen->commits > 0; }, std::chrono::seconds(120));

        state.PauseTiming();
        peakKb = std::max(peakKb, bench::statusKb("VmHWM:") - startKb);
        auto seen = w.server->requests();
        if (!screen->accepted || seen.size() != before + 1 || seen.back().parts.size() != 1) {
            state.SkipWithError("the save did not complete");
        } else {
            sentBytes = seen.back().parts.front().bytes;
        }
        if (!dispatch::waitForBackgroundWork()) state.SkipWithError("background work did not finish");
        state.ResumeTiming();
    }
    state.counters["zip_mb"] = static_cast<double>(sentBytes) / (1024.0 * 1024.0);
    state.counters["peak_upload_mb"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_FeedbackSave40MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// libzip alone, writing the same files into a zip (default compression).
void BM_Libzip40MB(benchmark::State& state) {
    auto& w = world();
    if (!w.plant()) {
        state.SkipWithError("cannot write the diagnostics");
        return;
    }
    const fs::path target = w.root.path() / "plain.zip";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(target);
        state.ResumeTiming();
        int code = 0;
        zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
        if (!archive) {
            state.SkipWithError("cannot create the zip");
            break;
        }
        for (const auto& path : w.files()) {
            zip_source_t* source = zip_source_file(archive, path.c_str(), 0, 0);
            if (!source || zip_file_add(archive, path.filename().c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                state.SkipWithError("cannot add a file");
                break;
            }
        }
        if (zip_close(archive) != 0) {
            zip_discard(archive);
            state.SkipWithError("cannot write the zip");
        }
    }
}
BENCHMARK(BM_Libzip40MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenEnd(argc, argv, [] { made.reset(); });
}
