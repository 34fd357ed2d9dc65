// fork/exec of the user's command. Between fork and exec only
// async-signal-safe calls are made (everything the child needs is built
// before the fork), so that it stays safe in a host with threads. A middle child that exits at once makes
// the command an orphan that init reaps, so no zombie is left behind and
// nobody waits.
#include "platform/resident/notify_command.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pc::resident {

namespace {

bool executable_file(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool replaced(std::string_view entry, const EnvironmentPairs& extra)
{
    for (const auto& [name, value] : extra)
        if (entry.size() > name.size() && entry.substr(0, name.size()) == name
            && entry[name.size()] == '=')
            return true;
    return false;
}

// In the grandchild: a process of its own with no terminal and default
// signals, then the program.
[[noreturn]] void become(const char* program, char* const* argv, char* const* envp)
{
    setsid();
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
    }
    // The pseudo-terminal's master and the shared segments stay ours.
    if (syscall(SYS_close_range, 3U, ~0U, 0U) != 0)
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGCHLD})
        signal(sig, SIG_DFL);
    execve(program, argv, envp);
    _exit(127);
}

} // namespace

std::optional<std::string> find_program(std::string_view command, const char* search_path)
{
    if (command.empty())
        return std::nullopt;
    std::string name(command);
    if (name.find('/') != std::string::npos) {
        if (!executable_file(name))
            return std::nullopt;
        std::error_code ec;
        auto whole = std::filesystem::absolute(name, ec); // the working directory may change
        return ec ? name : whole.string();
    }
    std::string_view dirs = search_path ? search_path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        std::size_t end = dirs.find(':');
        std::string dir(dirs.substr(0, end));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (executable_file(candidate))
            return candidate;
        if (end == std::string_view::npos)
            return std::nullopt;
        dirs.remove_prefix(end + 1);
    }
}

bool start_detached(const std::string& program, const EnvironmentPairs& extra)
{
    std::vector<std::string> entries;
    for (char** e = environ; e && *e; ++e)
        if (!replaced(*e, extra))
            entries.emplace_back(*e);
    for (const auto& [name, value] : extra)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& e : entries)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    pid_t middle = fork();
    if (middle < 0)
        return false;
    if (middle == 0) {
        pid_t command = fork();
        if (command == 0)
            become(program.c_str(), argv, envp.data());
        _exit(command < 0 ? 1 : 0);
    }
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace pc::resident
