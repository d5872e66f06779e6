/*
 * Records uncaught C++ exceptions in the crash file. writeCrashLog installs a terminate handler.
 * When an exception is in flight, the handler demangles its type and reads what() if the exception
 * derives from std::exception. It then appends the reason, local time, type and call stack to the
 * file, flushes the log and passes on to the earlier handler. That earlier handler is kept in an
 * atomic shared by installation and the handler.
 */
#include "utility/crashLog/QZCrashLog.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/Clock.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/SharedInstances.h"
#include "platform/system/Xlog.h"
#include "utility/log/LogHelper.h"

namespace {

std::atomic<std::terminate_handler> gPrevious{nullptr};

std::string demangle(const char* name) {
    if (!name) return "unknown";
    int status = 0;
    // __cxa_demangle allocates with malloc, so its result is released with std::free. On any
    // nonzero status the mangled name is kept.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                                         &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(name);
}

// The time of the crash in the device's time zone, with the calendar year.
std::string crashTime() {
    auto now = dispatch::Clock::current().wallNow();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&seconds, &local);
    char text[32];
    // The 19-character result fits the 32-byte buffer.
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The call stack of the current thread as the platform prints a list of texts.
std::string stackText() {
    void* frames[128];
    int count = ::backtrace(frames, 128);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::string out = "(\n";
    for (int i = 0; i < count; ++i) {
        // When backtrace_symbols fails, every frame prints as "?".
        std::string symbol = symbols ? symbols.get()[i] : "?";
        out += "    \"";
        for (char c : symbol) {
            // Quotes and backslashes are escaped so that each frame stays one quoted entry. The
            // last entry has no comma.
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += i + 1 < count ? "\",\n" : "\"\n";
    }
    out += ")";
    return out;
}

void appendRecord(const std::string& reason, const std::string& name) {
    std::string record = "Exception reason：" + reason + "\n" + crashTime() + "\nException name：" + name +
                         "\nException stack：" + stackText() + "\n";
    auto path = foundation::sandbox::documents() / "crash.log";
    // A missing file is first created with its opening line. Failures here and when appending are
    // only logged.
    if (!foundation::files::exists(path)) {
        QZLOG("文件不存在");
        if (!foundation::files::writeFileAtomic(path, "开始了:\r")) QZLOG("crash.log could not be created");
    }
    if (!foundation::files::appendFile(path, record)) QZLOG("Open of file for writing failed");
}

[[noreturn]] void uncaughtExceptionHandler() {
    // When terminate runs without an active exception, nothing is written and the handler goes
    // straight on.
    if (std::exception_ptr current = std::current_exception()) {
        if (LogHelper::shouldLog(2))
            LogHelper::logWithLevel(2, "QZ", __FILE__, __LINE__, "uncaughtExceptionHandler", "logInfo:crash happened");
        std::string name = demangle(abi::__cxa_current_exception_type() ? abi::__cxa_current_exception_type()->name()
                                                                         : nullptr);
        std::string reason;
        // Rethrowing is the only way to reach what(). An exception not derived from std::exception
        // leaves the reason empty.
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
        }
        appendRecord(reason, name);
        sys::xlog::flush();
    }
    if (std::terminate_handler previous = gPrevious.load()) previous();
    // abort ends the process even when there is no earlier handler or it returns.
    std::abort();
}

}  // namespace

QZCrashLog& QZCrashLog::sharedInstance() { return foundation::SharedInstances::get<QZCrashLog>(); }

void QZCrashLog::writeCrashLog() {
    std::terminate_handler previous = std::set_terminate(uncaughtExceptionHandler);
    // A second install gets this handler back from set_terminate. Keeping it out of gPrevious
    // stops the handler from calling itself.
    if (previous != uncaughtExceptionHandler) gPrevious = previous;
}
