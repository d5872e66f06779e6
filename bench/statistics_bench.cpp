// One usage-statistics upload of 10,000 monitor records end to end against
// the loopback HTTPS server: reading the framework's monitor store, the
// pending-rows file, the JSON document, RSA encryption, the zip, the signed
// multipart upload and the report.
//
// Peak memory: before each upload the freed heap is given back to the system
// (malloc_trim) and the process's high-water mark is reset to what it holds
// then (writing 5 to /proc/self/clear_refs), so that VmHWM after the upload
// less VmRSS before it is the upload's own peak; "peak_upload_mb" is the
// largest of the iterations. The loopback server runs in this process: what
// it keeps of the received upload counts too.

#include <benchmark/benchmark.h>


#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sqlite3.h>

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
#include "utility/network/QZStatisticRequest.h"
#include "veskit/QZSandboxSDK.h"

namespace {

constexpr int kRecords = 10000;
constexpr const char* kGroup = "group.com.lumenhall.bench";

struct World {
    test::TempDir root{"statistics-bench"};
    std::unique_ptr<test::HttpsTestServer> server;

    World() {
        foundation::sandbox::setRoot(root.path());
        foundation::bundle::setMainBundlePath(std::filesystem::path(LUMENHALL_SOURCE_DIR) / "lumenhall" / "resources");
        foundation::SharedInstances::resetAll();
        server = std::make_unique<test::HttpsTestServer>();
        test::ScriptedReply upload;
        upload.body = R"({"code":0,"fId":1,"fullPath":"/store/bench.zip"})";
        server->on("POST", "/tavrix/platform/filemanager/rest/uploadToServer", upload);
        test::ScriptedReply report;
        report.body = R"({"code":0})";
        server->on("POST", "/tavrix/ryn/base/rest/home/clientUpload", report);
        net::HttpClient::shared().setSystemCaFile(server->caCertPath());
        QZLocalPersistenceUtil::setObject(foundation::Value(server->baseUrl()), QZSettingsKey::IPTextField);
        QZLocalPersistenceUtil::sharedInstance().setClientUserId("42");
        QZLocalPersistenceUtil::sharedInstance().setLoginCompanyCode("bench");
        veskit::QZSandboxSDK::setAppGroupIdentifier(kGroup);
    }
};

// Made on first use and ended before the program's exit, while the server and
// the database can still be used; its folders go with it.
std::unique_ptr<World> made;
World& world() {
    if (!made) made = std::make_unique<World>();
    return *made;
}

// The sandbox engine's records: kRecords rows in one application's table.
bool fillMonitorStore() {
    auto path = foundation::sandbox::appGroupContainer(kGroup) / "group" / "dir" / "common" / "policy" /
                "foregroundmonitor.db";
    std::filesystem::create_directories(path.parent_path());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    std::string sql =
        "create table if not exists com_acme_mail (id integer primary key autoincrement, PACKAGE text, APP_NAME text,"
        " APP_TYPE text, START_TIME text, END_TIME text, VERSION_NAME text, VERSION_CODE text); begin;";
    bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db,
                                  "insert into com_acme_mail (PACKAGE, APP_NAME, APP_TYPE, START_TIME, END_TIME,"
                                  " VERSION_NAME, VERSION_CODE) values ('com.acme.mail', '邮件', '1',"
                                  " '2026-01-01 08:00:00', '2026-01-01 08:05:00', '2.1.0', '210')",
                                  -1, &insert, nullptr) == SQLITE_OK;
    for (int i = 0; ok && i < kRecords; ++i) {
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && sqlite3_exec(db, "commit;", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

void BM_StatisticsUpload10k(benchmark::State& state) {
    auto& w = world();
    long peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!fillMonitorStore()) {
            state.SkipWithError("cannot fill the monitor store");
            break;
        }
        auto statistic = std::make_shared<QZStatisticRequest>();
        const std::size_t reportsBefore = w.server->requests("/tavrix/ryn/base/rest/home/clientUpload").size();
        const long startKb = bench::startPeakMeasurement();
        if (startKb < 0) {
            state.SkipWithError("the peak memory cannot be measured (/proc/self/clear_refs)");
            break;
        }
        state.ResumeTiming();

        statistic->requestUploadStatisticFile({foundation::Value("com.acme.mail")});
        // an upload that times out is caught by the check below
        (void)dispatch::mainloop::runUntil([&] { return !statistic->isUploading(); }, std::chrono::seconds(120));

        state.PauseTiming();
        peakKb = std::max(peakKb, bench::statusKb("VmHWM:") - startKb);
        if (w.server->requests("/tavrix/ryn/base/rest/home/clientUpload").size() != reportsBefore + 1 ||
            std::filesystem::exists(QZStatisticRequest::pendingRowsPath().value_or("/")))
            state.SkipWithError("the upload did not complete");
        if (!dispatch::waitForBackgroundWork()) state.SkipWithError("background work did not finish");
        state.ResumeTiming();
    }
    state.counters["records"] = kRecords;
    state.counters["archive_bytes"] = static_cast<double>(std::filesystem::file_size(QZStatisticRequest::archivePath()));
    state.counters["peak_upload_mb"] = static_cast<double>(peakKb) / 1024.0;
}
BENCHMARK(BM_StatisticsUpload10k)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    return bench::runThenEnd(argc, argv, [] { made.reset(); });
}
