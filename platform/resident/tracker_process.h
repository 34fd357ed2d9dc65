// The tracker of the child's screen (libvterm and the filters before it)
// in a process of its own, so that whatever the child prints, a crash or a
// hang inside the tracker costs the copy of the screen and never the
// session. The relay hands each batch of output over without waiting; the
// process parses it at a low priority; a snapshot waits for it to catch up.
//
// The process is forked from the host (never exec'd) and fed through a
// socket. When it dies, or hangs (it takes nothing for HANG_MS of its own
// CPU time, or a snapshot or a full queue waits HANG_MS for it), it is
// killed, reaped and started again, and the screen counts as unknown until
// the child's output renews it (see ScreenWatch).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "platform/resident/screen_tracker.h"
#include "platform/resident/screen_watch.h"
#include "platform/unique_fd.h"

namespace pc::resident {

class TrackerProcess {
public:
    static constexpr int HANG_MS = 1000;
    // A tracker that dies again this soon after it started waits this long
    // before the next one, so that output that kills every tracker does not
    // make the host fork without end.
    static constexpr int RESTART_MS = 1000;

    TrackerProcess(int rows, int cols);
    ~TrackerProcess();
    TrackerProcess(const TrackerProcess&) = delete;
    TrackerProcess& operator=(const TrackerProcess&) = delete;

    // Queue bytes for the tracker. Returns at once unless a great deal is
    // already waiting (the child outruns the tracker): then it waits until
    // the tracker takes some, or gives the tracker up as hung.
    void post(std::string_view bytes);
    // Moves queued bytes on and notices a tracker that died or hangs; the
    // host calls it from its loop.
    void pump();
    // The socket to wait on for room while output is queued for it; -1
    // when nothing is queued.
    int send_fd() const { return pid_ > 0 && queued() > 0 ? fd_.get() : -1; }
    void resize(int rows, int cols);
    // The screen as tracked once every posted byte has been parsed; nothing
    // when it is unknown (the tracker was started again and the screen has
    // not been renewed since) or the tracker fails to answer in time.
    std::optional<ScreenSnapshot> snapshot();
    // The screen the child is on, followed by the host itself.
    bool on_alt_screen() const { return watch_.alt_screen(); }

    pid_t pid() const { return pid_; }
    int restarts() const { return restarts_; }

private:
    void start(bool renewed);
    void lost();
    std::size_t queued() const { return out_.size() - out_at_; }
    void send_queued();
    bool wait_writable();
    void check_alive();
    uint64_t cpu_ms() const;
    bool read_reply(std::string& payload);
    void progress();

    int rows_;
    int cols_;
    pid_t pid_ = -1;
    UniqueFd fd_;
    std::string out_;          // framed messages not yet taken by the socket
    std::size_t out_at_ = 0;   // how much of out_ has been sent
    ScreenWatch watch_;
    uint64_t started_ = 0;
    uint64_t retry_at_ = 0;    // no tracker now: the next one starts then
    uint64_t last_progress_ = 0;
    uint64_t next_check_ = 0;
    int last_unread_ = 0;
    uint64_t checked_progress_ = 0;
    uint64_t cpu_at_progress_ = 0;
    int restarts_ = 0;
};

// A screen of the given size with nothing known on it: blank cells in the
// default colours, the cursor at the top left, the modes as after a reset.
ScreenSnapshot blank_screen(int rows, int cols, bool alt_screen);

} // namespace pc::resident
