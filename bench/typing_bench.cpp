// Typing into the my-settings entry fields, one character an edit as the
// keyboard and the console's `type` do: every edit goes through the field's
// restriction (digits only on the phone screen, no CJK ideographs on the mail
// screen). The time of a whole typed line of n characters should grow with n,
// not with n squared; a paste of a long run is one edit filtered in one pass.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchDevice.h"
#include "controllers/setting/mySettingVC/QZPhoneSettingViewController.h"
#include "platform/ui/Window.h"

namespace {

struct Screen {
    bench::BenchDevice device{"typing-bench"};
    std::shared_ptr<QZEntrySettingViewController> screen;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<ui::TextField> field;

    explicit Screen(std::shared_ptr<QZEntrySettingViewController> shown) : screen(std::move(shown)) {
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        bench::BenchDevice::settle();
        field = screen->entryView()->textFieldPS();
    }

    // An empty field being edited (the other screen's window may have taken the keyboard).
    bool emptied() {
        window->makeKeyAndVisible();
        field->setText("");
        return field->becomeFirstResponder();
    }
};

Screen& phone() {
    static Screen s(std::make_shared<QZPhoneSettingViewController>());
    return s;
}

Screen& mail() {
    static Screen s(std::make_shared<QZMailSettingVCViewController>());
    return s;
}

// Types the text's characters one by one into an emptied field.
void typeLine(benchmark::State& state, Screen& s, const std::string& line, std::size_t kept) {
    for (auto _ : state) {
        state.PauseTiming();
        if (!s.emptied()) state.SkipWithError("the field cannot be edited");
        state.ResumeTiming();
        for (std::size_t p = 0; p < line.size();) {
            auto c = static_cast<unsigned char>(line[p]);
            std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            s.field->insertText(line.substr(p, n));
            p += n;
        }
    }
    if (s.field->text().size() != kept) state.SkipWithError("the field kept another text");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_TypePhoneDigits(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string digits;
    for (std::size_t i = 0; i < n; ++i) digits += static_cast<char>('0' + i % 10);
    typeLine(state, phone(), digits, n);
}
BENCHMARK(BM_TypePhoneDigits)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every fourth character an ideograph, which the mail field drops.
void BM_TypeMailMixed(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    std::string text;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char* c = i % 4 == 3 ? "中" : i % 4 == 1 ? "@" : "a";
        text += c;
        if (i % 4 != 3) ++kept;
    }
    typeLine(state, mail(), text, kept);
}
BENCHMARK(BM_TypeMailMixed)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One paste of 1 MiB, digits with a letter every eighth byte.
void BM_PastePhoneMiB(benchmark::State& state) {
    auto& s = phone();
    std::string run(1 << 20, '5');
    for (std::size_t i = 7; i < run.size(); i += 8) run[i] = 'x';
    for (auto _ : state) {
        state.PauseTiming();
        if (!s.emptied()) state.SkipWithError("the field cannot be edited");
        state.ResumeTiming();
        s.field->insertText(run);
    }
    if (s.field->text().size() != run.size() / 8 * 7) state.SkipWithError("the field kept another text");
}
BENCHMARK(BM_PastePhoneMiB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
