#include "platform/system/Xlog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/dispatch/Thread.h"
#include "platform/foundation/Log.h"

namespace sys::xlog {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxPendingBytes = 8u << 20;

std::atomic<int> gLevel{kInfo};
std::atomic<bool> gConsole{false};

struct Line {
    std::string day;  // yyyyMMdd, local time of the record
    std::string text;
};

// The appender's state. Created once and never destroyed: records may still
// arrive while the process runs its exit handlers.
struct Appender {
    std::mutex lifecycle;  // serialises open and close

    std::mutex mutex;
    std::condition_variable wake;     // the writer waits here for lines or stop
    std::condition_variable written;  // flush() waits here for the writer
    bool open = false;                // guarded by mutex
    bool stopping = false;            // guarded by mutex
    std::deque<Line> pending;         // guarded by mutex
    std::size_t pendingBytes = 0;     // guarded by mutex
    std::uint64_t dropped = 0;        // guarded by mutex
    std::uint64_t enqueued = 0;       // guarded by mutex: lines queued so far
    std::uint64_t done = 0;           // guarded by mutex: lines the writer has finished
    fs::path directory;               // guarded by mutex
    std::string prefix;               // guarded by mutex
    std::thread* writer = nullptr;    // guarded by lifecycle

    // Owned by the writer thread (or by whoever holds `lifecycle` with no writer running).
    int fd = -1;
    std::string fileDay;
    fs::path filePath;
};

Appender& appender() {
    static Appender* a = new Appender;
    return *a;
}

char levelLetter(int level) {
    static constexpr char kLetters[] = "VDIWEFN";
    return level >= 0 && level <= kNone ? kLetters[level] : '?';
}

std::string_view baseName(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

Line formatLine(const Record& r, std::string_view message) {
    std::time_t seconds = static_cast<std::time_t>(r.timeSeconds);
    std::tm local{};
    localtime_r(&seconds, &local);
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    char zone[16];
    std::strftime(zone, sizeof zone, "%z", &local);
    char day[16];
    std::strftime(day, sizeof day, "%Y%m%d", &local);

    char head[160];
    std::snprintf(head, sizeof head, "[%c][%s.%03d %s][%lld, %llu%s][", levelLetter(r.level), when,
                  static_cast<int>(r.timeMicroseconds / 1000), zone, static_cast<long long>(r.pid),
                  static_cast<unsigned long long>(r.tid), r.tid == r.mainTid ? "*" : "");
    Line line;
    line.day = day;
    std::string& t = line.text;
    t.reserve(std::char_traits<char>::length(head) + r.tag.size() + r.file.size() + r.function.size() +
              message.size() + 24);
    t.append(head).append(r.tag).append("][").append(baseName(r.file)).append(":");
    t.append(std::to_string(r.line)).append(", ").append(r.function).append("] ").append(message).append("\n");
    return line;
}

bool makeDirectories(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (dir.has_parent_path() && dir.parent_path() != dir && !makeDirectories(dir.parent_path())) return false;
    return (::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) && fs::is_directory(dir, ec);
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void closeFile(Appender& a) {
    if (a.fd >= 0) ::close(a.fd);
    a.fd = -1;
    a.fileDay.clear();
    a.filePath.clear();
}

// Makes sure the file of `day` is open, making the folder and file again when
// they were removed underneath us.
bool ensureFile(Appender& a, const fs::path& directory, const std::string& prefix, const std::string& day,
                bool checkGone) {
    if (a.fd >= 0 && a.fileDay == day) {
        struct stat st {};
        if (!checkGone || ::stat(a.filePath.c_str(), &st) == 0) return true;
    }
    closeFile(a);
    if (!makeDirectories(directory)) return false;
    fs::path path = directory / (prefix + "_" + day + ".xlog");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::fchmod(fd, 0600);
    a.fd = fd;
    a.fileDay = day;
    a.filePath = path;
    return true;
}

void writeBatch(Appender& a, std::deque<Line>& batch, std::uint64_t dropped, const fs::path& directory,
                const std::string& prefix) {
    if (dropped > 0 && !batch.empty()) {
        Line note{batch.front().day, "[W] " + std::to_string(dropped) + " log records dropped: writer too far behind\n"};
        batch.push_front(std::move(note));
    }
    bool checked = false;
    std::string chunk;
    std::size_t i = 0;
    while (i < batch.size()) {
        const std::string& day = batch[i].day;
        chunk.clear();
        std::size_t j = i;
        for (; j < batch.size() && batch[j].day == day; ++j) chunk += batch[j].text;
        if (ensureFile(a, directory, prefix, day, !checked)) {
            if (!writeAll(a.fd, chunk)) closeFile(a);  // reopened on the next batch
        } else {
            std::fprintf(stderr, "xlog: cannot write to %s\n", directory.c_str());
        }
        checked = true;
        i = j;
    }
}

void writerLoop() {
    Appender& a = appender();
    std::unique_lock lock(a.mutex);
    for (;;) {
        a.wake.wait(lock, [&] { return !a.pending.empty() || a.stopping; });
        if (a.pending.empty()) break;  // stopping, and everything is out
        std::deque<Line> batch;
        batch.swap(a.pending);
        a.pendingBytes = 0;
        std::uint64_t dropped = std::exchange(a.dropped, 0);
        std::uint64_t upTo = a.enqueued;
        fs::path directory = a.directory;
        std::string prefix = a.prefix;
        lock.unlock();
        writeBatch(a, batch, dropped, directory, prefix);
        lock.lock();
        a.done = upTo;
        a.written.notify_all();
    }
}

// A forked child has no writer thread: it starts with the appender closed
// (the parent keeps writing its own queue).
void prepareFork() {
    appender().lifecycle.lock();
    appender().mutex.lock();
}
void parentAfterFork() {
    appender().mutex.unlock();
    appender().lifecycle.unlock();
}
void childAfterFork() {
    Appender& a = appender();
    a.open = false;
    a.stopping = false;
    a.pending.clear();
    a.pendingBytes = 0;
    a.done = a.enqueued;
    a.writer = nullptr;  // the thread object belongs to the parent's thread; left alone
    if (a.fd >= 0) ::close(a.fd);
    a.fd = -1;
    a.fileDay.clear();
    a.filePath.clear();
    a.mutex.unlock();
    a.lifecycle.unlock();
}

void installProcessHooks() {
    static std::once_flag once;
    std::call_once(once, [] {
        ::pthread_atfork(prepareFork, parentAfterFork, childAfterFork);
        std::atexit([] { appenderClose(); });
    });
}

// Drains and stops the writer, then closes the file. Caller holds `lifecycle`.
void closeLocked(Appender& a) {
    if (!a.writer) return;
    {
        std::lock_guard lock(a.mutex);
        a.open = false;
        a.stopping = true;
    }
    a.wake.notify_all();
    a.writer->join();
    delete std::exchange(a.writer, nullptr);
    {
        std::lock_guard lock(a.mutex);
        a.stopping = false;
        a.done = a.enqueued;
        a.written.notify_all();
    }
    closeFile(a);
}

// The kit as the platform's log sink: the level filter, and the thread ids of
// the writing thread added here.
class XlogSink final : public foundation::LogSink {
public:
    bool accepts(int level) const override { return level >= gLevel; }
    void write(const foundation::LogRecord& line, std::string_view message) override {
        Record record;
        record.level = line.level;
        record.tag = line.tag;
        record.file = line.file;
        record.function = line.function;
        record.line = line.line;
        record.timeSeconds = line.timeSeconds;
        record.timeMicroseconds = line.timeMicroseconds;
        record.tid = dispatch::currentThreadId();
        record.mainTid = dispatch::mainThreadId();
        xlog::write(record, message);
    }
};

// Runs before the library's ordinary static initialisers, so no line written
// while the program starts is lost. The sink is never destroyed: lines may
// still come while the process runs its exit handlers.
__attribute__((constructor(101))) void installSink() { foundation::installLogSink(new XlogSink); }

bool isPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

void setLevel(int level) { gLevel = level; }
int level() { return gLevel; }
void setConsoleLogOpen(bool open) { gConsole = open; }

bool appenderOpen(const std::string& directory, const std::string& prefix) {
    if (directory.empty() || !isPlainName(prefix)) return false;
    installProcessHooks();
    Appender& a = appender();
    std::lock_guard life(a.lifecycle);
    closeLocked(a);
    if (!makeDirectories(directory)) {
        std::fprintf(stderr, "xlog: cannot make %s\n", directory.c_str());
        return false;
    }
    {
        std::lock_guard lock(a.mutex);
        a.directory = directory;
        a.prefix = prefix;
        a.open = true;
        a.stopping = false;
    }
    try {
        a.writer = new std::thread(writerLoop);
    } catch (const std::exception&) {
        std::lock_guard lock(a.mutex);
        a.open = false;
        a.pending.clear();
        a.pendingBytes = 0;
        a.done = a.enqueued;
        std::fprintf(stderr, "xlog: cannot start the writer\n");
        return false;
    }
    return true;
}

void appenderClose() {
    Appender& a = appender();
    std::lock_guard life(a.lifecycle);
    closeLocked(a);
}

void flush() {
    Appender& a = appender();
    std::unique_lock lock(a.mutex);
    if (!a.open) return;
    const std::uint64_t target = a.enqueued;
    a.wake.notify_all();
    a.written.wait(lock, [&] { return a.done >= target || !a.open; });
}

bool isAppenderOpen() {
    Appender& a = appender();
    std::lock_guard lock(a.mutex);
    return a.open;
}

void write(const Record& record, std::string_view message) {
    if (record.level < gLevel) return;
    const bool console = gConsole;
    Appender& a = appender();
    {
        // Cheap check first: with no appender and no console there is nothing to format.
        std::lock_guard lock(a.mutex);
        if (!a.open && !console) return;
    }
    Line line = formatLine(record, message);
    if (console) std::fwrite(line.text.data(), 1, line.text.size(), stderr);
    {
        std::lock_guard lock(a.mutex);
        if (!a.open) return;
        if (a.pendingBytes + line.text.size() > kMaxPendingBytes) {
            ++a.dropped;
            return;
        }
        a.pendingBytes += line.text.size();
        a.pending.push_back(std::move(line));
        ++a.enqueued;
    }
    a.wake.notify_one();
}

}  // namespace sys::xlog
