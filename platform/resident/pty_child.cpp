// forkpty and the child's side: exec the program or end with 127 as a
// shell does for a command it cannot run.
#include "platform/resident/pty_child.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

namespace pc::resident {

namespace {

// The child's environment, built before the fork: after it, only
// async-signal-safe calls are allowed.
std::vector<std::string> child_environment(const ChildSpec& child)
{
    // Entries inherited from the host come first, minus any whose name the spec sets, so a spec
    // value replaces the inherited one rather than sitting beside it.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        // An entry with no '=' makes find return npos, so the whole entry is taken as its name.
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& [n, v] : child.environment)
            replaced = replaced || n == name;
        if (!replaced)
            env.push_back(entry);
    }
    for (const auto& [n, v] : child.environment)
        env.push_back(n + "=" + v);
    return env;
}

// The pointers point into `strings`, which must stay alive and unchanged until exec; the trailing
// null ends the list as exec expects.
std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Runs in the child after fork: only async-signal-safe calls and exec.
[[noreturn]] void exec_child(const std::vector<char*>& argv, const std::vector<char*>& envp)
{
    // The host's signal choices are not the child's.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    // The signal mask survives exec, so it is emptied as well.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // execvpe searches PATH for argv[0] and returns only when it fails.
    execvpe(argv[0], argv.data(), envp.data());
    const char msg[] = ": cannot run this program\r\n";
    (void)!::write(2, argv[0], std::strlen(argv[0]));
    (void)!::write(2, msg, sizeof msg - 1);
    // _exit skips the atexit handlers and stdio buffers copied from the host.
    _exit(127);
}

} // namespace

std::vector<std::string> default_shell_argv()
{
    const char* shell = std::getenv("SHELL");
    if (shell && *shell)
        return {shell};
    return {"/bin/sh"};
}

PtyChild::PtyChild(const ChildSpec& child)
{
    // Everything is built before forkpty, since the child may only make async-signal-safe calls.
    std::vector<std::string> args = child.argv.empty() ? default_shell_argv() : child.argv;
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> env = child_environment(child);
    std::vector<char*> envp = pointers(env);

    winsize ws{};
    ws.ws_row = (unsigned short)child.rows;
    ws.ws_col = (unsigned short)child.cols;
    termios modes{};
    if (child.modes)
        modes = *child.modes;
    // Without the user's modes, a null termios leaves the new pseudo-terminal at its default
    // settings.
    pid_ = forkpty(&master_, nullptr, child.modes ? &modes : nullptr, &ws);
    if (pid_ < 0)
        throw std::system_error(errno, std::generic_category(), "forkpty");
    if (pid_ == 0)
        exec_child(argv, envp);
    // Close-on-exec keeps later children from inheriting the master, and non-blocking makes a read
    // with no output pending return at once instead of waiting.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyChild::~PtyChild()
{
    if (!exited())
        hang_up();
    if (master_ >= 0)
        ::close(master_);
}

void PtyChild::set_size(int rows, int cols)
{
    winsize ws{};
    ws.ws_row = (unsigned short)rows;
    ws.ws_col = (unsigned short)cols;
    ioctl(master_, TIOCSWINSZ, &ws); // the kernel sends SIGWINCH to the child's group
}

bool PtyChild::poll_exit()
{
    if (status_)
        return true;
    int status = 0;
    // WNOHANG gives 0 while the child runs; 0 or an error leaves status_ unset.
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_)
        status_ = status;
    return status_.has_value();
}

int PtyChild::exit_code() const
{
    if (!status_)
        return -1;
    if (WIFEXITED(*status_))
        return WEXITSTATUS(*status_);
    // A child killed by SIGKILL (9) reports 128 + 9 = 137, as a shell would.
    if (WIFSIGNALED(*status_))
        return 128 + WTERMSIG(*status_);
    return 1;
}

void PtyChild::hang_up()
{
    if (status_ || pid_ <= 0)
        return;
    kill(pid_, SIGHUP);
    // Up to 50 polls 10 ms apart, about half a second, for the child to end on SIGHUP.
    for (int i = 0; i < 50 && !poll_exit(); ++i)
        usleep(10000);
    if (!poll_exit()) {
        // After SIGKILL the wait blocks, since the child cannot outlive it.
        kill(pid_, SIGKILL);
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_)
            status_ = status;
    }
}

} // namespace pc::resident
