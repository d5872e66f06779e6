#include "platform/ui/PageProcess.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/ui/PageEngine.h"
#include "platform/ui/PageWire.h"

extern char** environ;

namespace ui {

namespace {

using namespace std::chrono_literals;
using pagewire::Kind;

using pagewire::kMemoryScale;
using pagewire::kSlowdown;

// A plain page's text and first draw take some tens of milliseconds of CPU
// (its process's start included); the costliest pages that must draw (a page
// at the page bound, 256 KiB of paragraphs, or one naming pictures up to every
// picture bound) some four to six hundred on a quiet machine, and up to a
// second on one loaded three times over, where shared caches and cores slow
// every process down. Two seconds keep twice that, and are about what a person
// waits for a page before giving up on it.
constexpr std::chrono::nanoseconds kCpuBudget = 2s * kSlowdown;
// By the clock: generous, for a machine so loaded that a process gets a
// thirtieth of a core, and only so that a stopped process never holds the
// application for good.
constexpr std::chrono::nanoseconds kWallBound = 30s * kSlowdown;
constexpr std::uint64_t kMemoryBound = (512ull << 20) * kMemoryScale;
// How often the process's CPU time and memory are looked at while it works.
constexpr int kLookEveryMs = 10;
// The log lines one answer may bring, each at most this long.
constexpr std::size_t kLogLinesPerAnswer = 1000;

std::string seconds(std::chrono::nanoseconds n) {
    const double s = std::chrono::duration<double>(n).count();
    char text[32];
    std::snprintf(text, sizeof text, s == std::floor(s) ? "%.0f" : "%.1f", s);
    return text;
}

std::chrono::nanoseconds cpuTimeOf(pid_t pid) {
    clockid_t clock;
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return 0ns;
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

std::uint64_t residentBytesOf(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// How a process that was waited for ended, as a clause.
std::string endOf(int status) {
    if (WIFSIGNALED(status))
        return "it was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    if (WIFEXITED(status) && WEXITSTATUS(status) == pagewire::kExitOutOfMemory) return "it ran out of memory";
    if (WIFEXITED(status)) return "it ended with status " + std::to_string(WEXITSTATUS(status));
    return "it ended";
}

// A descriptor moved above the standard ones and the two the page process
// gets, so that placing those in the child never overwrites it.
int above(int fd) {
    if (fd < 0 || fd >= 10) return fd;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    close(fd);
    return moved;
}

// The process is reaped in the background once it ended by itself, or, when
// it does not within a few seconds of its socket closing, after being killed:
// its sanitizer checks at exit must not hold the main thread.
void reapLater(pid_t pid) {
    const int handle = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    std::thread([pid, handle] {
        if (handle >= 0) {
            pollfd p{handle, POLLIN, 0};
            int ready;
            do ready = poll(&p, 1, 5000 * kSlowdown);
            while (ready < 0 && errno == EINTR);
            if (ready == 0) kill(pid, SIGKILL);
            close(handle);
        } else {
            kill(pid, SIGKILL);
        }
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// A page process just started: its socket and shared memory, or why it could not start.
struct Started {
    pid_t pid = -1;
    int socket = -1;
    int pixels = -1;
    std::string error;

    void close() {
        if (socket >= 0) ::close(socket);
        if (pixels >= 0) ::close(pixels);
        socket = pixels = -1;
    }
};

// `ahead`: started ahead of its page, it loads its libraries and fonts while it waits.
Started spawn(const std::string& path, bool ahead) {
    Started started;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        started.error = std::strerror(errno);
        return started;
    }
    started.socket = above(pair[0]);
    const int theirs = above(pair[1]);
    started.pixels = above(memfd_create("page pixels", MFD_CLOEXEC));
    const std::string parent = std::to_string(getpid());
    const std::string memory = std::to_string(kMemoryBound);
    char* argv[] = {const_cast<char*>("lumenhall-page"), const_cast<char*>("--parent"), const_cast<char*>(parent.c_str()),
                    const_cast<char*>("--memory"), const_cast<char*>(memory.c_str()),
                    ahead ? const_cast<char*>("--ahead") : nullptr, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);  // nothing the engine prints reaches the application's output
    posix_spawn_file_actions_adddup2(&actions, theirs, 3);
    if (started.pixels >= 0) posix_spawn_file_actions_adddup2(&actions, started.pixels, 4);
    posix_spawn_file_actions_addclosefrom_np(&actions, 5);
    const int spawned = theirs < 0 || started.socket < 0 || started.pixels < 0
                            ? EMFILE
                            : posix_spawn(&started.pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (theirs >= 0) ::close(theirs);
    if (spawned != 0) {
        started.close();
        started.pid = -1;
        started.error = std::strerror(spawned);
        return started;
    }
    fcntl(started.socket, F_SETFL, fcntl(started.socket, F_GETFL) | O_NONBLOCK);
    return started;
}

// The page process started ahead for the next page, as a phone's web view
// keeps one: it loads its libraries and fonts while nothing waits for it, so
// that a page's first draw does not pay for the process's start. One for
// the application, started at a page's draw (a launch that only reads a
// page's text starts none), never ended by it: it ends with the application.
struct Spare {
    std::mutex mutex;
    std::optional<Started> process;  // guarded by mutex
    std::string program;             // what it runs; guarded by mutex

    static Spare& shared() {
        static Spare* const spare = new Spare;  // outlives every page: never destroyed
        return *spare;
    }
    // Gives up the process held, if any: ended at once, as it holds no page.
    void drop() {
        if (!process) return;
        process->close();
        kill(process->pid, SIGKILL);
        reapLater(process->pid);
        process.reset();
    }
};

// The process started ahead when it runs `path` and still lives.
std::optional<Started> takeSpare(const std::string& path) {
    auto& spare = Spare::shared();
    std::lock_guard lock(spare.mutex);
    if (!spare.process) return std::nullopt;
    if (spare.program != path) {  // another program asked for
        spare.drop();
        return std::nullopt;
    }
    int status = 0;
    if (waitpid(spare.process->pid, &status, WNOHANG) != 0) {  // it ended, and is reaped now
        spare.process->close();
        spare.process.reset();
        return std::nullopt;
    }
    return std::exchange(spare.process, std::nullopt);
}

// Starts a process ahead for the next page, unless one that runs `path` waits already.
void startSpare(const std::string& path) {
    auto& spare = Spare::shared();
    std::lock_guard lock(spare.mutex);
    if (spare.process && spare.program == path) return;
    spare.drop();
    auto started = spawn(path, true);
    if (!started.error.empty()) return;  // the next page starts its own, and says why if it cannot
    spare.process = std::move(started);
    spare.program = path;
}

}  // namespace

std::chrono::nanoseconds PageProcess::cpuBudget() { return kCpuBudget; }
std::chrono::nanoseconds PageProcess::wallBound() { return kWallBound; }
std::uint64_t PageProcess::memoryBound() { return kMemoryBound; }

std::string PageProcess::program() {
    if (const char* named = std::getenv("LUMENHALL_PAGE_ENGINE"); named && *named) return named;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&PageProcess::program), &info) == 0 || !info.dli_fname) return "lumenhall-page";
    std::error_code error;
    auto library = std::filesystem::canonical(info.dli_fname, error);
    if (error) library = info.dli_fname;
    return (library.parent_path() / "lumenhall-page").string();
}

PageProcess::PageProcess(std::string html, std::string address, std::size_t wholeBytes)
    : html_(std::move(html)), address_(std::move(address)), wholeBytes_(wholeBytes) {}

PageProcess::~PageProcess() { end(); }

void PageProcess::Mapping::reset() {
    if (data) munmap(data, bytes);
    data = nullptr;
    bytes = 0;
}

void PageProcess::end() {
    shared_.reset();
    if (socket_ >= 0) close(socket_);
    if (pixels_ >= 0) close(pixels_);
    socket_ = pixels_ = -1;
    if (pid_ > 0) reapLater(pid_);
    pid_ = -1;
}

void PageProcess::fail(const std::string& why) {
    PLATFORM_LOG(foundation::LogLevel::Warning, "web page " + loggedPageAddress(address_) + ": " + why);
    failed_ = true;
    if (pid_ > 0) kill(pid_, SIGKILL);
    end();
}

bool PageProcess::start() {
    if (failed_) return false;
    if (pid_ > 0) return true;
    const std::string path = program();
    auto started = takeSpare(path);
    if (!started) started = spawn(path, false);
    if (!started->error.empty()) {
        fail("the page's engine stopped: it could not be started (" + path + "): " + started->error);
        return false;
    }
    pid_ = started->pid;
    socket_ = started->socket;
    pixels_ = started->pixels;
    // A process started ahead has warmed up on its own time: the page's budget begins now.
    budgetStart_ = cpuTimeOf(pid_);
    // The page is handed over with the first question; the process answers nothing to it.
    pending_ = pagewire::Writer().text(address_).u64(wholeBytes_).text(html_).frame(Kind::Open);
    return true;
}

bool PageProcess::ask(const std::string& request, std::uint32_t kind, std::string& answer) {
    std::string out = std::move(pending_) + request;
    pending_.clear();
    std::size_t sent = 0;
    std::string in;
    std::size_t logLines = 0;
    const auto began = std::chrono::steady_clock::now();
    while (true) {
        pollfd p{socket_, static_cast<short>(POLLIN | (sent < out.size() ? POLLOUT : 0)), 0};
        const int ready = poll(&p, 1, kLookEveryMs);
        if (ready < 0 && errno != EINTR) {
            fail(std::string("the page's engine stopped: its socket failed: ") + std::strerror(errno));
            return false;
        }
        if (ready > 0 && (p.revents & POLLOUT) && sent < out.size()) {
            const ssize_t n = send(socket_, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n > 0) sent += static_cast<std::size_t>(n);
        }
        bool closed = false;
        if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
            char chunk[65536];
            while (true) {
                const ssize_t n = recv(socket_, chunk, sizeof chunk, 0);
                if (n > 0) {
                    in.append(chunk, static_cast<std::size_t>(n));
                    if (in.size() > pagewire::kLargestFrame + pagewire::kHeaderBytes) break;
                    continue;
                }
                if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) closed = true;
                if (n < 0 && errno == EINTR) continue;
                break;
            }
            std::string fault;
            while (auto frame = pagewire::takeFrame(in, fault)) {
                pagewire::Reader r(frame->body);
                if (frame->kind == Kind::Log && logLines < kLogLinesPerAnswer) {
                    ++logLines;
                    const auto level = static_cast<int>(r.u32());
                    const auto tag = r.text(), file = r.text();
                    const auto line = static_cast<int>(r.u32());
                    const auto function = r.text(), message = r.text();
                    if (!r.whole()) fault = "its answer was malformed";
                    else foundation::taggedLog(tag, level, file.c_str(), line, function.c_str(), message);
                } else if (static_cast<std::uint32_t>(frame->kind) == kind) {
                    answer = std::move(frame->body);
                    return true;
                } else if (frame->kind != Kind::Log) {
                    fault = "its answer was malformed";
                }
                if (!fault.empty()) break;
            }
            if (fault.empty() && in.size() > pagewire::kLargestFrame + pagewire::kHeaderBytes)
                fault = "its answer was larger than " + std::to_string(pagewire::kLargestFrame >> 20) + " MiB";
            if (!fault.empty()) {
                fail("the page's engine stopped: " + fault);
                return false;
            }
        }
        if (closed) {
            // Ended, or about to: its status says how.
            int status = 0;
            pid_t waited = 0;
            for (int i = 0; i < 100 && (waited = waitpid(pid_, &status, WNOHANG)) == 0; ++i)
                std::this_thread::sleep_for(10ms);
            const std::string how = waited == pid_ ? endOf(status) : "it closed its socket";
            if (waited == pid_) pid_ = -1;
            fail("the page's engine stopped: " + how);
            return false;
        }
        if (cpuTimeOf(pid_) - budgetStart_ > kCpuBudget) {
            fail("the page took longer than " + seconds(kCpuBudget) + " s to lay out");
            return false;
        }
        if (residentBytesOf(pid_) > kMemoryBound) {
            fail("the page's engine stopped: it used more than " + std::to_string(kMemoryBound >> 20) + " MB");
            return false;
        }
        if (std::chrono::steady_clock::now() - began > kWallBound) {
            fail("the page took longer than " + seconds(kWallBound) + " s by the clock to answer");
            return false;
        }
    }
}

std::string PageProcess::text() {
    if (!start()) return {};
    std::string answer;
    if (!ask(pagewire::Writer().frame(Kind::Text), static_cast<std::uint32_t>(Kind::TextIs), answer)) return {};
    pagewire::Reader r(answer);
    auto text = r.text();
    if (!r.whole()) {
        fail("the page's engine stopped: its answer was malformed");
        return {};
    }
    return text;
}

bool PageProcess::draw(cairo_t* cr, const Rect& rect) {
    if (!start()) return false;
    // A page that is drawn is likely followed by another: its process is started now.
    startSpare(program());
    cairo_surface_t* target = cairo_get_group_target(cr);
    const auto format = cairo_image_surface_get_format(target);
    // Drawn in place when the target is a bitmap of the usual kinds: the
    // process draws on its very pixels, as the engine would have drawn here.
    const bool inPlace = cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE &&
                         (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24);
    pagewire::DrawRequest request;
    request.x = rect.x();
    request.y = rect.y();
    request.width = rect.width();
    request.height = rect.height();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    request.xx = m.xx, request.yx = m.yx, request.xy = m.xy, request.yy = m.yy, request.x0 = m.x0, request.y0 = m.y0;
    cairo_surface_get_device_scale(target, &request.scaleX, &request.scaleY);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);

    // The pixels the rectangle covers within the clip: the box handed over.
    double cx1, cy1, cx2, cy2;
    cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
    const double ux1 = std::max(rect.x(), cx1), uy1 = std::max(rect.y(), cy1);
    const double ux2 = std::min(rect.x() + rect.width(), cx2), uy2 = std::min(rect.y() + rect.height(), cy2);
    double px1 = INFINITY, py1 = INFINITY, px2 = -INFINITY, py2 = -INFINITY;
    for (auto [ux, uy] : {std::pair{ux1, uy1}, std::pair{ux2, uy1}, std::pair{ux1, uy2}, std::pair{ux2, uy2}}) {
        cairo_user_to_device(cr, &ux, &uy);
        const double px = ux * request.scaleX + offsetX, py = uy * request.scaleY + offsetY;
        px1 = std::min(px1, px), py1 = std::min(py1, py), px2 = std::max(px2, px), py2 = std::max(py2, py);
    }
    int bx1 = int(std::floor(px1)), by1 = int(std::floor(py1)), bx2 = int(std::ceil(px2)), by2 = int(std::ceil(py2));
    if (inPlace) {
        bx1 = std::max(bx1, 0), by1 = std::max(by1, 0);
        bx2 = std::min(bx2, cairo_image_surface_get_width(target));
        by2 = std::min(by2, cairo_image_surface_get_height(target));
    }
    constexpr int kLargestSide = 16384;
    const bool empty = ux1 >= ux2 || uy1 >= uy2 || bx2 <= bx1 || by2 <= by1 || bx2 - bx1 > kLargestSide ||
                       by2 - by1 > kLargestSide;
    if (!empty) {
        request.boxWidth = std::uint32_t(bx2 - bx1);
        request.boxHeight = std::uint32_t(by2 - by1);
        request.format = inPlace ? std::uint32_t(format) : std::uint32_t(CAIRO_FORMAT_ARGB32);
        request.stride = std::uint32_t(cairo_format_stride_for_width(cairo_format_t(request.format), int(request.boxWidth)));
    }
    request.offsetX = offsetX - bx1;
    request.offsetY = offsetY - by1;
    // A clip of whole pixels is drawn within in the process; any other is laid back through here.
    if (inPlace) {
        if (cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr)) {
            if (list->status == CAIRO_STATUS_SUCCESS) {
                request.clipped = true;
                for (int i = 0; i < list->num_rectangles; ++i) {
                    const auto& r = list->rectangles[i];
                    request.clips.push_back({r.x, r.y, r.width, r.height});
                }
            }
            cairo_rectangle_list_destroy(list);
        }
    }

    // The shared box is kept while its size stays: a page redrawn at its size
    // maps and clears no new memory.
    const std::size_t bytes = std::size_t(request.stride) * request.boxHeight;
    if (bytes > 0 && bytes != shared_.bytes) {
        shared_.reset();
        if (ftruncate(pixels_, off_t(bytes)) != 0 ||
            (shared_.data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, pixels_, 0)) ==
                MAP_FAILED) {
            shared_.data = nullptr;
            (void)ftruncate(pixels_, 0);
            PLATFORM_LOG(foundation::LogLevel::Warning,
                         "web page " + loggedPageAddress(address_) + ": not drawn: no memory to draw it in");
            return false;
        }
        shared_.bytes = bytes;
    }
    Mapping& shared = shared_;
    if (bytes > 0) {
        if (inPlace) {
            cairo_surface_flush(target);
            const unsigned char* from = cairo_image_surface_get_data(target);
            const int stride = cairo_image_surface_get_stride(target);
            const std::size_t row = std::size_t(request.boxWidth) * 4;
            for (std::uint32_t y = 0; y < request.boxHeight; ++y)
                std::memcpy(static_cast<unsigned char*>(shared.data) + std::size_t(y) * request.stride,
                            from + std::size_t(by1 + int(y)) * stride + std::size_t(bx1) * 4, row);
        }
    }

    std::string answer;
    if (!ask(request.frame(), static_cast<std::uint32_t>(Kind::Drawn), answer)) return false;
    pagewire::Reader r(answer);
    const bool drawn = r.u32() == 1;
    if (!r.whole()) {
        fail("the page's engine stopped: its answer was malformed");
        return false;
    }
    if (drawn && bytes > 0) {
        if (inPlace && request.clipped) {
            unsigned char* to = cairo_image_surface_get_data(target);
            const int stride = cairo_image_surface_get_stride(target);
            const std::size_t row = std::size_t(request.boxWidth) * 4;
            for (std::uint32_t y = 0; y < request.boxHeight; ++y)
                std::memcpy(to + std::size_t(by1 + int(y)) * stride + std::size_t(bx1) * 4,
                            static_cast<unsigned char*>(shared.data) + std::size_t(y) * request.stride, row);
            cairo_surface_mark_dirty(target);
        } else {
            cairo_surface_t* box = cairo_image_surface_create_for_data(
                static_cast<unsigned char*>(shared.data), cairo_format_t(request.format), int(request.boxWidth),
                int(request.boxHeight), int(request.stride));
            cairo_surface_set_device_scale(box, request.scaleX, request.scaleY);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            // The box's corner in device space: its pixel less the target's offset, at the target's scale.
            cairo_set_source_surface(cr, box, (bx1 - offsetX) / request.scaleX, (by1 - offsetY) / request.scaleY);
            cairo_set_operator(cr, inPlace ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
            cairo_paint(cr);
            cairo_restore(cr);
            cairo_surface_destroy(box);
        }
    }
    if (drawn) budgetStart_ = cpuTimeOf(pid_);
    return drawn;
}

}  // namespace ui
