#pragma once

// What the application and a page process say to each other over their
// socket: frames of a kind and a length, then the fields, each in the machine's
// own byte order (both ends run on one machine). A reader that finds a frame
// of an unknown kind, a length past kLargestFrame or fields that do not fill
// the frame exactly takes the answer as malformed.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Builds under a sanitizer, which hold memory back for their checks and slow
// the engine and the code around it down some five to ten times (address and
// thread alike); unoptimized builds run the code around the engine's calls some
// three times slower. The page process's budgets are scaled by as much.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define LUMENHALL_PAGE_SANITIZED 10
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define LUMENHALL_PAGE_SANITIZED 10
#endif
#endif

namespace ui::pagewire {

#if defined(LUMENHALL_PAGE_SANITIZED)
constexpr int kSlowdown = LUMENHALL_PAGE_SANITIZED;
constexpr std::uint64_t kMemoryScale = 4;
#elif !defined(__OPTIMIZE__)
constexpr int kSlowdown = 3;
constexpr std::uint64_t kMemoryScale = 1;
#else
constexpr int kSlowdown = 1;
constexpr std::uint64_t kMemoryScale = 1;
#endif

// How the page process ends when it cannot go on (its exit status).
constexpr int kExitBadQuestion = 3;
constexpr int kExitOutOfMemory = 4;

enum class Kind : std::uint32_t {
    // application -> page process
    Open = 1,  // address, whole bytes, html
    Text = 2,  // (nothing)
    Draw = 3,  // see DrawRequest in PageProcess.cpp
    // page process -> application
    Log = 11,     // level, tag, file, line, function, message
    TextIs = 12,  // the text
    Drawn = 13,   // 1 drawn, 0 not
};

// A frame's header and its largest body: a page's text is at most its HTML,
// which is bounded far below this.
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kLargestFrame = 16u << 20;

inline bool knownKind(std::uint32_t kind) {
    return (kind >= 1 && kind <= 3) || (kind >= 11 && kind <= 13);
}

class Writer {
public:
    Writer& u32(std::uint32_t v) { return raw(&v, sizeof v); }
    Writer& u64(std::uint64_t v) { return raw(&v, sizeof v); }
    Writer& f64(double v) { return raw(&v, sizeof v); }
    Writer& text(std::string_view v) {
        u64(v.size());
        body_.append(v.data(), v.size());
        return *this;
    }
    // The whole frame: header, then the fields written so far.
    std::string frame(Kind kind) const {
        std::string out(kHeaderBytes, '\0');
        const auto k = static_cast<std::uint32_t>(kind);
        const auto n = static_cast<std::uint32_t>(body_.size());
        std::memcpy(out.data(), &k, 4);
        std::memcpy(out.data() + 4, &n, 4);
        return out + body_;
    }

private:
    Writer& raw(const void* p, std::size_t n) {
        body_.append(static_cast<const char*>(p), n);
        return *this;
    }
    std::string body_;
};

// Reads the fields of one frame's body; any field past its end makes it bad.
class Reader {
public:
    explicit Reader(std::string_view body) : in_(body) {}
    std::uint32_t u32() { return raw<std::uint32_t>(); }
    std::uint64_t u64() { return raw<std::uint64_t>(); }
    double f64() { return raw<double>(); }
    std::string text() {
        const auto n = u64();
        if (!ok_ || n > in_.size()) return fail<std::string>();
        std::string v(in_.substr(0, static_cast<std::size_t>(n)));
        in_.remove_prefix(static_cast<std::size_t>(n));
        return v;
    }
    // Every field read, and nothing left over.
    bool whole() const { return ok_ && in_.empty(); }

private:
    template <typename T>
    T raw() {
        if (!ok_ || in_.size() < sizeof(T)) return fail<T>();
        T v;
        std::memcpy(&v, in_.data(), sizeof v);
        in_.remove_prefix(sizeof v);
        return v;
    }
    template <typename T>
    T fail() {
        ok_ = false;
        in_ = {};
        return T{};
    }
    std::string_view in_;
    bool ok_ = true;
};

// A draw: the page's rectangle in the drawing's user space, and how that
// space lands on the pixels of the box handed over in shared memory (the
// transformation and the device scale and offset of the surface drawn into,
// the offset moved to the box's corner). `clips`: the clip as pixel-aligned
// rectangles of user space, drawn within; none when it cannot be so put, and
// the application then lays the box back through its own clip.
struct DrawRequest {
    double x = 0, y = 0, width = 0, height = 0;
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    std::uint32_t boxWidth = 0, boxHeight = 0, stride = 0, format = 0;
    bool clipped = false;
    struct Box {
        double x, y, width, height;
    };
    std::vector<Box> clips;

    std::string frame() const {
        Writer w;
        for (double v : {x, y, width, height, xx, yx, xy, yy, x0, y0, scaleX, scaleY, offsetX, offsetY}) w.f64(v);
        w.u32(boxWidth).u32(boxHeight).u32(stride).u32(format).u32(clipped ? 1 : 0).u32(std::uint32_t(clips.size()));
        for (const auto& c : clips) w.f64(c.x).f64(c.y).f64(c.width).f64(c.height);
        return w.frame(Kind::Draw);
    }
    static std::optional<DrawRequest> read(std::string_view body) {
        Reader r(body);
        DrawRequest d;
        for (double* v : {&d.x, &d.y, &d.width, &d.height, &d.xx, &d.yx, &d.xy, &d.yy, &d.x0, &d.y0, &d.scaleX,
                          &d.scaleY, &d.offsetX, &d.offsetY})
            *v = r.f64();
        d.boxWidth = r.u32();
        d.boxHeight = r.u32();
        d.stride = r.u32();
        d.format = r.u32();
        d.clipped = r.u32() != 0;
        const auto count = r.u32();
        for (std::uint32_t i = 0; i < count && i < 4096; ++i) d.clips.push_back({r.f64(), r.f64(), r.f64(), r.f64()});
        if (!r.whole()) return std::nullopt;
        return d;
    }
};

struct Frame {
    Kind kind;
    std::string body;
};

// Takes the first whole frame off the front of `buffer`: nullopt while it has
// not all arrived, or (with `fault` saying why) when its header is not one.
inline std::optional<Frame> takeFrame(std::string& buffer, std::string& fault) {
    if (buffer.size() < kHeaderBytes) return std::nullopt;
    std::uint32_t kind = 0, length = 0;
    std::memcpy(&kind, buffer.data(), 4);
    std::memcpy(&length, buffer.data() + 4, 4);
    if (!knownKind(kind)) {
        fault = "its answer was malformed";
        return std::nullopt;
    }
    if (length > kLargestFrame) {
        fault = "its answer was larger than " + std::to_string(kLargestFrame >> 20) + " MiB";
        return std::nullopt;
    }
    if (buffer.size() < kHeaderBytes + length) return std::nullopt;
    Frame frame{static_cast<Kind>(kind), buffer.substr(kHeaderBytes, length)};
    buffer.erase(0, kHeaderBytes + length);
    return frame;
}

}  // namespace ui::pagewire
