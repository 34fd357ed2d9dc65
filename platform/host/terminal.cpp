// The real-terminal host: rendering video memory, reading and decoding keys,
// stepping aside for children and stops.
#include "platform/host/terminal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/runtime.h"

namespace pc {

namespace {

constexpr uint16_t CTRL_Z_WORD = 0x2C1A;

uint64_t now_ms()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool contains_utf8(const char* s)
{
    std::string v(s);
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return v.find("utf-8") != std::string::npos || v.find("utf8") != std::string::npos;
}

} // namespace

bool terminal_big_enough(int cols, int rows)
{
    return cols >= 80 && rows >= 25;
}

std::optional<TerminalSize> terminal_size(int fd)
{
    winsize ws{};
    if (!isatty(fd) || ioctl(fd, TIOCGWINSZ, &ws) != 0)
        return std::nullopt;
    return TerminalSize{ws.ws_col, ws.ws_row};
}

bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang)
{
    for (const char* v : {lc_all, lc_ctype, lang})
        if (v && *v)
            return contains_utf8(v);
    return false;
}

TerminalOptions terminal_options_from_environment()
{
    TerminalOptions o;
    o.colour = terminal_has_colour(o.out_fd);
    o.utf8 = locale_is_utf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    return o;
}

TerminalHost::TerminalHost(TerminalOptions options)
    : options_(options),
      tty_(options.in_fd, options.out_fd, AnsiWriter::enter_sequence(), AnsiWriter::leave_sequence()),
      writer_(DisplayStyle{options.colour, options.utf8}),
      size_(terminal_size(options.out_fd).value_or(TerminalSize{80, 25}))
{
}

void TerminalHost::send(const std::string& bytes) const
{
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(options_.out_fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return; // the terminal is gone; input will notice the hangup
        }
        p += w;
        n -= std::size_t(w);
    }
}

namespace {

// Only the EGA and later keep the row count in the BIOS data area; the
// older adapters always show 25 rows.
int shown_rows(const Machine& m)
{
    Adapter kind = m.adapter().kind;
    return kind == Adapter::MDA || kind == Adapter::CGA ? 25 : m.screen_rows();
}

} // namespace

namespace {

// Where a row of the screen lies in plain video memory, or nothing when it
// runs outside the window (only the slow path reads it then).
std::optional<uint32_t> plain_row(const PlainVideoRam* plain, uint16_t seg, uint32_t off, int cols)
{
    const uint32_t start = linear(seg, 0) + off;
    if (plain == nullptr || off + uint32_t(cols) * 2 > 0x10000 || start < VIDEO_WINDOW_START
        || start - VIDEO_WINDOW_START + uint32_t(cols) * 2 > VIDEO_WINDOW_SIZE)
        return std::nullopt;
    return start - VIDEO_WINDOW_START;
}

} // namespace

const Frame& TerminalHost::capture(Machine& m)
{
    VideoRam& video = m.mem().video();
    auto* plain = dynamic_cast<PlainVideoRam*>(&video);
    const ScreenPlace place{m.screen_segment(), m.screen_columns(),
                            std::min(shown_rows(m), size_.rows),
                            std::min(m.screen_columns(), size_.cols), &video};
    const bool all = !(place == place_);
    if (all) {
        frame_ = Frame(place.rows, place.cols);
        place_ = place;
    }
    const auto row_bytes = std::size_t(frame_.cols) * sizeof(Cell);
    for (int r = 0; r < frame_.rows; ++r) {
        const auto row_off = uint32_t(r * place.stride * 2);
        const std::optional<uint32_t> at = plain_row(plain, place.segment, row_off, frame_.cols);
        if (at && !all && !plain->dirty(*at, uint32_t(row_bytes)))
            continue;
        Cell* row = frame_.cells.data() + std::size_t(r) * std::size_t(frame_.cols);
        if (at) {
            // Video memory holds each cell as its character, then its attribute.
            std::memcpy(row, plain->bytes().data() + *at, row_bytes);
            continue;
        }
        for (int c = 0; c < frame_.cols; ++c) {
            auto off = uint16_t(row_off + uint32_t(c) * 2);
            row[c] = Cell{m.mem().peek(place.segment, off), m.mem().peek(place.segment, uint16_t(off + 1))};
        }
    }
    if (plain != nullptr)
        plain->clean();
    frame_.cursor.row = m.cursor_row();
    frame_.cursor.col = m.cursor_col();
    frame_.cursor.visible = m.cursor_visible();
    frame_.cursor.shape = cursor_shape_for(m.cursor_start_line(), m.cursor_end_line(), m.video_mode() == 7);
    return frame_;
}

void TerminalHost::present(Machine& m)
{
    if (!tty_.owned())
        return; // a child or the shell has the terminal
    std::string out = writer_.render(capture(m));
    if (!out.empty())
        send(out); // one write: the terminal never shows half a frame
}

void TerminalHost::repaint(Machine& m)
{
    writer_.invalidate();
    present(m);
}

void TerminalHost::handle_events(Machine& m)
{
    TtyMode::Events e = tty_.take_events();
    if (e.resized)
        size_ = terminal_size(options_.out_fd).value_or(size_);
    if (e.resized || e.repaint)
        repaint(m);
}

void TerminalHost::read_bytes(Machine& m, int wait_ms)
{
    pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {tty_.wake_fd(), POLLIN, 0}};
    // Input belongs to a child while the terminal is handed over; after a
    // hangup the input would poll ready forever. Then only signals wake us.
    const bool reading = tty_.owned() && !hung_up_;
    if (poll(reading ? &fds[0] : &fds[1], reading ? 2 : 1, wait_ms) <= 0)
        return;
    if (fds[1].revents & POLLIN)
        handle_events(m);
    if (!reading || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
        return;
    char buf[4096];
    ssize_t n = ::read(options_.in_fd, buf, sizeof buf);
    if (n > 0) {
        if (pending_.empty())
            pending_since_ = now_ms();
        pending_.append(buf, std::size_t(n));
    } else if ((n == 0 && (fds[0].revents & (POLLHUP | POLLERR)))
               || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // Also when SIGHUP is ignored (nohup): nobody can type any more.
        hung_up_ = true;
        throw HangUp();
    }
}

// Keys go into the BIOS buffer one at a time, as a typist's would: the shift
// state then belongs to the key being read, and a paste does not overflow
// the 15-key buffer.
void TerminalHost::decode_pending(Machine& m)
{
    const bool waited = !pending_.empty() && now_ms() - pending_since_ >= uint64_t(ESC_WAIT_MS);
    while (!pending_.empty()) {
        Decoded d = decode_key(pending_, waited);
        if (d.result == DecodeResult::Partial && !waited)
            return;
        std::size_t used = std::clamp<std::size_t>(d.consumed, 1, pending_.size());
        pending_.erase(0, used);
        if (d.result == DecodeResult::Accepted && d.is_key && deliver(m, d.key.word, d.key.shift))
            return;
    }
}

bool TerminalHost::deliver(Machine& m, uint16_t word, uint8_t shift_flags)
{
    if (options_.ctrl_z_stops && word == CTRL_Z_WORD && !(shift_flags & shift::ALT)
        && tty_.stop_process()) {
        repaint(m);
        return false;
    }
    m.push_key(word, shift_flags);
    return true;
}

void TerminalHost::wait_input(Machine& m, int timeout_ms)
{
    if (hung_up_)
        throw HangUp();
    const uint64_t deadline = now_ms() + uint64_t(std::max(timeout_ms, 0));
    // Signals are taken when poll() finds the wake pipe readable: draining
    // it before every wait would cost a read that finds nothing.
    for (bool first = true;; first = false) {
        decode_pending(m);
        if (!m.keys().empty())
            return;
        const uint64_t t = now_ms();
        if (!first && t >= deadline)
            return;
        int wait = t >= deadline ? 0 : int(deadline - t);
        if (!pending_.empty()) {
            // Wake when the oldest byte has waited long enough to stand alone.
            uint64_t ready = pending_since_ + uint64_t(ESC_WAIT_MS);
            wait = std::min(wait, ready > t ? int(ready - t) : 0);
        }
        read_bytes(m, wait);
    }
}

void TerminalHost::bell()
{
    send("\a");
}

void TerminalHost::tone(unsigned hz)
{
    // The terminal has no speaker: a tone rings the bell once as it starts.
    if (hz != 0 && tone_hz_ == 0)
        bell();
    tone_hz_ = hz;
}

void TerminalHost::suspend()
{
    tty_.release();
}

void TerminalHost::resume(Machine& m)
{
    tty_.reacquire();
    size_ = terminal_size(options_.out_fd).value_or(size_);
    repaint(m);
}

namespace {

// Raw keys on the child's screen for as long as a pause lasts.
class RawWhileReleased {
public:
    explicit RawWhileReleased(TtyMode& tty) : tty_(tty) { tty_.raw_while_released(true); }
    ~RawWhileReleased() { tty_.raw_while_released(false); }
    RawWhileReleased(const RawWhileReleased&) = delete;
    RawWhileReleased& operator=(const RawWhileReleased&) = delete;

private:
    TtyMode& tty_;
};

} // namespace

// One key from the terminal while the machine does not own it; nothing when
// the terminal has gone.
std::optional<KeyEvent> TerminalHost::read_key_raw()
{
    std::string bytes;
    for (;;) {
        const bool partial = !bytes.empty();
        pollfd fds[2] = {{options_.in_fd, POLLIN, 0}, {tty_.wake_fd(), POLLIN, 0}};
        const int ready = poll(fds, 2, partial ? ESC_WAIT_MS : -1);
        if (ready < 0 && errno != EINTR)
            return std::nullopt;
        if (fds[1].revents & POLLIN) {
            if (tty_.take_events().resized)
                size_ = terminal_size(options_.out_fd).value_or(size_);
        }
        if (ready == 0 && partial) { // a lone prefix has waited long enough
            Decoded d = decode_key(bytes, true);
            bytes.erase(0, std::clamp<std::size_t>(d.consumed, 1, bytes.size()));
            if (d.result == DecodeResult::Accepted && d.is_key)
                return d.key;
            continue;
        }
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        char buf[64];
        const ssize_t n = ::read(options_.in_fd, buf, sizeof buf);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            return std::nullopt;
        if (n > 0)
            bytes.append(buf, std::size_t(n));
        while (!bytes.empty()) {
            Decoded d = decode_key(bytes, false);
            if (d.result == DecodeResult::Partial)
                break;
            bytes.erase(0, std::clamp<std::size_t>(d.consumed, 1, bytes.size()));
            if (d.result == DecodeResult::Accepted && d.is_key)
                return d.key;
        }
    }
}

void TerminalHost::pause_below_child(std::string_view text, uint8_t attr)
{
    if (tty_.owned() || hung_up_)
        return;
    RawWhileReleased raw(tty_);
    // As the status row shows it: the whole width of the text screen in the
    // message colours, the cursor after the text.
    const int width = std::min(80, std::max(1, size_.cols));
    std::string out = "\r\n" + writer_.sgr(attr);
    int shown = 0;
    for (; shown < int(text.size()) && shown < width; ++shown)
        out += writer_.glyph(Cell{uint8_t(text[std::size_t(shown)]), attr});
    out += std::string(std::size_t(width - shown), ' ');
    out += "\x1b[0m\r";
    if (shown > 0)
        out += "\x1b[" + std::to_string(std::min(shown, width - 1)) + "C";
    send(out);
    for (;;) {
        const std::optional<KeyEvent> key = read_key_raw();
        if (!key) {
            hung_up_ = true;
            raise(SIGHUP); // as the kernel would for a controlling terminal
            return;
        }
        const auto ch = uint8_t(key->word & 0xFF);
        if (ch == 13 || ch == 28) {
            send("\r\n"); // what comes next on this screen starts a line of its own
            return;
        }
    }
}

void TerminalHost::restore()
{
    tty_.release();
}

} // namespace pc

// terminfo's header defines its capability names as macros (bell, lines,
// columns), so it is included last, after every use of those words.
#include <term.h>

namespace pc {

bool terminal_has_colour(int fd)
{
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color)
        return false;
    int err = 0;
    if (setupterm(nullptr, fd, &err) != 0)
        return true; // an unknown terminal: today's terminals all have colours
    int colours = tigetnum("colors");
    del_curterm(cur_term);
    return colours >= 8;
}

} // namespace pc
