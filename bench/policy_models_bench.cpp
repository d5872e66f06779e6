// 200 app-permission policy documents (the all-on template, one package name
// each) read from their JSON text into the policy models. The "per_doc"
// counter is the time for one document.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "model/policy/QZAppPermissionDocument.h"
#include "model/policy/QZPolicyModels.h"

namespace {

constexpr int kDocuments = 200;

// Decodes the template once, then gives each of the 200 copies a "content.app" dictionary holding
// only a distinct "pkg". A template that does not decode, or whose root or "content" is not a
// dictionary, is left unchanged. An empty string is used when toJson fails, and such texts make
// the run skip later.
std::vector<std::string> documents() {
    const std::string& base = QZAppPermissionDocument::allOnTemplate();
    auto parsed = QZAppPermissionDocument::decode(base);
    std::vector<std::string> texts;
    for (int i = 0; i < kDocuments; ++i) {
        // A fresh copy each pass, so the "app" written for one document never carries into the
        // next.
        foundation::Value doc = parsed ? *parsed : foundation::Value();
        if (auto* root = doc.asDict()) {
            if (auto* content = (*root)["content"].asDict()) {
                foundation::Value::Dictionary app;
                app["pkg"] = foundation::Value("com.tavrix.app" + std::to_string(i));
                (*content)["app"] = foundation::Value(app);
            }
        }
        texts.push_back(doc.toJson().value_or(""));
    }
    return texts;
}

void BM_ReadPolicyDocuments(benchmark::State& state) {
    const auto texts = documents();
    std::size_t built = 0;
    for (auto _ : state) {
        for (const auto& text : texts) {
            std::string error;
            auto doc = QZAppPermissionDocument::decode(text);
            // A text that does not decode yields a null model without calling the builder.
            auto model = doc ? QZModel::modelWithDictionary<QZModelBaseAppPolicy>(*doc, &error) : nullptr;
            built += model ? 1 : 0;
            benchmark::DoNotOptimize(model);
        }
    }
    // Every document must build on every iteration: 200 × iterations models.
    if (built != texts.size() * state.iterations()) state.SkipWithError("a document did not build");
    // With kIsIterationInvariantRate the 200 documents per iteration become a rate over the
    // elapsed time, and kInvert turns that rate into time per document.
    state.counters["per_doc"] = benchmark::Counter(static_cast<double>(kDocuments),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadPolicyDocuments)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
