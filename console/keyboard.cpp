// Keys from the keyboard BIOS, read while letting resident programs run
// (the DOS idle call), extended keys split into two characters, and the
// Ctrl-Break handler with the check that turns a noted break into the DOS
// Ctrl-C exit.
#include "console/console.h"

namespace console {

namespace {

pc::Regs int16(pc::Machine& m, uint16_t ax)
{
    pc::Regs r;
    r.ax = ax;
    m.int16(r);
    return r;
}

// The time the idle loop sleeps while no key is there, so that waiting
// costs no processor time; one timer tick.
constexpr int IDLE_WAIT_MS = 55;

} // namespace

void Console::keyboard_init()
{
    pending_scan_ = 0;
    brk_->pending = false;
}

void Console::install_break_handler()
{
    brk_->installed = true;
    // The exit handler may run after this Console is gone: it holds only
    // the break state, and only weakly.
    std::weak_ptr<BreakState> weak = brk_;
    m_->at_exit([weak] {
        if (auto b = weak.lock()) {
            b->pending = false;
            b->installed = false;
        }
    });
}

uint16_t Console::idle_wait_key()
{
    for (;;) {
        m_->int28();
        if (!int16(*m_, 0x0100).zf)
            break;
        m_->present();
        m_->host().wait_input(*m_, IDLE_WAIT_MS);
    }
    return int16(*m_, 0x0000).ax;
}

uint8_t Console::read_key()
{
    if (pending_scan_ != 0) {
        uint8_t scan = pending_scan_;
        pending_scan_ = 0;
        return scan;
    }
    uint16_t word = idle_wait_key();
    uint8_t c = uint8_t(word & 0xFF);
    if (c == 0) {
        pending_scan_ = uint8_t(word >> 8);
        if (pending_scan_ == 0)
            c = 3; // the empty word Ctrl-Break leaves reads as Ctrl-C
    }
    break_check();
    return c;
}

bool Console::key_pressed()
{
    return pending_scan_ != 0 || !int16(*m_, 0x0100).zf;
}

uint16_t Console::read_key_word()
{
    return idle_wait_key();
}

bool Console::peek_key(uint16_t& key)
{
    pc::Regs r = int16(*m_, 0x0100);
    if (r.zf)
        return false;
    key = r.ax;
    return true;
}

uint8_t Console::shift_flags()
{
    return int16(*m_, 0x0200).al();
}

void Console::on_ctrl_break()
{
    if (brk_->installed)
        brk_->pending = s_.check_break;
}

void Console::break_check()
{
    if (!brk_->pending)
        return;
    while (!int16(*m_, 0x0100).zf)
        int16(*m_, 0x0000);
    tty_write_char('^');
    tty_write_char('C');
    tty_write_char('\r');
    tty_write_char('\n');
    throw CtrlCExit();
}

} // namespace console
