/*
 * Starts a new instance of the running executable through /proc/self/exe, with one environment
 * variable set to a given value, and later collects that process's exit code. The caller keeps the
 * returned pid and passes it to exitStatusOf.
 */
#include "tests/support/ThisProgram.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace test {

pid_t startThisProgram(const std::string& variable, const std::string& value,
                       const std::vector<std::string>& arguments) {
    std::vector<std::string> environment;
    const std::string prefix = variable + "=";
    for (char** entry = environ; *entry; ++entry)
        if (std::string(*entry).rfind(prefix, 0) != 0) environment.emplace_back(*entry);
    environment.push_back(prefix + value);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The new process gets the arguments after the program path, and on failure the result is -1
    // rather than an unset pid.
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0 ? pid : -1;
}

int exitStatusOf(pid_t process) {
    if (process <= 0) return -1;
    int status = 0;
    pid_t ended;
    // Retries when a signal interrupts the wait; any other failure, or an end by signal, gives -1.
    do ended = ::waitpid(process, &status, 0);
    while (ended < 0 && errno == EINTR);
    return ended == process && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test
