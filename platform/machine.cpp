// Power-on state, keyboard BIOS, ports, timer and exit chain of the machine.
// The video BIOS is in video_bios.cpp.
#include "platform/machine.h"

namespace pc {

namespace {
constexpr uint32_t PIT_HZ = 1193180;
} // namespace

// mem_ is built over video_, which is declared before it in Machine, so video_ already exists when
// mem_ takes it.
Machine::Machine(Host& host, Clock& clock, AdapterConfig adapter)
    : host_(&host), clock_(&clock), adapter_(adapter), mem_(video_)
{
    power_on();
}

void Machine::power_on()
{
    // EGA and VGA are the only kinds that get the EGA info bytes below and can take a row count
    // other than 25.
    const bool ega_class = adapter_.kind == Adapter::EGA || adapter_.kind == Adapter::VGA;
    const bool mono = adapter_.mono || adapter_.kind == Adapter::MDA;

    // Equipment word bits 4-5: 3 monochrome, 2 colour 80 columns.
    mem_.pokew(SEG_BIOS_DATA, bda::EQUIPMENT, uint16_t((mono ? 3 : 2) << 4));
    if (ega_class) {
        // Bit 3 set: the EGA/VGA is not the active adapter. Bit 1: monochrome monitor.
        // An inactive card drives the other kind of monitor than the active mode.
        bool card_mono = adapter_.active ? mono : !mono;
        // For an active colour VGA, mono and card_mono are both false, so info is 0x60; an
        // inactive card adds 0x08, and a monochrome monitor adds 0x02.
        uint8_t info = uint8_t((adapter_.active ? 0 : 0x08) | (card_mono ? 0x02 : 0) | 0x60);
        mem_.poke(SEG_BIOS_DATA, bda::EGA_INFO, info);
        mem_.poke(SEG_BIOS_DATA, bda::EGA_SWITCHES, 0x09);
    }
    if (adapter_.compaq_rom) {
        const char sig[] = "COMPAQ";
        for (int i = 0; i < 6; ++i)
            mem_.poke(0xFFFE, uint16_t(0x000A + i), uint8_t(sig[i]));
    }
    if (adapter_.zenith_rom) {
        const char sig[] = "Zenith";
        for (int i = 0; i < 6; ++i)
            mem_.poke(0xFB00, uint16_t(i), uint8_t(sig[i]));
    }
    // The mode is set before the font call below, so that call starts from 25-row text.
    set_mode(mono ? 7 : 3);
    if (ega_class && adapter_.active && adapter_.rows != 25) {
        Regs r;
        r.ax = uint16_t(0x1100 | 0x12); // 8x8 font: 43 rows on EGA, 50 on VGA
        int10(r);
        // The 8x8 font gives a VGA 50 rows, so 43 rows is made by storing 42 as rows minus one.
        if (adapter_.kind == Adapter::VGA && adapter_.rows == 43)
            mem_.poke(SEG_BIOS_DATA, bda::ROWS_MINUS_1, 42);
    }
    refresh_ticks();
}

uint16_t Machine::screen_segment() const
{
    if (video_mode() == 7)
        return SEG_MONO;
    // The page offset is in bytes and a segment counts 16-byte paragraphs: an offset of 4096 moves
    // the segment up by 256. Mode 7 ignores the page.
    return uint16_t(SEG_COLOUR + mem_.peekw(SEG_BIOS_DATA, bda::PAGE_OFFSET) / 16);
}

// --- keyboard BIOS -------------------------------------------------------

void Machine::push_key(uint16_t word, uint8_t shift_flags)
{
    // The shift byte is stored even when the key itself is dropped for a full buffer.
    set_shift_state(shift_flags);
    if (!keys_.push(word))
        host_->bell(); // a full buffer beeps, as the BIOS does
}

bool Machine::key_waiting()
{
    if (keys_.empty())
        host_->wait_input(*this, 0);
    return !keys_.empty();
}

uint16_t Machine::read_key_word()
{
    // The screen is drawn on each pass, so the program's output stays visible while it waits for a
    // key.
    while (keys_.empty()) {
        host_->present(*this);
        host_->wait_input(*this, 55);
    }
    return *keys_.pop();
}

void Machine::int16(Regs& r)
{
    switch (r.ah()) {
    case 0x00:
    case 0x10:
        r.ax = read_key_word();
        break;
    case 0x01:
    case 0x11:
        if (key_waiting()) {
            r.ax = *keys_.peek();
            r.zf = false;
        } else {
            r.zf = true;
        }
        break;
    case 0x02:
    case 0x12:
        if (keys_.empty())
            host_->wait_input(*this, 0);
        r.set_al(shift_state());
        break;
    case 0x05:
        // AL is 0 when the word was stored and 1 when the buffer is full; unlike push_key, there
        // is no beep.
        r.set_al(keys_.push(r.cx) ? 0 : 1);
        break;
    default:
        break;
    }
}

void Machine::int28()
{
    if (idle_hook_)
        idle_hook_();
}

// --- ports ---------------------------------------------------------------

uint8_t Machine::in(uint16_t port)
{
    switch (port) {
    case 0x3DA:
    case 0x3BA: {
        // Bit 0 toggles (horizontal retrace), bit 3 now and then (vertical),
        // so that waits for either end promptly.
        ++status_reads_;
        // Reads count from 1: read 16 returns 0x08, read 17 returns 0x01, and read 18 returns 0.
        return uint8_t((status_reads_ & 1) | ((status_reads_ % 16) == 0 ? 0x08 : 0));
    }
    case 0x3D5:
    case 0x3B5:
        return crtc_[crtc_index_ & 0x1F];
    case 0x61:
        return port61_;
    default:
        return 0xFF;
    }
}

void Machine::out(uint16_t port, uint8_t value)
{
    switch (port) {
    case 0x3D4:
    case 0x3B4:
        crtc_index_ = value;
        break;
    case 0x3D5:
    case 0x3B5:
        crtc_[crtc_index_ & 0x1F] = value;
        break;
    case 0x43:
        // A command to the timer makes the next channel 2 write the low byte.
        pit_low_next_ = true;
        break;
    case 0x42:
        if (pit_low_next_) {
            pit_divisor_ = uint16_t((pit_divisor_ & 0xFF00) | value);
        } else {
            pit_divisor_ = uint16_t((pit_divisor_ & 0x00FF) | (value << 8));
            // The tone changes only once the high byte is in: writing 0xA9 then 0x04 gives a
            // divisor of 1193, which plays 1000 Hz.
            speaker_update();
        }
        pit_low_next_ = !pit_low_next_;
        break;
    case 0x61:
        port61_ = value;
        speaker_update();
        break;
    default:
        break;
    }
}

void Machine::speaker_update()
{
    unsigned hz = 0;
    if ((port61_ & 0x03) == 0x03)
        hz = PIT_HZ / (pit_divisor_ ? pit_divisor_ : 65536u);
    // The host is called only when the frequency changes.
    if (hz != playing_hz_) {
        playing_hz_ = hz;
        host_->tone(hz);
    }
}

// --- timer ---------------------------------------------------------------

void Machine::refresh_ticks()
{
    uint32_t t = ticks_since_midnight(clock_->now());
    // The 32-bit count is stored low word first, and ticks() reads it back the same way.
    mem_.pokew(SEG_BIOS_DATA, bda::TICKS, uint16_t(t & 0xFFFF));
    mem_.pokew(SEG_BIOS_DATA, uint16_t(bda::TICKS + 2), uint16_t(t >> 16));
}

uint32_t Machine::ticks()
{
    refresh_ticks();
    return mem_.peekw(SEG_BIOS_DATA, bda::TICKS)
           | (uint32_t(mem_.peekw(SEG_BIOS_DATA, uint16_t(bda::TICKS + 2))) << 16);
}

void Machine::delay_ms(unsigned ms)
{
    host_->present(*this);
    // Input is pumped before sleeping, so keys typed before the delay reach the buffer.
    host_->wait_input(*this, 0);
    if (ms)
        clock_->sleep_ms(ms);
}

void Machine::run_exit_chain()
{
    while (!exit_chain_.empty()) {
        // Each handler is taken off before it runs, so one that calls at_exit has its new handler
        // run next.
        auto handler = std::move(exit_chain_.back());
        exit_chain_.pop_back();
        handler();
    }
}

} // namespace pc
