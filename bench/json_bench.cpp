// JSON text of about 100 KB (a reply listing applications with their policy
// text) parsed into foundation::Value, against a plain nlohmann parse of the
// same text. Goal: within 1.5x, taken from the interleaved benchmark, where
// both parse in turn in one process and share its load and heap.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/Interleaved.h"
#include "platform/foundation/Value.h"

namespace {

// Adds one application record per pass until the dumped list reaches 100 × 1024 = 102,400 bytes.
// Each pass dumps the whole list again to check its size, so building grows costly with the list,
// but it runs only once through document().
std::string replyDocument() {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; list.dump().size() < 100 * 1024; ++i) {
        // The policy is built as nested JSON and then stored in the record as its dumped string,
        // so the reply carries escaped quotes, a newline and non-ASCII text inside a string value.
        nlohmann::json policy = {
            {"content",
             {{"app", {{"pkg", "com.tavrix.app" + std::to_string(i)}}},
              {"ver", 3},
              {"permission",
               {{"clipboard", {{"ctl", 2}}},
                {"screenshot", {{"ctl", 1}}},
                {"watermark", {{"ctl", 2}, {"text", "内部资料 \"机密\""}, {"alpha", 0.35}}},
                {"vpn", {{"ctl", 1}, {"servers", {"10.0.0.1", "10.0.0.2"}}}}}},
              {"desc", "策略说明\n第二行"}}}};
        list.push_back({
            {"appId", 1000 + i},
            {"appName", "应用 " + std::to_string(i)},
            {"pkgName", "com.tavrix.app" + std::to_string(i)},
            {"versionName", "2." + std::to_string(i % 10) + ".1"},
            {"versionCode", 20100 + i},
            {"engineVersion", "1.4.7"},
            {"platform", 2},
            {"urlScheme", "tavrixapp" + std::to_string(i)},
            {"iconFileId", "f" + std::to_string(i * 7919)},
            {"size", 12.5 + i},
            {"isSandbox", i % 2 == 0},
            {"offShelf", nullptr},
            {"tags", {"office", "mail", "chat"}},
            {"policy", policy.dump()},
        });
    }
    // "total" is the record count the loop reached, and the wrapper makes the final text a little
    // larger than the list alone.
    nlohmann::json reply = {{"code", 10}, {"msg", "成功"}, {"data", {{"total", list.size()}, {"list", list}}}};
    return reply.dump();
}

// A function-local static builds the text once on first use, so all three benchmarks parse the
// same bytes and none of them times the building.
const std::string& document() {
    static const std::string text = replyDocument();
    return text;
}

void BM_ValueFromJson(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) benchmark::DoNotOptimize(foundation::Value::fromJson(text));
    // Bytes per iteration times iterations gives the throughput figure; the same document is
    // parsed on each pass.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["document_bytes"] = static_cast<double>(text.size());
}

void BM_NlohmannParse(benchmark::State& state) {
    const std::string& text = document();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Both parsers in turn, five parses a block; "ratio" is ours over nlohmann's.
void BM_ValueFromJsonVsNlohmannInterleaved(benchmark::State& state) {
    // Ten blocks of five parses a side: 50 parses per parser for each iteration.
    constexpr int kBlocks = 10;
    constexpr int kBlockSize = 5;
    const std::string& text = document();
    bool failed = false;
    bench::interleave(
        state, kBlocks, kBlockSize,
        [&] {
            for (int i = 0; i < kBlockSize; ++i) {
                auto value = foundation::Value::fromJson(text);
                // A failed parse is only remembered here, so every timed block runs whole; the
                // error is reported after interleave returns.
                failed = failed || !value;
                benchmark::DoNotOptimize(value);
            }
        },
        [&] {
            for (int i = 0; i < kBlockSize; ++i) benchmark::DoNotOptimize(nlohmann::json::parse(text));
        },
        "value_per_parse_ms", "nlohmann_per_parse_ms");
    if (failed) state.SkipWithError("the document did not parse");
    // Counts 2 parsers × 10 blocks × 5 parses = 100 parses of the text per iteration.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 2 * kBlocks * kBlockSize * text.size()));
}

}  // namespace

BENCHMARK(BM_ValueFromJson);
BENCHMARK(BM_NlohmannParse);
BENCHMARK(BM_ValueFromJsonVsNlohmannInterleaved)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
