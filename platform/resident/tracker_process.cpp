// The host's side of the tracker process: a queue of framed messages in
// front of a non-blocking socket, sent with MSG_NOSIGNAL so that a tracker
// gone away shows as EPIPE and never as a SIGPIPE that would end the host.
// The host is single-threaded when it forks (the relay has no threads), so
// the tracker may run ordinary code after the fork.
#include "platform/resident/tracker_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>

#include "platform/resident/snapshot_codec.h"
#include "platform/resident/tracker_child.h"
#include "platform/resident/wire_bytes.h"

namespace pc::resident {

namespace {

// A child that writes faster than libvterm parses is held to libvterm's
// pace beyond this much untracked output, so memory stays bounded.
constexpr std::size_t MAX_QUEUED = std::size_t(64) << 20;
constexpr int SOCKET_BUFFER = 1 << 20;
constexpr int CHECK_MS = 100; // how often an idle tracker is looked at
constexpr std::size_t MAX_REPLY = std::size_t(64) << 20;

uint64_t now_ms()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string header(TrackerMessage kind, std::size_t length)
{
    std::string h;
    WireWriter w(h);
    w.u8(kind);
    w.u32(uint32_t(length));
    return h;
}

} // namespace

TrackerProcess::TrackerProcess(int rows, int cols) : rows_(rows), cols_(cols)
{
    start(true);
    if (pid_ < 0)
        throw std::system_error(errno, std::generic_category(), "screen tracker");
}

TrackerProcess::~TrackerProcess()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

void TrackerProcess::start(bool renewed)
{
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
        retry_at_ = now_ms() + RESTART_MS;
        return;
    }
    UniqueFd ours(sv[0]), theirs(sv[1]);
    int size = SOCKET_BUFFER;
    ::setsockopt(ours.get(), SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(theirs.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    const pid_t host = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) {
        retry_at_ = now_ms() + RESTART_MS;
        return;
    }
    if (pid == 0) {
        ours.release();
        run_tracker_child(theirs.release(), host, rows_, cols_);
    }
    pid_ = pid;
    fd_ = std::move(ours);
    ::fcntl(fd_.get(), F_SETFL, O_NONBLOCK);
    started_ = now_ms();
    out_.clear();
    out_at_ = 0;
    last_unread_ = 0;
    progress();
    if (renewed)
        return;
    watch_.forget();
    if (watch_.alt_screen()) {
        // The new tracker starts where the child is: on its alternate screen.
        constexpr std::string_view ALT = "\x1b[?1049h";
        out_ += header(FEED, ALT.size());
        out_ += ALT;
    }
}

void TrackerProcess::lost()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
    fd_.reset();
    out_.clear();
    out_at_ = 0;
    ++restarts_;
    uint64_t now = now_ms();
    retry_at_ = now < started_ + RESTART_MS ? started_ + RESTART_MS : now;
    if (now >= retry_at_)
        start(false);
}

void TrackerProcess::progress()
{
    last_progress_ = now_ms();
}

void TrackerProcess::post(std::string_view bytes)
{
    if (bytes.empty())
        return;
    watch_.feed(bytes);
    if (pid_ < 0)
        return; // the next tracker starts from a renewed screen
    if (queued() == 0) {
        // The usual case: straight to the socket, without a copy.
        std::string h = header(FEED, bytes.size());
        iovec iov[2] = {{h.data(), h.size()}, {const_cast<char*>(bytes.data()), bytes.size()}};
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = 2;
        ssize_t n;
        do
            n = ::sendmsg(fd_.get(), &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
        while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN) {
            lost();
            return;
        }
        std::size_t sent = n > 0 ? std::size_t(n) : 0;
        if (sent > 0)
            progress();
        if (sent < h.size())
            out_.append(h, sent);
        out_.append(bytes.substr(sent > h.size() ? sent - h.size() : 0));
        if (out_.empty())
            return;
    } else {
        // The socket was full a moment ago: the loop's pump() sends on.
        out_ += header(FEED, bytes.size());
        out_ += bytes;
    }
    if (queued() < MAX_QUEUED)
        return;
    const int before = restarts_;
    progress(); // the relay waits now: the tracker gets the CPU
    while (restarts_ == before && queued() >= MAX_QUEUED)
        wait_writable();
}

void TrackerProcess::send_queued()
{
    while (pid_ > 0 && queued() > 0) {
        ssize_t n = ::send(fd_.get(), out_.data() + out_at_, queued(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            out_at_ += std::size_t(n);
            progress();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            break;
        lost();
        return;
    }
    drop_used(out_, out_at_);
}

// Waits until the socket takes more; false (and the tracker is given up)
// when it takes nothing for HANG_MS.
bool TrackerProcess::wait_writable()
{
    uint64_t now = now_ms();
    if (now >= last_progress_ + HANG_MS) {
        lost();
        return false;
    }
    pollfd pfd{fd_.get(), POLLOUT, 0};
    ::poll(&pfd, 1, int(last_progress_ + HANG_MS - now));
    send_queued();
    return pid_ > 0;
}

void TrackerProcess::pump()
{
    uint64_t now = now_ms();
    if (pid_ < 0) {
        if (now >= retry_at_)
            start(false);
        return;
    }
    if (queued() > 0)
        send_queued();
    if (pid_ > 0 && now >= next_check_) {
        next_check_ = now + CHECK_MS;
        check_alive();
    }
}

// A tracker that has ended shows as a hang-up on its socket. One that
// hangs has bytes it does not take while it spends CPU time: a tracker that
// merely gets no CPU (the relay and the child come first) is not hung.
void TrackerProcess::check_alive()
{
    pollfd pfd{fd_.get(), 0, 0};
    if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR))) {
        lost();
        return;
    }
    int unread = 0;
    if (::ioctl(fd_.get(), SIOCOUTQ, &unread) != 0)
        unread = 0;
    if (unread < last_unread_ || (unread == 0 && queued() == 0))
        progress();
    last_unread_ = unread;
    uint64_t cpu = cpu_ms();
    if (last_progress_ != checked_progress_) {
        checked_progress_ = last_progress_;
        cpu_at_progress_ = cpu;
    } else if (cpu >= cpu_at_progress_ + HANG_MS) {
        lost();
    }
}

uint64_t TrackerProcess::cpu_ms() const
{
    clockid_t clock;
    timespec t{};
    if (::clock_getcpuclockid(pid_, &clock) != 0 || ::clock_gettime(clock, &t) != 0)
        return 0;
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

void TrackerProcess::resize(int rows, int cols)
{
    rows_ = rows;
    cols_ = cols;
    if (pid_ < 0)
        return;
    WireWriter w(out_);
    w.u8(RESIZE);
    w.u32(uint32_t(rows));
    w.u32(uint32_t(cols));
    send_queued();
}

std::optional<ScreenSnapshot> TrackerProcess::snapshot()
{
    pump();
    if (pid_ < 0 || !watch_.known())
        return std::nullopt;
    const int before = restarts_;
    WireWriter(out_).u8(SNAPSHOT);
    progress(); // the time cap counts from the request
    send_queued();
    while (restarts_ == before && queued() > 0)
        wait_writable();
    std::string payload;
    if (restarts_ != before || !read_reply(payload))
        return std::nullopt;
    std::optional<ScreenSnapshot> s = decode_snapshot(payload);
    if (!s)
        lost();
    return s;
}

// The reply to a snapshot request; false (and the tracker is given up)
// when it does not come in time or makes no sense.
bool TrackerProcess::read_reply(std::string& payload)
{
    std::string in;
    char buf[64 * 1024];
    for (;;) {
        if (in.size() >= 5) {
            WireReader r(in);
            uint8_t kind = r.u8();
            uint32_t length = r.u32();
            if (kind != SNAPSHOT || length > MAX_REPLY || in.size() > 5 + std::size_t(length))
                break;
            if (in.size() == 5 + std::size_t(length)) {
                payload = in.substr(5);
                return true;
            }
        }
        uint64_t now = now_ms();
        if (now >= last_progress_ + HANG_MS)
            break;
        pollfd pfd{fd_.get(), POLLIN, 0};
        if (::poll(&pfd, 1, int(last_progress_ + HANG_MS - now)) <= 0)
            continue;
        ssize_t n = ::recv(fd_.get(), buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            in.append(buf, std::size_t(n));
            progress();
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    lost();
    return false;
}

ScreenSnapshot blank_screen(int rows, int cols, bool alt_screen)
{
    ScreenSnapshot s;
    s.rows = std::max(rows, 1);
    s.cols = std::max(cols, 1);
    TrackedCell blank;
    blank.fg.type = VTERM_COLOR_DEFAULT_FG;
    blank.bg.type = VTERM_COLOR_DEFAULT_BG;
    s.cells.assign(std::size_t(s.rows * s.cols), blank);
    s.modes.alt_screen = alt_screen;
    return s;
}

} // namespace pc::resident
