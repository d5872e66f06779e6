// 1,000 validator matches per iteration: the mobile-number and password
// patterns the login and password screens run on every edit.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "utility/string/NSStringChinese.h"
#include "utility/string/QZPhoneValidateObject.h"

namespace {

// Built once on first call: ten texts mixing eleven-digit numbers, a ten-digit one, passwords with
// and without symbols, Chinese text, spaces and symbols only.
const std::vector<std::string>& samples() {
    static const std::vector<std::string> texts = {
        "13912345678", "12912345678", "abc123", "abc12#", "Passw0rd!", "1391234567", "中文密码abc", "19912345678",
        "a b c d e f", "~!@#$%^&*()_",
    };
    return texts;
}

void BM_ValidatorMatches(benchmark::State& state) {
    const auto& texts = samples();
    for (auto _ : state) {
        int hits = 0;
        // Steps of 5 give 200 rounds of five checks, 1,000 calls; (i / 5) % 10 cycles the ten
        // samples twenty times, so i = 45 is round 9 and uses texts[9].
        for (int i = 0; i < 1000; i += 5) {
            const std::string& text = texts[(i / 5) % texts.size()];
            hits += QZPhoneValidateObject::validateMobileNoStrict(text);
            hits += QZPhoneValidateObject::validateMobile(text);
            hits += QZPhoneValidateObject::checkPassWord(text);
            hits += QZPhoneValidateObject::validateComplexPassword(text);
            hits += NSStringChinese::isChinese(text);
        }
        // Keeps the summed results live so the calls are not optimized away.
        benchmark::DoNotOptimize(hits);
    }
    // 1,000 matches per iteration, as counted above.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ValidatorMatches)->Unit(benchmark::kMicrosecond);

void BM_PasswordClasses(benchmark::State& state) {
    const auto& texts = samples();
    for (auto _ : state) {
        int sum = 0;
        // One check per text here, so 1,000 rounds cycle the samples a hundred times.
        for (int i = 0; i < 1000; ++i) sum += QZPhoneValidateObject::checkIsHaveNumAndLetter(texts[i % texts.size()]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PasswordClasses)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
