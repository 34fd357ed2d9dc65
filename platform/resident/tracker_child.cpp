// The forked tracker owns nothing of the host's: it drops every descriptor
// but its socket (its standard ones go to /dev/null, so that a crash report
// cannot land on the user's terminal), ignores the terminal's signals,
// dies with the host, and runs at the lowest priority so that the relay
// and the child come first. It leaves by _exit: the host's objects it
// inherited are not its to destroy.
#include "platform/resident/tracker_child.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/resident/screen_tracker.h"
#include "platform/resident/snapshot_codec.h"
#include "platform/resident/wire_bytes.h"

namespace pc::resident {

namespace {

void set_apart(int& fd, pid_t host)
{
    ::prctl(PR_SET_NAME, "pingal-tracker"); // as ps and top show it
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != host)
        ::_exit(0); // the host ended before the line above
    for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGHUP, SIGWINCH, SIGUSR1, SIGUSR2})
        ::signal(sig, SIG_IGN);
    for (int sig : {SIGTERM, SIGPIPE, SIGCHLD, SIGALRM})
        ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (fd < 3)
        fd = ::fcntl(fd, F_DUPFD, 3);
    int null = ::open("/dev/null", O_RDWR);
    for (int std_fd = 0; std_fd < 3; ++std_fd)
        ::dup2(null, std_fd);
    if (fd > 3)
        ::close_range(3, unsigned(fd - 1), 0);
    ::close_range(unsigned(fd + 1), ~0U, 0);
    ::setpriority(PRIO_PROCESS, 0, 19);
}

bool send_all(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

// Carries out the complete messages at the front of `in`; returns how many
// bytes they took, or -1 when the stream makes no sense. Output that came
// in many small reads is fed as one batch, as the tracker skips more of a
// large one.
long take_messages(std::string_view in, ScreenTracker& tracker, int fd, std::string& batch)
{
    auto feed = [&] {
        if (!batch.empty())
            tracker.feed(batch);
        batch.clear();
    };
    std::size_t used = 0;
    for (;;) {
        WireReader r(in.substr(used));
        uint8_t kind = r.u8();
        if (!r.ok()) {
            feed();
            return long(used);
        }
        if (kind != FEED)
            feed();
        switch (kind) {
        case FEED: {
            std::string_view bytes = r.bytes();
            if (!r.ok()) {
                feed();
                return long(used);
            }
            batch.append(bytes);
            break;
        }
        case RESIZE: {
            uint32_t rows = r.u32(), cols = r.u32();
            if (!r.ok())
                return long(used); // nothing batched: fed before the switch
            if (rows < 1 || cols < 1 || rows > MAX_SNAPSHOT_ROWS || cols > MAX_SNAPSHOT_COLS)
                return -1;
            tracker.resize(int(rows), int(cols));
            break;
        }
        case SNAPSHOT: {
            std::string reply;
            WireWriter w(reply);
            w.u8(SNAPSHOT);
            w.bytes(encode_snapshot(tracker.snapshot()));
            if (!send_all(fd, reply))
                ::_exit(0);
            break;
        }
        default:
            return -1;
        }
        used = in.size() - r.left();
    }
}

// A tracker that keeps pace with the child gets its output one relay read
// (a few kilobytes) at a time, too little to skip: while more keeps coming
// it waits a moment and parses the lot. A snapshot comes when the host has
// stopped relaying, so it waits at most one pause.
constexpr int GATHER_PAUSE_MS = 5;
constexpr int GATHER_MAX_MS = 20;
constexpr std::size_t GATHER_ENOUGH = std::size_t(256) << 10;

// Appends what the host sends to `in`; false when the host let go.
bool gather(int fd, std::string& in, std::string& buf)
{
    std::size_t start = in.size();
    for (int waited = 0;;) {
        ssize_t got = ::read(fd, buf.data(), buf.size());
        if (got == 0)
            return false;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        in.append(buf.data(), std::size_t(got));
        if (in.size() - start >= GATHER_ENOUGH || waited >= GATHER_MAX_MS)
            return true;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, GATHER_PAUSE_MS) <= 0)
            return true;
        waited += GATHER_PAUSE_MS;
    }
}

void track(int fd, int rows, int cols)
{
    ScreenTracker tracker(rows, cols);
    std::string in;
    std::string buf(std::size_t(1) << 20, '\0');
    std::string batch;
    std::size_t at = 0; // start of the first message not yet carried out
    for (;;) {
        if (!gather(fd, in, buf))
            return; // the host let go
        long used = take_messages(std::string_view(in).substr(at), tracker, fd, batch);
        if (used < 0)
            return;
        at += std::size_t(used);
        drop_used(in, at);
    }
}

} // namespace

void run_tracker_child(int fd, pid_t host, int rows, int cols)
{
    set_apart(fd, host);
    try {
        track(fd, rows, cols);
    } catch (...) {
        ::_exit(1);
    }
    ::_exit(0);
}

} // namespace pc::resident
