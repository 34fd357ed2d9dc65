// The session's event loop: poll the terminal, the child and the signal
// pipe; copy the child's output to the terminal first and hand it to the
// tracker after; decode keys and offer them before they go on; tick every
// 55 ms. While a procedure runs, the same loop runs inside the machine's
// waits for keys, with the child left unread.
#include "platform/resident/session.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/host/terminal.h"
#include "platform/host/tty_mode.h"
#include "platform/machine.h"

namespace pc::resident {

namespace {

constexpr int TICK_MS = 55;
constexpr int MAX_CATCH_UP_TICKS = 18;
// How long a procedure waits for the child to finish a sequence.
constexpr int FREEZE_WAIT_MS = 250;
constexpr std::size_t READ_CHUNK = 64 * 1024;
constexpr int PC_COLS = 80;
constexpr int PC_ROWS = 25;

uint64_t now_ms()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::optional<termios> modes_of(const SessionOptions& o)
{
    termios t{};
    if (o.take_terminal && tcgetattr(o.in_fd, &t) == 0)
        return t;
    return std::nullopt;
}

std::unique_ptr<TtyMode> take(const SessionOptions& o)
{
    if (!o.take_terminal)
        return nullptr;
    // No screen switch: the child's screen is the terminal's own.
    return std::make_unique<TtyMode>(o.in_fd, o.out_fd, "", "");
}

TerminalSize initial_size(const SessionOptions& o)
{
    if (o.rows > 0 && o.cols > 0)
        return {o.cols, o.rows};
    return terminal_size(o.out_fd).value_or(TerminalSize{80, 24});
}

void write_all(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                pollfd pfd{fd, POLLOUT, 0};
                ::poll(&pfd, 1, 100);
                continue;
            }
            return; // the terminal is gone: nothing left to show things on
        }
        p += w;
        n -= std::size_t(w);
    }
}

} // namespace

Session::Session(SessionOptions options, SessionEvents events)
    : options_(std::move(options)),
      events_(std::move(events)),
      user_modes_(modes_of(options_)),
      tty_(take(options_)),
      rows_(initial_size(options_).rows),
      cols_(initial_size(options_).cols),
      child_(std::make_unique<PtyChild>(ChildSpec{options_.argv, rows_, cols_, user_modes_, options_.environment})),
      worker_(rows_, cols_),
      writer_(DisplayStyle{options_.colour, options_.utf8})
{
    next_tick_ = now_ms() + TICK_MS;
    last_output_ = now_ms();
    video_.set_geometry(std::min(rows_, PC_ROWS), std::min(cols_, PC_COLS));
    if (!options_.shown_before.empty()) {
        ground_.feed(options_.shown_before);
        worker_.post(options_.shown_before);
    }
    if (tty_)
        tty_->catch_ending_signals();
    if (tty_ && !options_.alt_screen) {
        send(AltScreenProbe::query());
        probe_.emplace(now_ms());
    }
}

Session::~Session() = default;

void Session::bind(Machine& m)
{
    machine_ = &m;
    m.mem().set_video(video_);
    update_geometry();
}

void Session::update_geometry()
{
    int rows = std::min(rows_, PC_ROWS), cols = std::min(cols_, PC_COLS);
    if (rows != video_.rows() || cols != video_.cols())
        video_.set_geometry(rows, cols);
    if (!machine_)
        return;
    // A screen smaller than 80x25 is reported as it is, so that a box that
    // needs 80x25 knows it does not fit.
    Memory& mem = machine_->mem();
    mem.pokew(SEG_BIOS_DATA, bda::COLUMNS, uint16_t(cols));
    mem.poke(SEG_BIOS_DATA, bda::ROWS_MINUS_1, uint8_t(rows - 1));
    mem.pokew(SEG_BIOS_DATA, bda::PAGE_SIZE, uint16_t(rows * cols * 2));
}

// ---- the relay ----------------------------------------------------------

int Session::run()
{
    try {
        while (!child_->poll_exit())
            loop_once(-1);
    } catch (const TerminalGone&) {
        child_->hang_up();
    }
    drain_child();
    flush_to_child();
    return child_->exit_code();
}

int Session::next_wait_ms(uint64_t now) const
{
    int wait = next_tick_ > now ? int(next_tick_ - now) : 0;
    int esc = router_.wait_ms(now);
    if (esc >= 0)
        wait = std::min(wait, esc);
    if (child_closed_)
        wait = std::min(wait, 10); // the child has let go of the terminal: its end is near
    int nudge = nudge_.wait_ms(now);
    if (nudge >= 0)
        wait = std::min(wait, nudge);
    return wait;
}

void Session::loop_once(int max_wait_ms)
{
    uint64_t now = now_ms();
    int wait = next_wait_ms(now);
    if (max_wait_ms >= 0)
        wait = std::min(wait, max_wait_ms);
    const bool frozen = depth_ > 0 || (holding_ && ground_.at_ground());

    pollfd fds[4];
    nfds_t n = 0;
    int in_i = -1, child_i = -1, wake_i = -1;
    if (!input_closed_) {
        in_i = int(n);
        fds[n++] = {options_.in_fd, POLLIN, 0};
    }
    if (!child_closed_ && !frozen) {
        child_i = int(n);
        fds[n++] = {child_->master(), short(POLLIN | (to_child_.empty() ? 0 : POLLOUT)), 0};
    }
    if (tty_) {
        wake_i = int(n);
        fds[n++] = {tty_->wake_fd(), POLLIN, 0};
    }
    if (int fd = worker_.send_fd(); fd >= 0)
        fds[n++] = {fd, POLLOUT, 0}; // pump() below sends on
    int r = ::poll(fds, n, wait);
    if (r < 0 && errno != EINTR)
        throw std::system_error(errno, std::generic_category(), "poll");
    if (r > 0) {
        if (wake_i >= 0 && fds[wake_i].revents)
            handle_terminal_events();
        if (child_i >= 0 && (fds[child_i].revents & (POLLIN | POLLHUP | POLLERR)))
            read_child();
        if (child_i >= 0 && (fds[child_i].revents & POLLOUT))
            flush_to_child();
        if (in_i >= 0 && fds[in_i].revents)
            read_terminal();
    }
    worker_.pump();
    now = now_ms();
    settle_probe(now);
    follow_nudge(now);
    if (!frozen)
        route_input(now);
    fire_ticks(now);
}

void Session::fire_ticks(uint64_t now)
{
    int fired = 0;
    while (now >= next_tick_ && fired < MAX_CATCH_UP_TICKS) {
        next_tick_ += TICK_MS;
        ++fired;
        if (events_.tick)
            events_.tick();
        now = now_ms();
    }
    if (now >= next_tick_)
        next_tick_ = now + TICK_MS; // after a long stop, do not rush to catch up
}

void Session::read_child()
{
    if (holding_) {
        read_to_ground();
        return;
    }
    char buf[READ_CHUNK];
    for (int i = 0; i < 4; ++i) {
        ssize_t got = ::read(child_->master(), buf, sizeof buf);
        if (got > 0) {
            relay(std::string_view(buf, std::size_t(got)));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        child_closed_ = true; // EIO: every slave side is closed
        return;
    }
}

void Session::relay(std::string_view bytes)
{
    send(bytes);
    ground_.feed(bytes);
    worker_.post(bytes);
    last_output_ = now_ms();
    nudge_.saw_output(last_output_);
    if (bell_pending_ && ground_.at_ground()) {
        bell_pending_ = false;
        send("\a");
    }
    if (!own_pending_.empty() && ground_.at_ground()) {
        send(own_pending_);
        own_pending_.clear();
    }
}

void Session::drain_child()
{
    // Output the child wrote just before it ended.
    if (!held_.empty()) {
        std::string held;
        held.swap(held_);
        relay(held);
    }
    uint64_t until = now_ms() + 200;
    while (!child_closed_ && now_ms() < until) {
        pollfd pfd{child_->master(), POLLIN, 0};
        if (::poll(&pfd, 1, 0) <= 0)
            return;
        read_child();
    }
}

void Session::send(std::string_view bytes)
{
    write_all(options_.out_fd, bytes);
}

void Session::flush_to_child()
{
    while (!to_child_.empty()) {
        ssize_t w = ::write(child_->master(), to_child_.data(), to_child_.size());
        if (w <= 0)
            return; // full (or gone): the loop waits for POLLOUT
        to_child_.erase(0, std::size_t(w));
    }
}

// ---- terminal input -----------------------------------------------------

void Session::read_terminal()
{
    char buf[4096];
    ssize_t got = ::read(options_.in_fd, buf, sizeof buf);
    if (got > 0) {
        std::string_view bytes(buf, std::size_t(got));
        uint64_t now = now_ms();
        router_.add(probe_ ? probe_->take(bytes, now) : std::string(bytes), now);
        settle_probe(now);
        return;
    }
    if (got == 0 || (errno != EAGAIN && errno != EINTR))
        input_closed_ = true;
}

void Session::route_input(uint64_t now)
{
    while (auto item = router_.next(now)) {
        if (item->kind == InputItem::Kind::Key && !item->pasted && events_.key
            && events_.key(item->key))
            continue; // taken by the resident program
        to_child_ += item->bytes;
    }
    flush_to_child();
}

void Session::route_input_to(Machine& m, uint64_t now, bool& got_key)
{
    // Keys typed ahead faster than the procedure reads them (a paste) wait
    // here rather than overflow the BIOS buffer and be lost.
    while (m.keys().size() < KeyBuffer::CAPACITY) {
        auto item = router_.next(now);
        if (!item)
            break;
        switch (item->kind) {
        case InputItem::Kind::Key:
            if (!item->pasted && events_.key && events_.key(item->key))
                break;
            m.push_key(item->key.word, item->key.shift);
            got_key = true;
            break;
        case InputItem::Kind::Reply:
            replies_ += item->bytes; // the child asked before it was frozen
            break;
        case InputItem::Kind::Report:
        case InputItem::Kind::Other:
            break; // mouse and focus reports mean nothing to the box
        }
    }
}

void Session::handle_terminal_events()
{
    TtyMode::Events e = tty_->take_events();
    if (e.ended_by)
        end_on_signal(e.ended_by);
    if (e.resized) {
        if (auto size = terminal_size(options_.out_fd))
            resize(size->rows, size->cols);
    }
    if (e.repaint && in_resident())
        redraw_box(); // after a stop: the terminal may show anything
}

void Session::resize(int rows, int cols)
{
    if (rows <= 0 || cols <= 0)
        return;
    rows_ = rows;
    cols_ = cols;
    nudge_.finish(); // the child gets its new size now
    child_->set_size(rows, cols);
    worker_.resize(rows, cols);
    if (!in_resident()) {
        update_geometry();
        return;
    }
    // The box stays: the terminal may have cut or moved what it showed.
    redraw_box();
}

// The child's screen painted again whole and the box drawn anew over it;
// when the box closes, the whole screen is given back too.
void Session::redraw_box()
{
    take_shown();
    resized_in_box_ = true;
    std::string out = repaint_backdrop(shown_);
    out += draw_overlay(video_, video_.overlay_cells(), writer_, rows_, cols_);
    video_.take_changed();
    send(out);
    cursor_shown_.clear();
    if (machine_)
        present(*machine_);
}

// Killed (TERM, HUP, INT, QUIT): the box comes off and the cursor shows
// as the child had it, the child is hung up, the owner lets go of what it
// holds, the terminal is given back, and the process ends of the signal.
void Session::end_on_signal(int sig)
{
    if (in_resident())
        send(close_overlay(shown_, video_.covered_rect(), way_, resized_in_box_));
    child_->hang_up();
    if (events_.ending)
        events_.ending();
    tty_.reset();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    std::_Exit(128 + sig);
}

// ---- states for the resident program -------------------------------------

bool Session::busy()
{
    // Held, the child's output is no longer in flight, and a run freezes it
    // at ground or gives up after FREEZE_WAIT_MS.
    if (holding_)
        return false;
    if (!ground_.at_ground() || !held_.empty())
        return true;
    if (child_closed_)
        return false;
    pollfd pfd{child_->master(), POLLIN, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & POLLIN);
}

bool Session::idle()
{
    return !busy() && now_ms() >= last_output_ + TICK_MS;
}

ScreenSnapshot Session::screen()
{
    if (!ground_.at_ground())
        return in_resident() ? shown_ : ScreenSnapshot{};
    return worker_.snapshot().value_or(blank_screen(rows_, cols_, worker_.on_alt_screen()));
}

void Session::end_child()
{
    child_->hang_up();
}

void Session::write_between_sequences(std::string_view bytes)
{
    if (in_resident() || ground_.at_ground())
        send(bytes);
    else
        own_pending_ += bytes;
}

// ---- resident procedures ------------------------------------------------

bool Session::freeze_at_ground()
{
    uint64_t until = now_ms() + FREEZE_WAIT_MS;
    while (!ground_.at_ground()) {
        uint64_t now = now_ms();
        if (now >= until || child_closed_)
            return false;
        pollfd pfd{child_->master(), POLLIN, 0};
        if (::poll(&pfd, 1, int(until - now)) <= 0)
            continue;
        read_to_ground();
    }
    return true;
}

// One read of the child's output, relayed up to the end of the sequence it
// stands in; the rest is kept back. False when nothing was read.
bool Session::read_to_ground()
{
    char buf[4096];
    ssize_t got = ::read(child_->master(), buf, sizeof buf);
    if (got <= 0) {
        if (got == 0 || (errno != EAGAIN && errno != EINTR))
            child_closed_ = true;
        return false;
    }
    std::string_view bytes(buf, std::size_t(got));
    std::size_t upto = ground_.feed(bytes, true);
    send(bytes.substr(0, upto));
    worker_.post(bytes.substr(0, upto));
    held_.append(bytes.substr(upto));
    return true;
}

void Session::hold_output()
{
    holding_ = true;
}

void Session::release_output()
{
    if (!holding_)
        return;
    holding_ = false;
    if (!held_.empty() && depth_ == 0) {
        std::string held;
        held.swap(held_);
        relay(held);
    }
}

bool Session::run_resident(const std::function<void()>& procedure)
{
    if (depth_ > 0) {
        ++depth_;
        struct Leave {
            int& depth;
            ~Leave() { --depth; }
        } leave{depth_};
        procedure();
        return true;
    }
    if (!freeze_at_ground())
        return false;
    open_procedure();
    struct Close {
        Session& s;
        ~Close() { s.close_procedure(); }
    } close{*this};
    procedure();
    return true;
}

// The child's screen as tracked; when the tracker cannot tell (it was
// started again and the screen has not been renewed since), a blank one:
// the box then goes on the terminal's alternate screen, or over the
// child's screen with the child asked to draw it again afterwards.
void Session::take_shown()
{
    std::optional<ScreenSnapshot> s = worker_.snapshot();
    shown_known_ = s.has_value();
    shown_ = s ? std::move(*s) : blank_screen(rows_, cols_, worker_.on_alt_screen());
}

void Session::open_procedure()
{
    take_shown();
    std::vector<Cell> base;
    base.reserve(std::size_t(video_.rows() * video_.cols()));
    for (int r = 0; r < video_.rows(); ++r)
        for (int c = 0; c < video_.cols(); ++c)
            base.push_back(pc_cell(shown_.at(r, c), options_.colour));
    video_.clear_overlay();
    video_.set_base(std::move(base));
    depth_ = 1;
    set_machine_cursor();
    way_ = choose_overlay_way(shown_, terminal_alt_screen());
    resized_in_box_ = false;
    cursor_shown_.clear();
    send(open_overlay(shown_, way_));
}

// Not answered yet: the box goes over the child's screen.
bool Session::terminal_alt_screen()
{
    settle_probe(now_ms());
    return options_.alt_screen.value_or(false);
}

void Session::settle_probe(uint64_t now)
{
    if (!probe_ || !probe_->done(now))
        return;
    options_.alt_screen = probe_->keeps_alt_screen();
    router_.add(probe_->release(), now);
    probe_.reset();
}

void Session::set_machine_cursor()
{
    if (!machine_)
        return;
    // The procedure starts with the cursor where the child had it.
    Regs r;
    r.ax = 0x0200;
    r.bx = 0;
    r.dx = uint16_t(std::min(shown_.cursor_row, video_.rows() - 1) << 8
                    | std::min(shown_.cursor_col, video_.cols() - 1));
    machine_->int10(r);
    Regs shape;
    shape.ax = 0x0100;
    const bool mono = machine_->video_mode() == 7;
    shape.cx = shown_.modes.cursor_visible ? (mono ? 0x0B0C : 0x0607) : 0x2000;
    machine_->int10(shape);
}

void Session::close_procedure()
{
    CellRect covered = video_.covered_rect();
    send(close_overlay(shown_, covered, way_, resized_in_box_));
    if ((needs_redraw(covered) || (!shown_known_ && !way_.alt_screen)) && rows_ > 1) {
        child_->set_size(rows_ - 1, cols_);
        nudge_.start(now_ms());
    }
    resized_in_box_ = false;
    video_.clear_overlay();
    depth_ = 0;
    update_geometry();
    to_child_ += replies_;
    replies_.clear();
    if (bell_pending_) {
        bell_pending_ = false;
        send("\a");
    }
    if (!held_.empty()) {
        std::string held;
        held.swap(held_);
        relay(held);
    }
    flush_to_child();
}

// A full-screen child whose rows under the box the tracker may have laid
// out otherwise than the terminal: the rows painted again may be wrong,
// so the child draws them itself. (On the main screen the terminal gave
// the rows back itself, or the child is a shell that would not redraw.)
bool Session::needs_redraw(CellRect covered) const
{
    if (way_.alt_screen || !shown_.modes.alt_screen || resized_in_box_)
        return false; // after a resize the child draws anyway
    for (int row = std::max(covered.top, 0); row <= std::min(covered.bottom, shown_.rows - 1); ++row)
        for (int col = 0; col < shown_.cols; ++col)
            if (width_in_doubt(shown_.at(row, col)))
                return true;
    return false;
}

void Session::follow_nudge(uint64_t now)
{
    if (!nudge_.due(now))
        return;
    nudge_.finish();
    child_->set_size(rows_, cols_);
}

// ---- Host ---------------------------------------------------------------

void Session::present(Machine& m)
{
    if (!in_resident())
        return; // the child owns the screen
    std::string out = draw_overlay(video_, video_.take_changed(), writer_, rows_, cols_);
    std::string cursor = overlay_cursor(m.cursor_row(), m.cursor_col(), m.cursor_visible(), rows_, cols_);
    // Drawing cells moves the terminal's cursor; otherwise it stands where
    // it was last put.
    if (out.empty() && cursor == cursor_shown_)
        return;
    out += cursor;
    cursor_shown_ = std::move(cursor);
    send(out);
}

void Session::wait_input(Machine& m, int timeout_ms)
{
    if (!in_resident())
        return;
    uint64_t until = now_ms() + uint64_t(std::max(timeout_ms, 0));
    bool got_key = false;
    for (;;) {
        route_input_to(m, now_ms(), got_key);
        if (got_key || !m.keys().empty())
            return;
        if (input_closed_ && router_.empty())
            throw TerminalGone();
        uint64_t now = now_ms();
        if (now >= until && timeout_ms > 0)
            return;
        loop_once(timeout_ms > 0 ? int(until - now) : 0);
        if (timeout_ms <= 0) {
            route_input_to(m, now_ms(), got_key);
            return;
        }
    }
}

void Session::bell()
{
    // A BEL inside the child's string sequence would end it: wait for ground.
    if (in_resident() || ground_.controls_pass())
        send("\a");
    else
        bell_pending_ = true;
}

void Session::tone(unsigned hz)
{
    if (hz != 0 && tone_hz_ == 0)
        bell();
    tone_hz_ = hz;
}

void Session::suspend()
{
    if (tty_)
        tty_->release();
}

void Session::resume(Machine& m)
{
    if (tty_)
        tty_->reacquire();
    cursor_shown_.clear(); // the terminal may have been used meanwhile
    if (in_resident())
        present(m);
}

} // namespace pc::resident
