#include "platform/ui/TextMeasure.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/dispatch/RunLoop.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/ui/PangoText.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr std::string_view kFileHeader = "lumenhall text metrics 1\n";
constexpr std::size_t kMaxEntries = 2000;             // the most recently used are kept
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;  // a larger file is not read
constexpr auto kSaveDelay = std::chrono::seconds(2);
// The first sizes taken from the file at a launch are measured again, a moment
// later: after the first screen, so that a launch whose texts were measured
// before still loads no fonts on its way to it.
constexpr std::size_t kCheckedSizes = 8;
constexpr auto kCheckDelay = std::chrono::seconds(1);

struct Entry {
    Size size;
    std::uint64_t lastUse = 0;  // 0: read from the file, not used since
    std::size_t rank = 0;       // place in the file (most recently used first); 0: measured by this process
    bool checked = false;       // read from the file and queued to be measured again
};

// A size read from the file, to be measured again: its size there and the measure, which owns what it measures.
struct Check {
    Size size;
    std::function<Size()> measure;
};

// Sizes measured with the fonts, by what was measured; optionally kept in a file. A shared
// instance, so that each test starts with none.
struct Cache {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
    std::uint64_t uses = 0;
    std::filesystem::path file;
    std::string stamp;  // of the fonts, read once a file is named
    bool dirty = false;
    bool savePosted = false;
    std::vector<Check> checks;  // queued, not measured yet
    std::size_t checksQueued = 0;
    bool checkPosted = false;
};

Cache& cache() { return foundation::SharedInstances::get<Cache>(); }

// A measurer installed in place of the fonts (tests).
struct Installed {
    std::mutex mutex;
    TextMeasure::Measurer measurer;
};
Installed& installed() {
    static Installed i;
    return i;
}

void appendNumber(std::string& key, double v) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    key.append(buffer, result.ptr);
    key += ',';
}

void appendFont(std::string& key, const Font& font) {
    key += font.name;
    key += '\x1f';
    appendNumber(key, font.size);
    key += font.bold ? 'B' : 'R';
}

// What a measure depends on, and the text last (after a NUL).
std::string measureKey(const std::string& text, const TextSetting& s) {
    std::string key = "M";
    appendFont(key, s.font);
    for (double v : {s.width, double(s.maxLines), s.maxHeight, double(int(s.lineBreak)), s.lineSpacing, s.fontScale})
        appendNumber(key, v);
    if (s.attributes) {
        for (const auto& run : s.attributes->runs()) {
            const auto& a = run.attributes;
            if (!a.font && !a.kern) continue;
            appendNumber(key, double(run.range.location));
            appendNumber(key, double(run.range.length));
            if (a.font) {
                key += 'F';
                appendFont(key, *a.font);
            }
            if (a.kern) {
                key += 'K';
                appendNumber(key, *a.kern);
            }
        }
    }
    key += '\0';
    key += text;
    return key;
}

// Sizes added are written a moment later, once for all that come in the meantime (a list
// that scrolls in new texts does not write the file for each).
void postSave(Cache& c) {
    if (c.file.empty() || c.savePosted) return;
    c.savePosted = true;
    dispatch::mainloop::after(kSaveDelay, [] { TextMeasure::saveCache(); });
}

void checkFileSizes();

void postCheck(Cache& c) {
    if (c.checkPosted) return;
    c.checkPosted = true;
    dispatch::mainloop::after(kCheckDelay, [] { checkFileSizes(); });
}

// The cached size for `key`; `fresh()` makes the measure of what the key stands
// for (owning what it measures), which runs when the size is missing, or later
// when it is one of the first sizes taken from the file. Under the lock.
template <typename Fresh>
Size cached(Cache& c, std::string key, Fresh fresh) {
    auto it = c.entries.find(key);
    if (it == c.entries.end()) {
        it = c.entries.emplace(std::move(key), Entry{fresh()()}).first;
        c.dirty = true;
        postSave(c);
    } else if (it->second.rank != 0 && !it->second.checked && c.checksQueued < kCheckedSizes) {
        it->second.checked = true;
        ++c.checksQueued;
        c.checks.push_back({it->second.size, fresh()});
        postCheck(c);
    }
    it->second.lastUse = ++c.uses;
    return it->second.size;
}

void layOutAgain(View& view) {
    view.setNeedsLayout();
    view.setNeedsDisplay();
    for (const auto& subview : view.subviews()) layOutAgain(*subview);
}

std::string sizeText(const Size& size) {
    std::string text;
    appendNumber(text, size.width);
    text.back() = ' ';
    text += "x ";
    appendNumber(text, size.height);
    text.pop_back();
    return text;
}

// Measures the queued sizes from the file again. A size that differs makes the
// whole file damaged: every size read from it is dropped, the file is written
// again from new measures, and every window lays its views out and draws them
// again, since their texts may have been sized from the file. Main thread (the
// fonts' measure).
void checkFileSizes() {
    auto& c = cache();
    std::vector<Check> checks;
    {
        std::lock_guard lock(c.mutex);
        c.checkPosted = false;
        checks.swap(c.checks);
    }
    std::optional<Size> measured;
    const auto wrong = std::find_if(checks.begin(), checks.end(), [&](const Check& check) {
        measured = check.measure();
        return *measured != check.size;
    });
    if (wrong == checks.end()) return;
    std::string name;
    {
        std::lock_guard lock(c.mutex);
        std::erase_if(c.entries, [](const auto& entry) { return entry.second.rank != 0; });
        c.checks.clear();
        c.checksQueued = kCheckedSizes;
        c.dirty = true;
        postSave(c);
        name = c.file.filename().string();
    }
    PLATFORM_LOG(foundation::LogLevel::Warning, "text metrics unlike the fonts' measure (" + sizeText(wrong->size) +
                                                    " measures " + sizeText(*measured) + "), measured again: " + name);
    for (const auto& window : Window::allWindows()) layOutAgain(*window);
}

// A number of `in` up to the character `end` (both taken off `in`): a length is a whole
// number of bytes, a size a decimal number.
template <typename Number>
bool readNumber(std::string_view& in, Number& out, char end) {
    auto result = std::from_chars(in.data(), in.data() + in.size(), out);
    if (result.ec != std::errc() || result.ptr == in.data() + in.size() || *result.ptr != end) return false;
    in.remove_prefix(std::size_t(result.ptr - in.data()) + 1);
    return true;
}

// A size the file keeps: one that can be the measure of what its key measures.
// Measures are whole points (rounded up), from 0 to below 100,000 points. A
// screen is some thousand points across, so the bound leaves room for long texts
// on many screens, and it keeps far inside what the sizes turn into when drawn
// (Pango's int units of 1/1024 point end at 2,097,151 points). A text (key "M",
// the text after a NUL) is at least a point wide and high; an empty one measures
// 0 x 0 without the cache, so no file holds one. A line (key "L") is at least a
// point high and has no width. A file that holds another size is damaged; a
// measure that is not kept (beyond the bound, a text drawn 0 wide) is not
// written (it is measured again when shown).
bool isKeptSize(std::string_view key, const Size& size) {
    constexpr double kLargestSize = 100000;
    auto points = [](double v) { return std::isfinite(v) && !std::signbit(v) && v < kLargestSize && std::floor(v) == v; };
    if (key.empty() || !points(size.width) || !points(size.height) || size.height < 1) return false;
    if (key.front() == 'L') return size.width == 0;
    const auto text = key.find('\0');
    return key.front() == 'M' && text != std::string_view::npos && text + 1 < key.size() && size.width >= 1;
}

// The entries of a cache file: the header, the stamp line, then for each entry
// "<key bytes> <width> <height>\n<key>\n". False when the file does not read so, or
// when a length or size is not one that a saved file holds.
bool parseFile(std::string_view in, const std::string& stamp, std::vector<std::pair<std::string, Size>>& out) {
    if (in.substr(0, kFileHeader.size()) != kFileHeader) return false;
    in.remove_prefix(kFileHeader.size());
    const auto stampEnd = in.find('\n');
    if (stampEnd == std::string_view::npos || in.substr(0, stampEnd) != stamp) return false;
    in.remove_prefix(stampEnd + 1);
    while (!in.empty()) {
        std::size_t length = 0;
        double width = 0, height = 0;
        if (!readNumber(in, length, ' ') || !readNumber(in, width, ' ') || !readNumber(in, height, '\n')) return false;
        if (length < 1 || length >= in.size() || in[length] != '\n') return false;
        if (!isKeptSize(in.substr(0, length), {width, height})) return false;
        out.emplace_back(std::string(in.substr(0, length)), Size{width, height});
        in.remove_prefix(length + 1);
    }
    return true;
}

TextMeasure::Measurer installedMeasurer() {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    return i.measurer;
}

}  // namespace

Size TextMeasure::measure(const std::string& text, const Font& font, double maxWidth, int maxLines) {
    return measure(text, TextSetting::plain(font, maxWidth, maxLines));
}

Size TextMeasure::measure(const std::string& text, const TextSetting& setting) {
    if (text.empty()) return {0, 0};
    if (auto measurer = installedMeasurer()) {
        Font font = setting.font;
        if (setting.attributes && !setting.attributes->runs().empty() && setting.attributes->runs().front().attributes.font)
            font = *setting.attributes->runs().front().attributes.font;
        font.size *= setting.fontScale;
        return measurer(text, font, setting.width, setting.maxLines);
    }
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    return cached(c, measureKey(text, setting), [&] {
        std::optional<AttributedString> attributes;
        if (setting.attributes) attributes = *setting.attributes;
        return [text, setting = setting, attributes = std::move(attributes)]() mutable {
            setting.attributes = attributes ? &*attributes : nullptr;
            return PangoTextMeasure::measure(text, setting);
        };
    });
}

double TextMeasure::lineHeight(const Font& font) {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    std::string key = "L";
    appendFont(key, font);
    return cached(c, std::move(key), [&] {
               return [font] { return Size{0, PangoTextMeasure::lineHeight(font)}; };
           }).height;
}

void TextMeasure::setMeasurer(Measurer measurer) {
    auto& i = installed();
    std::lock_guard lock(i.mutex);
    i.measurer = std::move(measurer);
}

void TextMeasure::keepCacheIn(const std::filesystem::path& file) {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.file = file;
    c.savePosted = false;
    if (c.stamp.empty()) c.stamp = PangoTextMeasure::fontsStamp();
    std::string why;
    auto bytes = foundation::files::readRegularFile(file, kMaxFileBytes, why);
    if (!bytes) {
        if (foundation::files::exists(file)) PLATFORM_LOG(foundation::LogLevel::Warning, "text metrics not read: " + why);
        c.dirty = !c.entries.empty();
        if (c.dirty) postSave(c);
        return;
    }
    std::vector<std::pair<std::string, Size>> read;
    if (!parseFile(*bytes, c.stamp, read)) {
        PLATFORM_LOG(foundation::LogLevel::Info, "text metrics of other fonts or damaged, measured again: " +
                                                     file.filename().string());
        c.dirty = true;
        postSave(c);
        return;
    }
    std::size_t rank = 0;
    for (auto& [key, size] : read) c.entries.try_emplace(std::move(key), Entry{size, 0, ++rank});
    if (c.entries.size() > read.size()) {  // measured before the file was named
        c.dirty = true;
        postSave(c);
    }
}

void TextMeasure::saveCache() {
    std::string bytes;
    std::filesystem::path file;
    {
        auto& c = cache();
        std::lock_guard lock(c.mutex);
        c.savePosted = false;
        if (c.file.empty() || !c.dirty) return;
        std::vector<const std::pair<const std::string, Entry>*> order;
        order.reserve(c.entries.size());
        for (const auto& entry : c.entries)
            if (isKeptSize(entry.first, entry.second.size)) order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) {
            if (a->second.lastUse != b->second.lastUse) return a->second.lastUse > b->second.lastUse;
            return a->second.rank < b->second.rank;
        });
        if (order.size() > kMaxEntries) order.resize(kMaxEntries);
        bytes.append(kFileHeader);
        bytes += c.stamp;
        bytes += '\n';
        for (const auto* entry : order) {
            bytes += std::to_string(entry->first.size());
            bytes += ' ';
            std::string numbers;
            appendNumber(numbers, entry->second.size.width);
            numbers.back() = ' ';
            appendNumber(numbers, entry->second.size.height);
            numbers.back() = '\n';
            bytes += numbers;
            bytes += entry->first;
            bytes += '\n';
        }
        file = c.file;
        c.dirty = false;
    }
    if (!foundation::files::writeFileAtomic(file, bytes))
        PLATFORM_LOG(foundation::LogLevel::Warning, "text metrics not written: " + file.string());
}

std::filesystem::path TextMeasure::deviceCacheFile() {
    return foundation::sandbox::device() / "System" / "Library" / "Caches" / "TextMetrics";
}

}  // namespace ui
