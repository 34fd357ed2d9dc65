// The real terminal as the machine's display and keyboard: video memory is
// drawn at the top left (changed cells only, one write per frame, and only
// the rows written since the last frame are read back), the
// cursor follows the CRT controller, terminal bytes become BIOS key words,
// and the terminal is given back whole on every way out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/ansi_writer.h"
#include "platform/host/host.h"
#include "platform/host/key_decoder.h"
#include "platform/host/tty_mode.h"

namespace pc {

struct TerminalOptions {
    int in_fd = 0;
    int out_fd = 1;
    bool colour = true;       // false: show the screen as a monochrome adapter
    bool utf8 = true;         // false: ASCII stand-ins for CP437
    bool ctrl_z_stops = true; // Ctrl-Z stops the program as in a shell
};

struct TerminalSize {
    int cols = 0;
    int rows = 0;
};

// An ESC alone is the Esc key once it has waited this long for more bytes.
constexpr int ESC_WAIT_MS = 25;

// Whether a terminal of this size holds the 80x25 screen.
bool terminal_big_enough(int cols, int rows);
// The size of the terminal on fd, or nothing when fd is not a terminal.
std::optional<TerminalSize> terminal_size(int fd);
// Whether the locale's character set is UTF-8: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty decides.
bool locale_is_utf8(const char* lc_all, const char* lc_ctype, const char* lang);
// Whether colours should be shown: NO_COLOR is not set (or empty) and
// terminfo gives the terminal at least 8 colours.
bool terminal_has_colour(int fd);
// Options for the terminal on standard input and output, from the environment.
TerminalOptions terminal_options_from_environment();

class TerminalHost : public Host {
public:
    explicit TerminalHost(TerminalOptions options = terminal_options_from_environment());

    void present(Machine& m) override;
    void wait_input(Machine& m, int timeout_ms) override;
    void bell() override;
    void tone(unsigned hz) override;
    void suspend() override;
    void resume(Machine& m) override;
    void pause_below_child(std::string_view text, uint8_t attr) override;
    bool colour() const override { return options_.colour; }

    // Give the terminal back for good, e.g. before a final message.
    void restore();

private:
    // Where the shown screen sits in video memory; when it moves, every
    // row is read again.
    struct ScreenPlace {
        uint16_t segment = 0;
        int stride = 0;
        int rows = 0;
        int cols = 0;
        const void* video = nullptr;
        friend bool operator==(const ScreenPlace&, const ScreenPlace&) = default;
    };

    const Frame& capture(Machine& m);
    void handle_events(Machine& m);
    void repaint(Machine& m);
    void read_bytes(Machine& m, int wait_ms);
    void decode_pending(Machine& m);
    bool deliver(Machine& m, uint16_t word, uint8_t shift);
    void send(const std::string& bytes) const;
    std::optional<KeyEvent> read_key_raw();

    TerminalOptions options_;
    TtyMode tty_;
    AnsiWriter writer_;
    Frame frame_;        // video memory as last read
    ScreenPlace place_;  // where frame_ was read from
    TerminalSize size_;
    std::string pending_;       // input bytes not yet decoded
    uint64_t pending_since_ = 0; // when the oldest of them arrived
    unsigned tone_hz_ = 0;
    bool hung_up_ = false;
};

} // namespace pc
