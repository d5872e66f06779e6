// The framework's container and policy update against their baselines:
//  - a 4 KiB policy written and read back through the ciphered container,
//    against raw AES-128-CBC of the same bytes with the same atomic file write
//    (goal: within 2x);
//  - one policy update naming 200 managed applications, on the disk of the
//    folder the program runs in (goal: under 100 ms). Run it from the build
//    folder: /tmp may be a tmpfs, where no sync costs anything. The label
//    says which kind of storage the figures come from.

#include <benchmark/benchmark.h>
#include <mbedtls/aes.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/vfs.h>

#include <cstdio>

#include <filesystem>
#include <string>

#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "veskit/QZFileManager.h"
#include "veskit/QZSandboxSDK.h"
#include "veskit/filemanager/CipherUtil/NSMutableDictionaryqzwriteto.h"
#include "veskit/filemanager/CipherUtil/NSStringqzwriteto.h"

namespace {

namespace fs = std::filesystem;

// A fresh sandbox root for the program in the current folder, removed at exit.
// Never destroyed, so the exit handler still finds its path.
const fs::path& benchRoot() {
    static const fs::path* root = [] {
        std::string pattern = (fs::current_path() / "veskit-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("veskit_bench: cannot make its folder in the current folder");
            std::exit(1);
        }
        auto* made = new fs::path(pattern);
        foundation::sandbox::setRoot(*made);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(benchRoot(), ec);
        });
        return made;
    }();
    return *root;
}

// "tmpfs" or "disk": where the figures were measured.
std::string storageOf(const fs::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return "unknown storage";
    return info.f_type == TMPFS_MAGIC ? "tmpfs" : "disk";
}

std::string policyOf(std::size_t size, const std::string& pkg) {
    std::string policy = R"({"content":{"desc":"app-permission","ver":1,"app":{"pkg":")" + pkg + R"("},"pad":")";
    policy.append(size > policy.size() + 4 ? size - policy.size() - 4 : 0, 'x');
    return policy + "\"}}";
}

void BM_ContainerWriteRead4K(benchmark::State& state) {
    fs::path file = benchRoot() / "container.json";
    std::string policy = policyOf(4096, "com.bench");
    for (auto _ : state) {
        if (!veskit::NSStringqzwriteto::writeToFile(file, policy)) state.SkipWithError("write failed");
        auto back = veskit::NSMutableDictionaryqzwriteto::objectWithContentOfPath(file);
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}

void BM_RawAesWriteRead4K(benchmark::State& state) {
    fs::path file = benchRoot() / "raw.bin";
    std::string policy = policyOf(4096, "com.bench");
    unsigned char key[16] = "0123456789abcde";
    for (auto _ : state) {
        unsigned char iv[16] = {};
        std::string cipher(policy.size(), '\0');
        mbedtls_aes_context ctx;
        mbedtls_aes_init(&ctx);
        mbedtls_aes_setkey_enc(&ctx, key, 128);
        mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_ENCRYPT, policy.size(), iv,
                              reinterpret_cast<const unsigned char*>(policy.data()),
                              reinterpret_cast<unsigned char*>(cipher.data()));
        mbedtls_aes_free(&ctx);
        if (!foundation::files::writeFileAtomic(file, cipher)) state.SkipWithError("write failed");
        auto back = foundation::files::readFile(file);
        unsigned char iv2[16] = {};
        std::string plain(back->size(), '\0');
        mbedtls_aes_init(&ctx);
        mbedtls_aes_setkey_dec(&ctx, key, 128);
        mbedtls_aes_crypt_cbc(&ctx, MBEDTLS_AES_DECRYPT, back->size(), iv2,
                              reinterpret_cast<const unsigned char*>(back->data()),
                              reinterpret_cast<unsigned char*>(plain.data()));
        mbedtls_aes_free(&ctx);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}

// One policy document naming 200 applications: each gets the whole document
// as its policy and configuration, and a timestamp. BM_UpdatePolicies200Apps
// repeats one document (the usual refresh, where the policy did not change);
// BM_UpdatePolicies200AppsChanged sends a new one each time, so every policy
// and configuration file is replaced.
void updatePolicies200Apps(benchmark::State& state, bool changed) {
    benchRoot();
    foundation::SharedInstances::resetAll();
    veskit::QZSandboxSDK::setAppGroupIdentifier("group.bench");
    std::string apps;
    for (int i = 0; i < 200; ++i) apps += (i ? "," : "") + std::string(R"({"pkg":"com.bench.app)") + std::to_string(i) + "\"}";
    const std::string policy = R"({"content":{"desc":"app-permission","ver":1,"app":[)" + apps + "]}";
    int revision = 0;
    for (auto _ : state) {
        const std::string document = policy + (changed ? R"(,"rev":)" + std::to_string(++revision) : std::string()) + "}";
        if (!veskit::QZSandboxSDK::updatePolicy(document)) state.SkipWithError("update failed");
    }
    state.counters["apps"] = 200;
    state.SetLabel(storageOf(benchRoot()));
}

void BM_UpdatePolicies200Apps(benchmark::State& state) { updatePolicies200Apps(state, false); }
void BM_UpdatePolicies200AppsChanged(benchmark::State& state) { updatePolicies200Apps(state, true); }

}  // namespace

BENCHMARK(BM_ContainerWriteRead4K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawAesWriteRead4K)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePolicies200Apps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdatePolicies200AppsChanged)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
