// The page process's side of PageProcess: one page's engine, serving the
// application's questions until it closes the socket.

#include <cairo.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/ui/PageEngine.h"
#include "platform/ui/PageProcess.h"
#include "platform/ui/PageWire.h"

namespace ui {

namespace {

using pagewire::Kind;

constexpr int kSocket = 3;
constexpr int kPixels = 4;

std::mutex writing;

bool writeAll(const std::string& bytes) {
    std::lock_guard lock(writing);
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(kSocket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(char* into, std::size_t bytes) {
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = recv(kSocket, into + got, bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The next question, or nullopt when the application closed the socket (or
// sent what is no question).
std::optional<pagewire::Frame> nextQuestion() {
    char header[pagewire::kHeaderBytes];
    if (!readAll(header, sizeof header)) return std::nullopt;
    std::string buffer(header, sizeof header);
    std::uint32_t length = 0;
    std::memcpy(&length, header + 4, 4);
    if (length > pagewire::kLargestFrame) return std::nullopt;
    buffer.resize(sizeof header + length);
    if (!readAll(buffer.data() + sizeof header, length)) return std::nullopt;
    std::string fault;
    return pagewire::takeFrame(buffer, fault);
}

// The engine's log lines go to the application, which writes them to its log.
class ForwardingSink final : public foundation::LogSink {
public:
    bool accepts(int) const override { return true; }
    void write(const foundation::LogRecord& record, std::string_view message) override {
        (void)writeAll(pagewire::Writer()
                           .u32(static_cast<std::uint32_t>(record.level))
                           .text(record.tag)
                           .text(record.file)
                           .u32(static_cast<std::uint32_t>(record.line))
                           .text(record.function)
                           .text(message)
                           .frame(Kind::Log));
    }
};

bool drawInto(PageEngine& engine, const pagewire::DrawRequest& request) {
    const std::size_t bytes = std::size_t(request.stride) * request.boxHeight;
    if (bytes == 0) {
        // Nothing of it shows: laid out all the same, as a draw does.
        cairo_surface_t* none = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(none);
        cairo_rectangle(cr, 0, 0, 0, 0);
        cairo_clip(cr);
        const bool drawn = engine.draw(cr, Rect(request.x, request.y, request.width, request.height));
        cairo_destroy(cr);
        cairo_surface_destroy(none);
        return drawn;
    }
    const auto format = cairo_format_t(request.format);
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        request.stride != std::uint32_t(cairo_format_stride_for_width(format, int(request.boxWidth))))
        return false;
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, kPixels, 0);
    if (data == MAP_FAILED) return false;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data), format,
                                                                   int(request.boxWidth), int(request.boxHeight),
                                                                   int(request.stride));
    cairo_surface_set_device_scale(surface, request.scaleX, request.scaleY);
    cairo_surface_set_device_offset(surface, request.offsetX, request.offsetY);
    cairo_t* cr = cairo_create(surface);
    cairo_matrix_t m{request.xx, request.yx, request.xy, request.yy, request.x0, request.y0};
    cairo_set_matrix(cr, &m);
    if (request.clipped) {
        for (const auto& c : request.clips) cairo_rectangle(cr, c.x, c.y, c.width, c.height);
        cairo_clip(cr);
    }
    const bool drawn = engine.draw(cr, Rect(request.x, request.y, request.width, request.height));
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    munmap(data, bytes);
    return drawn;
}

// Loads the drawing libraries, the font configuration and the usual font by
// drawing a small page while no page waits yet: the process is started ahead
// of its page, so that a page's first draw does not pay for them.
void warmUp() {
    PageEngine engine("<p>x</p>", "about:blank");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(surface);
    (void)engine.draw(cr, Rect(0, 0, 16, 16));
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

int servePageProcess(int argc, char** argv) {
    pid_t parent = 0;
    [[maybe_unused]] unsigned long long memory = 0;  // unused under the sanitizers
    bool ahead = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--parent") == 0) parent = static_cast<pid_t>(std::atol(argv[i + 1]));
        if (std::strcmp(argv[i], "--memory") == 0) memory = std::strtoull(argv[i + 1], nullptr, 10);
    }
    for (int i = 1; i < argc; ++i) ahead = ahead || std::strcmp(argv[i], "--ahead") == 0;
    // Ends with the application, even in the middle of a page.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (parent <= 0 || getppid() != parent) return 2;
#ifndef LUMENHALL_PAGE_SANITIZED
    // A hard stop under the bound the application watches: an allocation past
    // it fails here at once, however fast the page asks for it.
    if (memory > 0) {
        const rlim_t cap = static_cast<rlim_t>(memory) * 4;
        rlimit limit{cap, cap};
        (void)setrlimit(RLIMIT_AS, &limit);
    }
#endif
    if (ahead) warmUp();
    static ForwardingSink sink;
    // The sink the library installed as it loaded is never destroyed (lines may
    // come while the process exits): held here, it stays reachable.
    [[maybe_unused]] static foundation::LogSink* const replaced = foundation::installLogSink(&sink);

    std::unique_ptr<PageEngine> engine;
    while (auto question = nextQuestion()) {
        pagewire::Reader r(question->body);
        std::string answer;
        try {
            if (question->kind == Kind::Open) {
                auto address = r.text();
                const auto whole = r.u64();
                auto html = r.text();
                if (!r.whole() || engine) return pagewire::kExitBadQuestion;
                engine = std::make_unique<PageEngine>(std::move(html), std::move(address), std::size_t(whole));
                continue;
            }
            if (!engine) return pagewire::kExitBadQuestion;
            if (question->kind == Kind::Text) {
                answer = pagewire::Writer().text(engine->text()).frame(Kind::TextIs);
            } else if (question->kind == Kind::Draw) {
                auto request = pagewire::DrawRequest::read(question->body);
                if (!request) return pagewire::kExitBadQuestion;
                answer = pagewire::Writer().u32(drawInto(*engine, *request) ? 1 : 0).frame(Kind::Drawn);
            } else {
                return pagewire::kExitBadQuestion;
            }
        } catch (const std::bad_alloc&) {
            return pagewire::kExitOutOfMemory;
        }
        if (!writeAll(answer)) return 0;
    }
    return 0;
}

}  // namespace ui
