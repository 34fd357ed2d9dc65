// The PC that our programs run on: memory with the BIOS data area and video
// memory, the video BIOS (int 10h), the keyboard BIOS (int 16h), the DOS idle
// call (int 28h), the I/O ports the programs touch (CRT controller, CGA
// status, timer channel 2, speaker gate), the tick counter and the exit chain.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/host/host.h"
#include "platform/keyboard.h"
#include "platform/memory.h"

namespace pc {

// Processor registers as the BIOS calls use them.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0, ds = 0;
    bool zf = false, cf = false;

    uint8_t ah() const { return uint8_t(ax >> 8); }
    uint8_t al() const { return uint8_t(ax & 0xFF); }
    uint8_t bh() const { return uint8_t(bx >> 8); }
    uint8_t bl() const { return uint8_t(bx & 0xFF); }
    uint8_t ch() const { return uint8_t(cx >> 8); }
    uint8_t cl() const { return uint8_t(cx & 0xFF); }
    uint8_t dh() const { return uint8_t(dx >> 8); }
    uint8_t dl() const { return uint8_t(dx & 0xFF); }
    void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }
};

enum class Adapter { MDA, CGA, MCGA, EGA, VGA };

// The display hardware the machine poses as. The real terminal is an active
// VGA (or an MDA in mode 7 without colour); tests may choose any.
struct AdapterConfig {
    Adapter kind = Adapter::VGA;
    bool active = true;  // false: an EGA/VGA that is not the active adapter
    int rows = 25;       // 25, 43 or 50 on EGA/VGA
    bool mono = false;   // mode 7 instead of mode 3
    // ROM signatures a test may plant (F000:FFEA "COMPAQ", FB00:0000 "Zenith").
    bool compaq_rom = false;
    bool zenith_rom = false;
};

// A tone the speaker played, as the headless host records it.
struct ToneEvent {
    uint64_t at_ms;
    unsigned hz; // 0: stopped
};

class Machine {
public:
    Machine(Host& host, Clock& clock, AdapterConfig adapter = {});
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory& mem() { return mem_; }
    const Memory& mem() const { return mem_; }
    Host& host() { return *host_; }
    Clock& clock() { return *clock_; }
    const AdapterConfig& adapter() const { return adapter_; }
    KeyBuffer& keys() { return keys_; }

    // BIOS interrupt services. Registers in, registers out.
    void int10(Regs& r);
    void int16(Regs& r);
    // DOS idle: runs the idle hook (resident programs use it).
    void int28();
    void set_idle_hook(std::function<void()> hook) { idle_hook_ = std::move(hook); }

    // Ports.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);

    // Keyboard helpers over int 16h for C++ callers.
    uint16_t read_key_word();             // waits, as function 00h
    bool key_waiting();                   // as function 01h (pumps host input)
    uint8_t shift_state() const { return mem_.peek(SEG_BIOS_DATA, bda::SHIFT_FLAGS); }
    void push_key(uint16_t word, uint8_t shift_flags);
    void set_shift_state(uint8_t flags) { mem_.poke(SEG_BIOS_DATA, bda::SHIFT_FLAGS, flags); }

    // Timer: the tick counter at 0040:006C follows the clock.
    uint32_t ticks();
    void delay_ms(unsigned ms);
    void bell() { host_->bell(); }

    // The text screen as the display shows it: active segment, page and size.
    uint16_t video_mode() const { return mem_.peek(SEG_BIOS_DATA, bda::VIDEO_MODE); }
    uint16_t screen_segment() const;
    int screen_columns() const { return mem_.peekw(SEG_BIOS_DATA, bda::COLUMNS); }
    // Only the EGA and later keep the row count in the BIOS data area; the
    // older adapters always show 25 rows.
    int screen_rows() const
    {
        uint8_t last = mem_.peek(SEG_BIOS_DATA, bda::ROWS_MINUS_1);
        return last ? last + 1 : 25;
    }
    // The hardware cursor from the CRT controller, 0-based.
    int cursor_col() const;
    int cursor_row() const;
    bool cursor_visible() const;
    uint8_t cursor_start_line() const { return crtc_[0x0A]; }
    uint8_t cursor_end_line() const { return crtc_[0x0B]; }

    // Exit handlers run in reverse order of installation at program end.
    void at_exit(std::function<void()> handler) { exit_chain_.push_back(std::move(handler)); }
    void run_exit_chain();

    // Redraw now (before long work or a wait).
    void present() { host_->present(*this); }

private:
    void power_on();
    void set_mode(uint8_t mode);
    void set_cursor_pos(uint8_t page, uint8_t row, uint8_t col);
    void set_cursor_type(uint16_t type);
    void program_crtc_cursor();
    void scroll(bool up, uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                uint8_t right);
    void teletype(uint8_t ch, uint8_t attr);
    uint32_t cell_address(uint8_t page, int row, int col) const;
    void speaker_update();
    void refresh_ticks();

    Host* host_;
    Clock* clock_;
    AdapterConfig adapter_;
    PlainVideoRam video_;
    Memory mem_;
    KeyBuffer keys_;
    std::function<void()> idle_hook_;
    std::vector<std::function<void()>> exit_chain_;
    std::array<uint8_t, 32> crtc_{};
    uint8_t crtc_index_ = 0;
    uint8_t port61_ = 0;
    uint16_t pit_divisor_ = 0;
    bool pit_low_next_ = true;
    unsigned playing_hz_ = 0;
    unsigned status_reads_ = 0;
};

} // namespace pc
