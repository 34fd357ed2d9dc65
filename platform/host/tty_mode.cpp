// Raw mode, alternate screen and the signal handlers that give them back.
//
// The state lives in one file-level object because signal handlers and the
// atexit hook must reach it; only one TtyMode may exist at a time. Everything
// the handlers call is async-signal-safe (write, tcsetattr, sigaction, raise,
// sigprocmask).
#include "platform/host/tty_mode.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace pc {

namespace {

// Signals after which the program ends: the terminal is restored first.
constexpr std::array<int, 9> FATAL_SIGNALS = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM, SIGILL,
                                              SIGABRT, SIGFPE,  SIGSEGV, SIGBUS};

struct Sequence {
    std::array<char, 128> bytes{};
    std::size_t size = 0;
};

struct TtyState {
    bool exists = false;
    int in_fd = -1;
    int out_fd = -1;
    termios saved{};
    termios raw{};
    Sequence enter;
    Sequence leave;
    int wake_read = -1;
    int wake_write = -1;
    std::array<struct sigaction, FATAL_SIGNALS.size()> old_fatal{};
    std::array<bool, FATAL_SIGNALS.size()> fatal_hooked{};
    struct sigaction old_tstp {};
    struct sigaction old_cont {};
    struct sigaction old_winch {};
    bool tstp_hooked = false;
    volatile sig_atomic_t owned = 0;    // the program wants the terminal
    volatile sig_atomic_t switched = 0; // the terminal is in our modes now
    volatile sig_atomic_t raw_released = 0; // raw on the child's screen, for a pause
    volatile sig_atomic_t resized = 0;
    volatile sig_atomic_t repaint = 0;
    volatile sig_atomic_t catch_ending = 0;
    volatile sig_atomic_t ended_by = 0;
};

TtyState g_tty;

void write_all(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        p += w;
        n -= std::size_t(w);
    }
}

void switch_out()
{
    if (g_tty.raw_released) {
        g_tty.raw_released = 0;
        tcsetattr(g_tty.in_fd, TCSADRAIN, &g_tty.saved);
    }
    if (!g_tty.switched)
        return;
    g_tty.switched = 0;
    write_all(g_tty.out_fd, g_tty.leave.bytes.data(), g_tty.leave.size);
    tcsetattr(g_tty.in_fd, TCSADRAIN, &g_tty.saved);
}

void switch_in()
{
    if (!g_tty.owned)
        return;
    // Always set the modes: a shell may have changed them while we were stopped.
    tcsetattr(g_tty.in_fd, TCSADRAIN, &g_tty.raw);
    g_tty.raw_released = 0;
    if (!g_tty.switched) {
        write_all(g_tty.out_fd, g_tty.enter.bytes.data(), g_tty.enter.size);
        g_tty.switched = 1;
    }
}

void wake()
{
    char b = 1;
    if (g_tty.wake_write >= 0)
        (void)!::write(g_tty.wake_write, &b, 1);
}

void set_blocked(int sig, bool blocked)
{
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, sig);
    sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &s, nullptr);
}

// Let a signal take its earlier course (the default, or the program's own
// handler) with the terminal given back; if the process lives on, take the
// terminal again.
void pass_on(int sig, const struct sigaction& earlier)
{
    struct sigaction ours {};
    sigaction(sig, &earlier, &ours);
    raise(sig);
    set_blocked(sig, false); // delivered here: the default ends or stops us
    set_blocked(sig, true);
    sigaction(sig, &ours, nullptr);
    switch_in();
    g_tty.repaint = 1;
    wake();
}

bool is_ending(int sig)
{
    return sig == SIGHUP || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM;
}

void on_fatal(int sig)
{
    int saved_errno = errno;
    if (g_tty.catch_ending && g_tty.ended_by == 0 && is_ending(sig)) {
        g_tty.ended_by = sig;
        wake();
        errno = saved_errno;
        return;
    }
    switch_out();
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        if (FATAL_SIGNALS[i] == sig)
            pass_on(sig, g_tty.old_fatal[i]);
    errno = saved_errno;
}

void on_stop(int sig)
{
    int saved_errno = errno;
    switch_out();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    pass_on(sig, dfl);
    errno = saved_errno;
}

void on_continue(int)
{
    int saved_errno = errno;
    if (g_tty.owned) {
        switch_in();
        g_tty.repaint = 1;
        wake();
    }
    errno = saved_errno;
}

void on_resize(int)
{
    int saved_errno = errno;
    g_tty.resized = 1;
    wake();
    errno = saved_errno;
}

void restore_at_exit()
{
    switch_out();
}

// Install a handler unless the signal was ignored when we started (nohup,
// or a parent without job control): that choice is the user's.
bool hook(int sig, void (*handler)(int), struct sigaction& old)
{
    sigaction(sig, nullptr, &old);
    if (old.sa_handler == SIG_IGN)
        return false;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    for (int s : FATAL_SIGNALS)
        sigaddset(&sa.sa_mask, s);
    sigaddset(&sa.sa_mask, SIGTSTP);
    sigaddset(&sa.sa_mask, SIGCONT);
    sigaddset(&sa.sa_mask, SIGWINCH);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
    return true;
}

void install_handlers()
{
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        g_tty.fatal_hooked[i] = hook(FATAL_SIGNALS[i], on_fatal, g_tty.old_fatal[i]);
    g_tty.tstp_hooked = hook(SIGTSTP, on_stop, g_tty.old_tstp);
    hook(SIGCONT, on_continue, g_tty.old_cont);
    hook(SIGWINCH, on_resize, g_tty.old_winch);
}

void remove_handlers()
{
    for (std::size_t i = 0; i < FATAL_SIGNALS.size(); ++i)
        if (g_tty.fatal_hooked[i])
            sigaction(FATAL_SIGNALS[i], &g_tty.old_fatal[i], nullptr);
    if (g_tty.tstp_hooked)
        sigaction(SIGTSTP, &g_tty.old_tstp, nullptr);
    sigaction(SIGCONT, &g_tty.old_cont, nullptr);
    sigaction(SIGWINCH, &g_tty.old_winch, nullptr);
}

Sequence to_sequence(const std::string& s)
{
    Sequence seq;
    if (s.size() > seq.bytes.size())
        throw std::length_error("terminal mode sequence too long");
    std::memcpy(seq.bytes.data(), s.data(), s.size());
    seq.size = s.size();
    return seq;
}

// Raw mode: every byte as typed, no echo, no flow control (Ctrl-S and
// Ctrl-Q are editing keys), no signal keys (Ctrl-C is a key), no output
// translation.
termios raw_mode(termios t)
{
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON
                           | IXOFF | IXANY);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 0; // reads follow poll(): never block in read()
    t.c_cc[VTIME] = 0;
    return t;
}

} // namespace

TtyMode::TtyMode(int in_fd, int out_fd, std::string enter, std::string leave)
{
    if (g_tty.exists)
        throw std::logic_error("the terminal is already owned");
    termios saved{};
    if (tcgetattr(in_fd, &saved) != 0)
        throw std::system_error(errno, std::generic_category(), "tcgetattr");
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");

    g_tty = TtyState{};
    g_tty.exists = true;
    g_tty.in_fd = in_fd;
    g_tty.out_fd = out_fd;
    g_tty.saved = saved;
    g_tty.raw = raw_mode(saved);
    g_tty.enter = to_sequence(enter);
    g_tty.leave = to_sequence(leave);
    g_tty.wake_read = fds[0];
    g_tty.wake_write = fds[1];
    static bool atexit_hooked = false;
    if (!atexit_hooked)
        atexit_hooked = std::atexit(restore_at_exit) == 0;
    install_handlers();
    reacquire();
}

TtyMode::~TtyMode()
{
    release();
    remove_handlers();
    ::close(g_tty.wake_read);
    ::close(g_tty.wake_write);
    g_tty.wake_read = g_tty.wake_write = -1;
    g_tty.exists = false;
}

void TtyMode::release()
{
    g_tty.owned = 0;
    switch_out();
}

void TtyMode::reacquire()
{
    g_tty.owned = 1;
    switch_in();
}

bool TtyMode::owned() const
{
    return g_tty.owned != 0;
}

void TtyMode::raw_while_released(bool on)
{
    if (g_tty.owned)
        return;
    if (on) {
        g_tty.raw_released = 1;
        tcsetattr(g_tty.in_fd, TCSADRAIN, &g_tty.raw);
    } else if (g_tty.raw_released) {
        g_tty.raw_released = 0;
        tcsetattr(g_tty.in_fd, TCSADRAIN, &g_tty.saved);
    }
}

bool TtyMode::stop_process()
{
    if (!g_tty.tstp_hooked)
        return false;
    raise(SIGTSTP); // the handler gives the terminal back, stops, and retakes it
    return true;
}

void TtyMode::catch_ending_signals()
{
    g_tty.catch_ending = 1;
}

int TtyMode::wake_fd() const
{
    return g_tty.wake_read;
}

TtyMode::Events TtyMode::take_events()
{
    char buf[64];
    while (::read(g_tty.wake_read, buf, sizeof buf) > 0) {
    }
    Events e;
    e.resized = g_tty.resized != 0;
    e.repaint = g_tty.repaint != 0;
    e.ended_by = g_tty.ended_by;
    g_tty.resized = 0;
    g_tty.repaint = 0;
    return e;
}

} // namespace pc
