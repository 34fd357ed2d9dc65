// Running a command line through the user's shell while the terminal is
// the command's.
#include "platform/command.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host/host.h"
#include "platform/machine.h"
#include "platform/unique_fd.h"

namespace pc::dos {

namespace {

// The terminal belongs to a child while it runs; resume even if waiting throws.
class Suspended {
public:
    explicit Suspended(Machine& m) : m_(m) { m_.host().suspend(); }
    ~Suspended() { m_.host().resume(m_); }
    Suspended(const Suspended&) = delete;
    Suspended& operator=(const Suspended&) = delete;

private:
    Machine& m_;
};

// While a command has the terminal, Ctrl-C and Ctrl-\ are its keys: the
// terminal sends their signals to every process in the foreground, so we
// ignore them meanwhile, as a shell does while it waits for a command. The
// command gets the dispositions we started with (exec sets a handler back
// to the default; an ignored signal, as under nohup, stays ignored).
class KeyboardSignalsIgnored {
public:
    KeyboardSignalsIgnored()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            sigaction(SIGNALS[i], &ignore, &earlier_[i]);
    }
    ~KeyboardSignalsIgnored()
    {
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            sigaction(SIGNALS[i], &earlier_[i], nullptr);
    }
    KeyboardSignalsIgnored(const KeyboardSignalsIgnored&) = delete;
    KeyboardSignalsIgnored& operator=(const KeyboardSignalsIgnored&) = delete;

    // In the child, before exec.
    void for_the_command() const
    {
        for (std::size_t i = 0; i < SIGNALS.size(); ++i)
            if (earlier_[i].sa_handler != SIG_IGN)
                ::signal(SIGNALS[i], SIG_DFL);
    }

private:
    static constexpr std::array<int, 2> SIGNALS = {SIGINT, SIGQUIT};
    std::array<struct sigaction, 2> earlier_{};
};

int exit_status(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Forks, runs the shell and waits for it.
int run_shell(const KeyboardSignalsIgnored& signals, std::string_view line)
{
    const char* env_shell = std::getenv("SHELL");
    const std::string shell = (env_shell != nullptr && *env_shell != '\0') ? env_shell : "/bin/sh";
    const std::string command(line);

    // The child reports a failed exec through this pipe; a successful exec
    // closes it silently.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return -1;
    UniqueFd report_read(fds[0]);
    UniqueFd report_write(fds[1]);

    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        signals.for_the_command();
        ::signal(SIGPIPE, SIG_DFL);
        ::signal(SIGXFSZ, SIG_DFL); // ORVAL ignores it to turn a file-size limit into a failed save
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl(shell.c_str(), shell.c_str(), "-c", command.c_str(), static_cast<char*>(nullptr));
        int e = errno;
        ssize_t ignored = ::write(report_write.get(), &e, sizeof e);
        (void)ignored;
        ::_exit(127);
    }
    report_write.reset();
    int exec_errno = 0;
    ssize_t got;
    do {
        got = ::read(report_read.get(), &exec_errno, sizeof exec_errno);
    } while (got < 0 && errno == EINTR);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (got > 0)
        return -1; // the shell could not be started
    return exit_status(status);
}

} // namespace

int run_command(Machine& m, std::string_view line, const std::optional<CommandPause>& pause)
{
    // Ignored before the terminal goes back to cooked mode and until it is
    // ours again, so that no key in between can end us.
    const KeyboardSignalsIgnored signals;
    const Suspended suspended(m);
    const int status = run_shell(signals, line);
    if (pause)
        m.host().pause_below_child(pause->text, pause->attr);
    return status;
}

} // namespace pc::dos
