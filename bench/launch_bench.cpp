// The launch of the program to its first screen: from the process start to
// the end of the first screen dump on its standard output, headless, against
// the demo server on loopback (started once for the whole run).
//
// BM_LaunchToFirstScreen launches on a device folder on which the demo user
// accepted the terms, signed in and set the pattern (a user's next launch: the
// home screen); BM_FirstLaunchToFirstScreen on a newly provisioned one each
// time (the terms screen). Ten launches each; the figure to read is the
// counter median_ms. The program's input ends at once (the console reads its
// first command before the launch, so an open, silent input would hold the
// launch back): it launches, shows its first screen and ends; the end is not
// timed, but the program must end with status 0.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const kHeader = "---- screen";

// The console commands that sign the demo user in on a new device, as a user
// does: the terms accepted, the pattern drawn twice, the home screen's two
// first-use guides tapped away.
const char* const kSignIn =
    "tap 同意\n"
    "tap #userNameTextField\n"
    "type demo\n"
    "tap #passwdTextField\n"
    "type demo1234\n"
    "key return\n"
    "tap #loginButton\n"
    "wait until #viewGestureArea\n"
    "draw 1 2 3 6 9\n"
    "wait 1.5\n"
    "draw 1 2 3 6 9\n"
    "wait until #dimmingBtn\n"
    "tap #dimmingBtn\n"
    "tap #dimmingBtn\n"
    "wait until 设置中心\n"
    "quit\n";
const char* const kHomeScreen = "---- screen (application status 4 (signed in))";
const char* const kTermsScreen = "---- screen (application status 12 (privacy consent))";

// A child process with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    int in = -1;   // the child's standard input (we write)
    int out = -1;  // the child's standard output (we read)
};

// A server (`endsWithUs`) is forked and gets SIGTERM when this process ends
// however it ends; the program is spawned (posix_spawn, the cheaper start).
std::optional<Child> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                           bool pipeInput, const fs::path& errorLog, bool endsWithUs = false) {
    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
    if ((pipeInput && pipe2(inPipe, O_CLOEXEC) != 0) || pipe2(outPipe, O_CLOEXEC) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipeInput) posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);

    // This process's environment, less the variables given (getenv takes the first of two).
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const std::string& extra) {
            return entry.substr(0, entry.find('=') + 1) == std::string_view(extra).substr(0, extra.find('=') + 1);
        });
        if (!replaced) env.emplace_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp, args;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy) args.push_back(a.data());
    args.push_back(nullptr);

    Child child;
    int rc = 0;
    if (endsWithUs) {
        const pid_t parent = getpid();
        const int errorFd = open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        child.pid = fork();
        if (child.pid == 0) {
            // This process has one thread here, so the child may do more than async-signal-safe work.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int nullFd = open("/dev/null", O_RDONLY);
            dup2(nullFd, 0);
            dup2(errorFd, 1);  // what it prints goes to the log, never into a pipe nobody reads
            dup2(errorFd, 2);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        if (errorFd >= 0) close(errorFd);
        rc = child.pid < 0 ? errno : 0;
    } else {
        rc = posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), envp.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    if (pipeInput) close(inPipe[0]);
    close(outPipe[1]);
    if (rc != 0) {
        if (pipeInput) close(inPipe[1]);
        close(outPipe[0]);
        return std::nullopt;
    }
    child.in = pipeInput ? inPipe[1] : -1;
    child.out = outPipe[0];
    return child;
}

// Reads the child's output until `done(text)` holds, the output ends or the
// deadline passes. False unless `done` held.
template <typename Done>
bool readUntil(int fd, std::string& text, Done done, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    char buffer[65536];
    while (!done(text)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return done(text);
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// The first dump is one flush: its header line and the screen after it, ending in a new line.
bool hasFirstScreen(const std::string& text) {
    const auto header = text.find(kHeader);
    if (header == std::string::npos) return false;
    const auto headerEnd = text.find('\n', header);
    return headerEnd != std::string::npos && text.size() > headerEnd + 1 && text.back() == '\n';
}

// The exit status (-1 when killed or stopped at the limit); `cpuSeconds`, when
// given, gets the user and system time the process used in all.
int waitFor(pid_t pid, std::chrono::seconds limit, double* cpuSeconds = nullptr) {
    const auto deadline = Clock::now() + limit;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (cpuSeconds) {
        auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
        *cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo server, provisioning `home` for the program.
struct DemoServer {
    test::TempDir root{"launch-bench"};
    fs::path pristine = root.path() / "pristine";  // the device as provisioned, never launched
    fs::path device = root.path() / "device";      // the device the usual launches use
    fs::path log = root.path() / "programs.log";
    std::optional<Child> server;
    std::string portal;  // the server's address, the first line of its ready file
    std::string error;

    DemoServer() {
        const fs::path ready = root.path() / "ready";
        server = spawn({LUMENHALL_DEMO_SERVER, "--replies", std::string(LUMENHALL_SOURCE_DIR) + "/tools/demo-server/replies.json",
                        "--directory", std::string(LUMENHALL_SOURCE_DIR) + "/tools/demo-server/directory.json",
                        "--home", pristine.string(), "--bundle", LUMENHALL_BUNDLE, "--ready", ready.string()},
                       {}, false, log, true);
        if (!server) {
            error = "the demo server cannot be started";
            return;
        }
        for (int i = 0; i < 400 && !(fs::exists(ready) && fs::file_size(ready) > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (!fs::exists(ready) || fs::file_size(ready) == 0) {
            error = "the demo server did not get ready";
            return;
        }
        std::ifstream(ready) >> portal;
        fs::copy(pristine, device, fs::copy_options::recursive);
    }
    ~DemoServer() {
        if (!server) return;
        kill(server->pid, SIGTERM);
        (void)waitFor(server->pid, std::chrono::seconds(10));
        close(server->out);
    }
};

DemoServer& demo() {
    static DemoServer server;
    return server;
}

// One run of the program on `home` with `commands` as its whole input: the
// time from the spawn to the end of its first screen, or nothing (and `error`
// set). The first screen must start with `firstScreen`; the program must end
// with status 0 (the end is not timed). `cpuSeconds` gets the processor time
// of the whole run.
std::optional<double> runProgram(const fs::path& home, std::string_view commands, std::string_view firstScreen,
                                 std::string& error, double* cpuSeconds = nullptr) {
    const auto start = Clock::now();
    auto child = spawn({LUMENHALL_PROGRAM},
                       {"LUMENHALL_HOME=" + home.string(), std::string("LUMENHALL_BUNDLE=") + LUMENHALL_BUNDLE,
                        "LUMENHALL_SYSTEM_CA=" + (home / "demo-ca.pem").string(),
                        "LUMENHALL_PORTAL_URL=" + demo().portal},
                       true, demo().log);
    if (!child) {
        error = "the program cannot be started";
        return std::nullopt;
    }
    // The commands fit the pipe; then the input ends, and the program ends after the last.
    const bool written = commands.empty() || write(child->in, commands.data(), commands.size()) ==
                                                 static_cast<ssize_t>(commands.size());
    close(child->in);
    std::string output;
    const bool shown = readUntil(child->out, output, hasFirstScreen, std::chrono::seconds(30));
    const auto shownAt = Clock::now();
    readUntil(child->out, output, [](const std::string&) { return false; }, std::chrono::seconds(60));
    close(child->out);
    const int code = waitFor(child->pid, std::chrono::seconds(30), cpuSeconds);
    const auto header = output.find(kHeader);
    if (!written || !shown || code != 0 || output.compare(header, firstScreen.size(), firstScreen) != 0) {
        error = !written ? "the commands could not be given"
                : !shown ? "the program printed no screen"
                : code != 0 ? "the program did not end with status 0"
                            : "the first screen is not the one expected: " + output.substr(header, 200);
        return std::nullopt;
    }
    return std::chrono::duration<double>(shownAt - start).count();
}

// The device on which the demo user signed in, launched once since; an error
// when it could not be made.
const std::string& signedInDevice() {
    static const std::string error = [] {
        std::string why;
        if (!runProgram(demo().device, kSignIn, kHeader, why)) return "signing in: " + why;
        if (!runProgram(demo().device, "", kHomeScreen, why)) return "the launch after signing in: " + why;
        return std::string();
    }();
    return error;
}

void runLaunches(benchmark::State& state, bool firstLaunch) {
    auto& server = demo();
    if (!server.error.empty()) {
        state.SkipWithError(server.error.c_str());
        return;
    }
    if (!firstLaunch && !signedInDevice().empty()) {
        state.SkipWithError(signedInDevice().c_str());
        return;
    }
    std::string error;
    int n = 0;
    double cpu = 0;
    std::vector<double> times;
    for (auto _ : state) {
        fs::path home = server.device;
        if (firstLaunch) {
            home = server.root.path() / ("first-" + std::to_string(n++));
            fs::copy(server.pristine, home, fs::copy_options::recursive);
        }
        double cpuSeconds = 0;
        auto seconds = runProgram(home, "", firstLaunch ? kTermsScreen : kHomeScreen, error, &cpuSeconds);
        if (!seconds) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(*seconds);
        times.push_back(*seconds);
        cpu += cpuSeconds;
        if (firstLaunch) fs::remove_all(home);
    }
    if (times.empty()) return;
    // The median launch, less bent than the mean by a launch the busy machine held up.
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    state.counters["median_ms"] = 1000.0 * (times.size() % 2 ? times[mid] : (times[mid - 1] + times[mid]) / 2);
    // Processor time of a whole run, launch to end: less bent by a busy machine than the wall time.
    state.counters["run_cpu_ms"] = cpu * 1000.0 / static_cast<double>(times.size());
}

void BM_LaunchToFirstScreen(benchmark::State& state) { runLaunches(state, false); }
void BM_FirstLaunchToFirstScreen(benchmark::State& state) { runLaunches(state, true); }

BENCHMARK(BM_LaunchToFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(BM_FirstLaunchToFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
