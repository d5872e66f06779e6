#pragma once

// The page process: the page engine (PageEngine.h) of one page, run in a
// process of its own, as a phone's web view lays pages out outside the
// application. The engine's work is not bounded by anything a page is made of
// (a few nested tables or one selector can take it minutes), so the
// application never runs it: it hands the page over, waits a bounded time for
// each answer, and at worst shows the page as not drawn.
//
// The program "lumenhall-page" is started afresh (spawned, never forked from
// the threaded application) beside the platform library, and kept while the
// page lives, so a redraw does not lay the page out again. It ends with its
// page, and with the application. As a phone's web view does, one process is
// started ahead, at a page's draw, to load its libraries and fonts while
// nothing waits for it: the next page takes it at its first text or draw.
//
// Its budget: kCpuBudget of its own CPU time for the page's text and first
// draw, and as much again for each later draw; its resident memory at most
// kMemoryBound; and, so that a stopped process never holds the application,
// kWallBound by the clock for any one answer. Counted in the page process's
// CPU time, a loaded machine never turns a normal page into a refused one.
// Under the sanitizers, which slow the engine down several times, each is
// scaled. On an overrun, a crash, a malformed or oversized answer or a closed
// socket, the process is ended with one log line, and the page is failed:
// its text is empty and no later draw of it waits again.
//
// Main thread only, like the views (the process ends with the thread that
// started it).

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace ui {

class PageProcess {
public:
    PageProcess(std::string html, std::string address, std::size_t wholeBytes);
    ~PageProcess();
    PageProcess(const PageProcess&) = delete;
    PageProcess& operator=(const PageProcess&) = delete;

    // The page's text (PageEngine::text); empty when the page failed.
    std::string text();
    // Draws the page into `cr` as PageEngine::draw would have drawn it there; false
    // when it was not drawn.
    bool draw(cairo_t* cr, const Rect& rect);
    // The page process ended with a fault; nothing is asked of it again.
    bool failed() const { return failed_; }

    // The budgets, as scaled for this build.
    static std::chrono::nanoseconds cpuBudget();
    static std::chrono::nanoseconds wallBound();
    static std::uint64_t memoryBound();

    // The program started for a page: LUMENHALL_PAGE_ENGINE when set, else
    // "lumenhall-page" beside the platform library.
    static std::string program();

private:
    bool start();
    // Sends `request` and waits for the answer of `kind`, forwarding the log
    // lines that come first; false (the process ended, the fault logged) on
    // any fault.
    bool ask(const std::string& request, std::uint32_t kind, std::string& answer);
    void fail(const std::string& why);
    void end();

    std::string html_;
    std::string address_;
    std::size_t wholeBytes_;
    pid_t pid_ = -1;
    int socket_ = -1;  // ours; the process has the other end
    int pixels_ = -1;  // shared memory for drawing, the process's too
    bool failed_ = false;
    std::string pending_;  // what goes out with the next question: the page itself, at first
    // The process's CPU time when its current budget began.
    std::chrono::nanoseconds budgetStart_{0};
    // The pixels shared with the process, as mapped here at the last draw.
    struct Mapping {
        void* data = nullptr;
        std::size_t bytes = 0;
        void reset();
    } shared_;
};

// The page process's side: serves one page over the socket on descriptor 3,
// drawing into the shared memory on descriptor 4, until the application closes
// the socket. The program's whole main.
int servePageProcess(int argc, char** argv);

}  // namespace ui
