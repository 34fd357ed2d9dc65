// A hosted session: the user's shell (or a given program) runs in a
// pseudo-terminal, its output goes straight to the real terminal while
// libvterm tracks its screen, and the user's keys go to it unless a
// resident program takes them. Resident procedures run inside it: the child
// is frozen between two of its sequences, the procedure's machine sees the
// child's screen and draws over it, and the child gets its screen back
// cell for cell when the procedure ends.
//
// The session is the Host of the machine that resident procedures use:
// build that machine on it and bind() it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/ansi_writer.h"
#include "platform/host/host.h"
#include "platform/host/key_decoder.h"
#include "platform/resident/alt_screen_probe.h"
#include "platform/resident/hosted_video.h"
#include "platform/resident/input_router.h"
#include "platform/resident/output_ground.h"
#include "platform/resident/overlay_painter.h"
#include "platform/resident/pty_child.h"
#include "platform/resident/redraw_nudge.h"
#include "platform/resident/tracker_process.h"

namespace pc {
class Machine;
class TtyMode;
} // namespace pc

namespace pc::resident {

struct SessionOptions {
    int in_fd = 0;
    int out_fd = 1;
    // Raw mode on in_fd, given back on every way out, and SIGWINCH. Off
    // for tests, which pass pipes or files and the size.
    bool take_terminal = true;
    int rows = 0; // 0: the terminal's size (80x24 when it has none)
    int cols = 0;
    bool colour = true;
    bool utf8 = true;
    std::vector<std::string> argv; // empty: $SHELL, else /bin/sh
    // Added to the child's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // What the host itself wrote to the terminal just before the session
    // (starting with a screen clear), tracked as if the child had written
    // it, so that a box closed over it gives back those cells too.
    std::string shown_before;
    // Whether the terminal keeps an alternate screen a box may be drawn
    // on. Unset: asked of the terminal when the session takes it, else no.
    std::optional<bool> alt_screen;
};

struct SessionEvents {
    // The PC's timer tick, every 55 ms.
    std::function<void()> tick;
    // Each key the user types, before it goes anywhere; true takes it.
    std::function<bool(const KeyEvent&)> key;
    // The process is ending on a signal (HUP, INT, QUIT, TERM): the last
    // things only the owner can let go of. The box is already gone.
    std::function<void()> ending;
};

// The terminal went away while a resident procedure waited for a key.
class TerminalGone : public std::runtime_error {
public:
    TerminalGone() : std::runtime_error("the terminal has gone away") {}
};

class Session : public Host {
public:
    // Starts the child. Throws std::system_error without a pseudo-terminal.
    explicit Session(SessionOptions options, SessionEvents events = {});
    ~Session() override;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void set_events(SessionEvents events) { events_ = std::move(events); }
    // Make m's video memory the hosted screen and its BIOS size the
    // terminal's (at most 80x25). m must have been built on this session.
    void bind(Machine& m);

    // Relays until the child ends; its exit code (128 + signal when killed).
    int run();

    // Nothing to relay: the child's output is between sequences, nothing
    // is waiting to be read, and it has been quiet for a tick.
    bool idle();
    // The child's output is inside a sequence or still coming. Not while
    // it is held: then the host makes its own safe moment.
    bool busy();
    // A resident program waits for a safe moment: the child's output stops
    // at its next point between sequences and stays stopped (the child is
    // simply not read) until released.
    void hold_output();
    void release_output();

    // Runs a resident procedure over the child's screen. Returns false,
    // without running it, when the child's output does not reach a point
    // between sequences in time. Inside a procedure it simply runs.
    bool run_resident(const std::function<void()>& procedure);
    bool in_resident() const { return depth_ > 0; }

    // The terminal changed size (SIGWINCH does this by itself).
    void resize(int rows, int cols);
    // The tracked screen of the child as it stands.
    ScreenSnapshot screen();
    // Ends the child (hang-up).
    void end_child();
    // Bytes of the host's own (a desktop notification) that must not land
    // inside one of the child's sequences: written now when the child's
    // output stands between sequences, else as soon as it does.
    void write_between_sequences(std::string_view bytes);
    pid_t child_pid() const { return child_->pid(); }

    // Host: what the bound machine does while a procedure runs.
    void present(Machine& m) override;
    void wait_input(Machine& m, int timeout_ms) override;
    void bell() override;
    void tone(unsigned hz) override;
    void suspend() override;
    void resume(Machine& m) override;
    bool colour() const override { return options_.colour; }

private:
    struct Poll;

    void loop_once(int max_wait_ms);
    int next_wait_ms(uint64_t now) const;
    void fire_ticks(uint64_t now);
    void read_child();
    bool read_to_ground();
    void relay(std::string_view bytes);
    void read_terminal();
    void route_input(uint64_t now);
    void route_input_to(Machine& m, uint64_t now, bool& got_key);
    void flush_to_child();
    void send(std::string_view bytes);
    void handle_terminal_events();
    [[noreturn]] void end_on_signal(int sig);
    bool freeze_at_ground();
    void open_procedure();
    void redraw_box();
    void close_procedure();
    void set_machine_cursor();
    void update_geometry();
    void drain_child();
    bool terminal_alt_screen();
    void settle_probe(uint64_t now);
    bool needs_redraw(CellRect covered) const;
    void follow_nudge(uint64_t now);
    void take_shown();

    SessionOptions options_;
    SessionEvents events_;
    std::optional<termios> user_modes_; // as the user had them, for the child
    std::unique_ptr<TtyMode> tty_;
    int rows_ = 24;
    int cols_ = 80;
    std::unique_ptr<PtyChild> child_;
    TrackerProcess worker_;
    OutputGround ground_;
    InputRouter router_;
    HostedVideo video_;
    AnsiWriter writer_;
    Machine* machine_ = nullptr;

    std::string held_;     // child output kept back while frozen
    std::string to_child_; // keys and replies on their way to the child
    std::string replies_;  // terminal replies held while a procedure runs
    bool child_closed_ = false;
    bool input_closed_ = false;
    bool bell_pending_ = false;
    bool holding_ = false; // hold_output() until release_output()
    std::string cursor_shown_; // the box's cursor as last sent
    std::string own_pending_; // write_between_sequences() waiting for ground
    unsigned tone_hz_ = 0;
    uint64_t next_tick_ = 0;
    uint64_t last_output_ = 0;
    int depth_ = 0;
    ScreenSnapshot shown_; // the child's screen under the procedure
    bool shown_known_ = true; // false: the tracker could not tell, shown_ is blank
    OverlayWay way_;       // how the procedure's box is drawn
    bool resized_in_box_ = false; // or painted again whole: all of it goes back
    std::optional<AltScreenProbe> probe_;
    RedrawNudge nudge_; // the child asked to draw its screen again
};

} // namespace pc::resident
