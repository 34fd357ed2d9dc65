// The cursor: its position, kept in the BIOS data area and programmed into
// the CRT controller directly (or through the video BIOS), window-relative
// and absolute reads, and the cursor shapes for each mode and font.
#include "console/console.h"

namespace console {

namespace {
constexpr uint8_t CRTC_CURSOR_HIGH = 0x0E;
constexpr uint8_t CRTC_CURSOR_LOW = 0x0F;
} // namespace

void Console::set_cursor_pos0(int col0, int row0)
{
    uint16_t pos = uint16_t((row0 & 0xFF) << 8 | (col0 & 0xFF));
    if (s_.direct_video && !s_.shadow_buffer_active) {
        pc::Memory& mem = m_->mem();
        mem.pokew(pc::SEG_BIOS_DATA, uint16_t(pc::bda::CURSOR_POS + 2 * s_.active_page), pos);
        uint16_t index = uint16_t(row0 * s_.screen_columns + col0
                                  + mem.peekw(pc::SEG_BIOS_DATA, pc::bda::PAGE_OFFSET) / 2);
        uint16_t port = mem.peekw(pc::SEG_BIOS_DATA, pc::bda::CRT_PORT);
        m_->out(port, CRTC_CURSOR_HIGH);
        m_->out(uint16_t(port + 1), uint8_t(index >> 8));
        m_->out(port, CRTC_CURSOR_LOW);
        m_->out(uint16_t(port + 1), uint8_t(index & 0xFF));
        return;
    }
    pc::Regs r;
    r.ax = 0x0200;
    r.set_bh(s_.active_page);
    r.dx = pos;
    m_->int10(r);
}

// Column in the low byte, row in the high byte, 0-based.
uint16_t Console::cursor_pos0()
{
    if (s_.direct_video && !s_.shadow_buffer_active)
        return m_->mem().peekw(pc::SEG_BIOS_DATA,
                               uint16_t(pc::bda::CURSOR_POS + 2 * s_.active_page));
    pc::Regs r;
    r.ax = 0x0300;
    r.set_bh(s_.active_page);
    m_->int10(r);
    return r.dx;
}

void Console::move_cursor(int x, int y)
{
    int col0 = x - 1 + s_.window_min.x;
    int row0 = y - 1 + s_.window_min.y;
    if (x < 1 || y < 1 || col0 > s_.window_max.x || row0 > s_.window_max.y)
        return;
    set_cursor_pos0(col0, row0);
}

void Console::move_cursor_abs(int x, int y)
{
    set_cursor_pos0(x - 1, y - 1);
}

uint8_t Console::where_x_abs()
{
    return uint8_t((cursor_pos0() & 0xFF) + 1);
}

uint8_t Console::where_y_abs()
{
    return uint8_t((cursor_pos0() >> 8) + 1);
}

uint16_t Console::where_xy_abs()
{
    return uint16_t(where_y_abs() << 8 | where_x_abs());
}

uint8_t Console::where_x()
{
    return uint8_t(where_x_abs() - s_.window_min.x);
}

uint8_t Console::where_y()
{
    return uint8_t(where_y_abs() - s_.window_min.y);
}

void Console::set_cursor_shape(uint8_t start_line, uint8_t end_line)
{
    pc::Regs r;
    r.ax = 0x0100;
    r.set_ch(start_line);
    r.set_cl(end_line);
    m_->int10(r);
}

uint16_t Console::cursor_shape_word()
{
    pc::Regs r;
    r.ax = 0x0300;
    r.set_bh(s_.active_page);
    m_->int10(r);
    return r.cx;
}

// The start line for the 8x8 font, mode 7 and other modes; the end line
// follows from the same choice.
void Console::set_shape_for_mode(uint8_t font8, uint8_t mono, uint8_t other)
{
    if (font8x8_active())
        set_cursor_shape(font8, 7);
    else if ((s_.video_mode & 0xFF) == 7)
        set_cursor_shape(mono, 12);
    else
        set_cursor_shape(other, 7);
}

void Console::normal_cursor()
{
    set_shape_for_mode(5, 11, 6);
}

void Console::insert_cursor()
{
    set_shape_for_mode(3, 9, 5);
}

void Console::block_cursor()
{
    set_shape_for_mode(0, 0, 0);
}

void Console::hidden_cursor()
{
    set_cursor_shape(0x20, 0);
}

void Console::save_cursor_state(uint16_t& pos, uint16_t& shape)
{
    pos = where_xy_abs();
    shape = cursor_shape_word();
}

void Console::restore_cursor_state(uint16_t pos, uint16_t shape)
{
    set_cursor_shape(uint8_t(shape >> 8), uint8_t(shape & 0xFF));
    move_cursor_abs(pos & 0xFF, pos >> 8);
}

uint8_t Console::char_at_cursor()
{
    pc::Regs r;
    r.ax = 0x0800;
    r.set_bh(s_.active_page);
    m_->int10(r);
    return r.al();
}

} // namespace console
