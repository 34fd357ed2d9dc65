// tmux driven through its command line: one server per session.
#include "tmux_session.h"

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared here so that `posix_spawnp` can hand the child the test's own environment unchanged.
extern char** environ;

namespace e2e {

namespace {

// Reads until end of file or an error other than EINTR, and returns whatever arrived even on
// error. It only returns once every write end of the pipe is closed, including the parent's own.
std::string read_all(int fd)
{
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            out.append(buf, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            return out;
    }
}

// Pid, object address and steady-clock ticks together keep server sockets apart, both across test
// processes and within one. An address reused after an earlier session is destroyed still differs
// in its ticks.
std::string unique_socket_name(const void* owner)
{
    auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return "qc-e2e-" + std::to_string(getpid()) + "-"
           + std::to_string(reinterpret_cast<std::uintptr_t>(owner)) + "-" + std::to_string(ticks);
}

} // namespace

// Standard input comes from /dev/null, and stdout and stderr share one pipe, so `out` interleaves
// both. If the pipe or the spawn fails, the default result comes back: status -1 and empty output.
CommandResult run_command(const std::vector<std::string>& argv)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    // After the dup2s the child needs neither original pipe end. A child holding the read end open
    // would keep a copy of the pipe alive for nothing.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    CommandResult result;
    if (rc != 0) {
        ::close(fds[0]);
        return result;
    }
    result.out = read_all(fds[0]);
    ::close(fds[0]);
    int status = 0;
    // Retries only on EINTR, so a signal landing in the test process does not leave the child
    // unreaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit with code 3 gives 3; a child killed by a signal gives -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string reporting_exit(const std::string& command)
{
    // For example, "make check" becomes "make check; echo EXIT=$?; sleep 60". The sleep keeps the
    // pane alive long enough for the screen to be read.
    return command + "; echo EXIT=$?; sleep 60";
}

TmuxSession::TmuxSession(const std::string& shell_command, int cols, int rows,
                         const std::vector<std::pair<std::string, std::string>>& options)
    : socket_(unique_socket_name(this))
{
    // Using -f /dev/null keeps any user configuration out. The commands joined by ";" run in one
    // tmux call, in order, so global options are set before new-session. With
    // {"alternate-screen","off"} the call reads: start-server ; set-option -g alternate-screen off
    // ; new-session -d -x 80 -y 25 cmd.
    std::vector<std::string> args = {"-f", "/dev/null", "start-server", ";"};
    for (const auto& [name, value] : options)
        args.insert(args.end(), {"set-option", "-g", name, value, ";"});
    args.insert(args.end(), {"new-session", "-d", "-x", std::to_string(cols), "-y",
                             std::to_string(rows), shell_command});
    tmux(args);
}

TmuxSession::~TmuxSession()
{
    // Kills only the server on this object's socket, along with every program it runs.
    tmux({"kill-server"});
}

CommandResult TmuxSession::tmux(std::vector<std::string> args) const
{
    // Every command is prefixed with -L and this session's socket, so no command can reach another
    // test's server.
    args.insert(args.begin(), {"tmux", "-L", socket_});
    return run_command(args);
}

void TmuxSession::send_keys(std::initializer_list<std::string_view> keys) const
{
    std::vector<std::string> args = {"send-keys"};
    for (std::string_view k : keys)
        args.emplace_back(k);
    tmux(args);
}

void TmuxSession::type(std::string_view text) const
{
    // With -l, key names are not looked up: typing "Enter" sends five letters, not the Enter key.
    tmux({"send-keys", "-l", std::string(text)});
}

std::string TmuxSession::screen(bool with_escapes) const
{
    std::vector<std::string> args = {"capture-pane", "-p"};
    if (with_escapes)
        args.push_back("-e");
    return tmux(args).out;
}

bool TmuxSession::wait_for(std::string_view text, int timeout_ms) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        // The screen is checked at least once, even when timeout_ms is 0 or less, then rechecked
        // every 25 ms.
        if (screen().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool TmuxSession::wait_gone(std::string_view text, int timeout_ms) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    do {
        // This mirrors wait_for with the test reversed; a screen that never held the text succeeds
        // at once.
        if (screen().find(text) == std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

void TmuxSession::resize(int cols, int rows) const
{
    tmux({"resize-window", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::format(const std::string& text) const
{
    std::string out = tmux({"display-message", "-p", text}).out;
    // display-message ends its output with a newline; stripping it lets the result be compared
    // directly with a bare value such as "1".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void TmuxSession::paste(const std::string& text, bool bracketed) const
{
    // The text goes through a tmux buffer. paste-buffer -d deletes that buffer after pasting, and
    // -p adds the bracketed-paste marks.
    tmux({"set-buffer", text});
    std::vector<std::string> args = {"paste-buffer", "-d"};
    if (bracketed)
        args.push_back("-p");
    tmux(args);
}

void TmuxSession::pipe_output(const std::string& file) const
{
    // The shell command given to pipe-pane wraps the file name in single quotes, so names with
    // spaces survive. The `cat >>` appends to whatever the file already holds.
    tmux({"pipe-pane", "-o", "cat >> '" + file + "'"});
}

void TmuxSession::stop_pipe() const
{
    // Given no command, pipe-pane closes the pane's current pipe.
    tmux({"pipe-pane"});
}

} // namespace e2e
