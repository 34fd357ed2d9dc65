// The printer port: a device written without blocking, or a spooler command
// fed through a pipe, with its error output caught for the message.
#include "platform/printer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include "platform/runtime.h"

extern char** environ;

namespace pc::dos {

namespace {

constexpr int STEP_MS = 100;   // how often a waiting printer asks the caller
constexpr int GRACE_MS = 300;  // a stopped command's time to finish, twice over
constexpr std::size_t ERRORS_KEPT = 4096;

// A write into a pipe whose reader has gone must come back as an error,
// not end the program: SIGPIPE is held back meanwhile and any raised by
// this write is taken.
class SigpipeHeld {
public:
    SigpipeHeld()
    {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        was_pending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    }
    ~SigpipeHeld()
    {
        sigset_t pending;
        sigpending(&pending);
        if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
            timespec zero{};
            sigtimedwait(&pipe_, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_{};
    sigset_t old_{};
    bool was_pending_ = false;
};

int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The first line of a command's error output that says something, as one
// line of plain characters.
std::string first_line(std::string_view text)
{
    std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return {};
    text.remove_prefix(start);
    std::string line(text.substr(0, text.find('\n')));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 32)
            c = ' ';
    return line;
}

class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

} // namespace

Printer::Printer(KeepWaiting keep_waiting) : keep_waiting_(std::move(keep_waiting)) {}

Printer::~Printer()
{
    if (out_.valid() || pid_ >= 0) {
        stopped_ = true; // nobody is left to ask
        close();
    }
}

int Printer::open()
{
    const char* target = std::getenv("LPT1");
    const std::string where = target != nullptr ? target : "";
    if (where.empty() || where.front() == '|')
        return start_command(where.empty() ? "lp -o raw" : where.substr(1));
    return open_device(where);
}

int Printer::open_device(const std::string& path)
{
    // Without blocking: a FIFO nobody reads is an error at once, not a hang.
    out_.reset(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!out_.valid()) {
        const int e = errno;
        failure_ = std::strerror(e);
        return dos_error_from_errno(e, true);
    }
    return 0;
}

int Printer::start_command(const std::string& command)
{
    int in[2];
    int err[2];
    if (::pipe2(in, O_CLOEXEC) != 0)
        return err::TOO_MANY_FILES;
    UniqueFd in_read(in[0]);
    UniqueFd in_write(in[1]);
    if (::pipe2(err, O_CLOEXEC) != 0)
        return err::TOO_MANY_FILES;
    UniqueFd err_read(err[0]);
    UniqueFd err_write(err[1]);

    // The command reads the job, its output goes nowhere (a spooler's
    // "request id" line would land on the screen) and its errors to us. In
    // a process group of its own it cannot take keys from the terminal and
    // can be ended whole.
    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, in_read.get(), 0);
    posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, err_write.get(), 2);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK
                                              | POSIX_SPAWN_SETPGROUP);
    std::string sh = "sh";
    std::string dash_c = "-c";
    std::string line = command;
    char* argv[] = {sh.data(), dash_c.data(), line.data(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &setup.actions, &setup.attr, argv, environ);
    if (rc != 0) {
        pid_ = -1;
        failure_ = std::string("/bin/sh: ") + std::strerror(rc);
        return err::DEVICE_WRITE;
    }
    exited_ = false;
    ::fcntl(in_write.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(err_read.get(), F_SETFL, O_NONBLOCK);
    out_ = std::move(in_write);
    errors_ = std::move(err_read);
    return 0;
}

bool Printer::keep_waiting()
{
    if (!stopped_ && keep_waiting_ && !keep_waiting_())
        stopped_ = true;
    return !stopped_;
}

void Printer::drain_errors()
{
    char buf[512];
    while (errors_.valid()) {
        const ssize_t n = ::read(errors_.get(), buf, sizeof buf);
        if (n > 0) {
            const std::size_t room = ERRORS_KEPT - std::min(ERRORS_KEPT, error_text_.size());
            error_text_.append(buf, std::min(room, std::size_t(n)));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            if (n == 0 || errno != EAGAIN)
                errors_.reset(); // the command closed it: nothing more to wait for there
            return;
        }
    }
}

int Printer::write(std::string_view bytes)
{
    if (stopped_)
        return 0;
    if (!out_.valid())
        return failed_ ? err::DEVICE_WRITE : err::FILE_NOT_OPEN;
    if (failed_)
        return err::DEVICE_WRITE;
    SigpipeHeld held;
    while (!bytes.empty()) {
        const ssize_t n = ::write(out_.get(), bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN) {
            if (!keep_waiting())
                return 0;
            pollfd fds[2] = {{out_.get(), POLLOUT, 0}, {errors_.get(), POLLIN, 0}};
            ::poll(fds, errors_.valid() ? 2 : 1, STEP_MS);
            drain_errors();
            continue;
        }
        failed_ = true;
        if (pid_ < 0)
            failure_ = std::strerror(n < 0 ? errno : EIO);
        return err::DEVICE_WRITE;
    }
    return 0;
}

bool Printer::wait_for_command(int limit_ms, bool asking)
{
    const int64_t start = now_ms();
    for (;;) {
        drain_errors();
        const pid_t r = ::waitpid(pid_, &status_, WNOHANG);
        if (r == pid_ || (r < 0 && errno == ECHILD)) {
            exited_ = true;
            return true;
        }
        if (asking && !keep_waiting())
            return false;
        int step = STEP_MS;
        if (limit_ms >= 0) {
            const int64_t left = limit_ms - (now_ms() - start);
            if (left <= 0)
                return false;
            step = int(std::min<int64_t>(left, STEP_MS));
        }
        pollfd fd{errors_.get(), POLLIN, 0};
        ::poll(&fd, errors_.valid() ? 1 : 0, step);
    }
}

void Printer::end_command()
{
    if (exited_ || wait_for_command(GRACE_MS, false))
        return;
    ::kill(-pid_, SIGTERM);
    ::kill(-pid_, SIGCONT); // a command stopped on the terminal must wake to end
    if (wait_for_command(GRACE_MS, false))
        return;
    ::kill(-pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    exited_ = true;
}

int Printer::command_result()
{
    if (!stopped_)
        wait_for_command(-1, true);
    if (stopped_)
        end_command();
    drain_errors();
    errors_.reset();
    pid_ = -1;
    const bool printed = exited_ && WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    if (stopped_)
        return 0;
    if (printed && !failed_)
        return 0;
    failure_ = first_line(error_text_);
    return err::DEVICE_WRITE;
}

int Printer::close()
{
    if (!out_.valid() && pid_ < 0)
        return err::FILE_NOT_OPEN;
    // Closing the pipe is the end of the job for the command reading it.
    const int closed = out_.reset() == 0 ? 0 : errno;
    if (pid_ >= 0)
        return command_result();
    if (stopped_)
        return 0;
    if (closed != 0 && !failed_) {
        failed_ = true;
        failure_ = std::strerror(closed);
    }
    return failed_ ? err::DEVICE_WRITE : 0;
}

} // namespace pc::dos
