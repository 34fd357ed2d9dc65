// The editor's text console: a window on the text screen whose cells are
// written straight into video memory, with the hardware cursor kept in step
// through the video BIOS, and keys read as characters with extended keys
// split into 0 and their scan code.
#include "platform/crt.h"

namespace pc {

// The window starts as the whole screen the machine reports; left and top keep their default of 1.
Crt::Crt(Machine& m) : m_(&m)
{
    right_ = m.screen_columns();
    bottom_ = m.screen_rows();
}

void Crt::window(int x1, int y1, int x2, int y2)
{
    // A window that is empty, reversed or off the screen is refused, and the old window and cursor
    // stay.
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2)
        return;
    if (x2 > m_->screen_columns() || y2 > m_->screen_rows())
        return;
    left_ = x1;
    top_ = y1;
    right_ = x2;
    bottom_ = y2;
    set_cursor(left_ - 1, top_ - 1);
}

void Crt::clear_window()
{
    for (int row = top_ - 1; row < bottom_; ++row)
        blank_row(row, left_ - 1);
    set_cursor(left_ - 1, top_ - 1);
}

void Crt::clear_to_eol()
{
    blank_row(cursor_abs_row0(), cursor_abs_col0());
}

void Crt::insert_row()
{
    // Only rows from the cursor's row to the window bottom move; the bottom row is lost and the
    // cursor row is blanked, while the cursor itself stays.
    scroll_rows(cursor_abs_row0(), bottom_ - 1, false);
}

void Crt::delete_row()
{
    scroll_rows(cursor_abs_row0(), bottom_ - 1, true);
}

void Crt::go_to(int col, int row)
{
    if (col < 1 || row < 1 || col > right_ - left_ + 1 || row > bottom_ - top_ + 1)
        return;
    // Converts window-relative 1-based to absolute 0-based: column 1 in a window whose left is 10
    // is absolute column 9.
    set_cursor(left_ - 2 + col, top_ - 2 + row);
}

int Crt::where_col() const
{
    // The inverse of go_to: absolute column 9 in a window whose left is 10 reads as 1.
    return cursor_abs_col0() - (left_ - 1) + 1;
}

int Crt::where_row() const
{
    return cursor_abs_row0() - (top_ - 1) + 1;
}

void Crt::write(std::string_view text)
{
    // Track the cursor locally and tell the BIOS once at the end: a page
    // of text costs one cursor call, not one per character.
    int col = cursor_abs_col0();
    int row = cursor_abs_row0();
    const int left0 = left_ - 1, right0 = right_ - 1, bottom0 = bottom_ - 1;
    // At the bottom row the window scrolls instead of the cursor leaving it, so text keeps
    // appearing on the last row.
    auto next_row = [&] {
        if (row < bottom0) {
            ++row;
        } else {
            scroll_up_window();
            row = bottom0;
        }
    };
    for (char c : text) {
        const auto ch = static_cast<uint8_t>(c);
        switch (ch) {
        case 7:
            m_->bell();
            break;
        case 8:
            // Backspace stops at the window's left edge and erases nothing.
            if (col > left0)
                --col;
            break;
        case 13:
            col = left0;
            break;
        case 10:
            next_row();
            break;
        default:
            put_cell(col, row, ch);
            // A character in the last column wraps the cursor; in a full-width window, writing at
            // index 79 leaves col at 0 on the next row.
            if (++col > right0) {
                col = left0;
                next_row();
            }
            break;
        }
    }
    set_cursor(col, row);
}

void Crt::write_char(uint8_t ch)
{
    const char c = static_cast<char>(ch);
    // Routed through write so control characters behave the same as in a string.
    write(std::string_view(&c, 1));
}

void Crt::text_color(int colour)
{
    // Keeps only the background bits and drops any earlier blink. Colour 17 gives 1 | 0x80,
    // blinking blue.
    int fg = colour >= 16 ? (colour & 15) | 0x80 : colour & 15;
    attr_ = uint8_t((attr_ & 0x70) | fg);
}

void Crt::text_background(int colour)
{
    // Keeps the foreground and blink bits (0x8F) and puts colour & 7 in bits 4-6, so 9 acts as 1.
    attr_ = uint8_t((attr_ & 0x8F) | ((colour & 7) << 4));
}

bool Crt::key_pressed()
{
    // A scan code held back from an extended key counts as a key still waiting.
    return pending_scan_.has_value() || m_->key_waiting();
}

uint8_t Crt::read_key()
{
    if (pending_scan_) {
        uint8_t scan = *pending_scan_;
        pending_scan_.reset();
        return scan;
    }
    // The word holds the character in the low byte and the scan code in the high byte.
    const uint16_t word = m_->read_key_word();
    if (word == 0)
        return 3; // Ctrl-Break reads as Ctrl-C
    const auto ch = uint8_t(word & 0xFF);
    if (ch != 0)
        return ch;
    // For word 0x4800 this call returns 0, and the next one returns 0x48 without touching the
    // keyboard.
    pending_scan_ = uint8_t(word >> 8);
    return 0;
}

// --- cells and cursor ----------------------------------------------------

uint8_t Crt::active_page() const
{
    // All cursor calls go to the page the BIOS data area names as active.
    return m_->mem().peek(SEG_BIOS_DATA, bda::ACTIVE_PAGE);
}

void Crt::set_cursor(int abs_col0, int abs_row0)
{
    // Video BIOS function 02h: DH row, DL column, BH page.
    Regs r;
    r.set_ah(0x02);
    r.set_bh(active_page());
    r.set_dh(uint8_t(abs_row0));
    r.set_dl(uint8_t(abs_col0));
    m_->int10(r);
}

int Crt::cursor_abs_col0() const
{
    // Function 03h reads the cursor; the column and row each cost their own BIOS call.
    Regs r;
    r.set_ah(0x03);
    r.set_bh(active_page());
    m_->int10(r);
    return r.dl();
}

int Crt::cursor_abs_row0() const
{
    Regs r;
    r.set_ah(0x03);
    r.set_bh(active_page());
    m_->int10(r);
    return r.dh();
}

void Crt::put_cell(int abs_col0, int abs_row0, uint8_t ch)
{
    // Each cell is two bytes, the character then the attribute; row 2, column 5 on 80 columns is
    // (2*80+5)*2 = 330.
    const auto off = uint16_t((abs_row0 * m_->screen_columns() + abs_col0) * 2);
    m_->mem().poke(m_->screen_segment(), off, ch);
    m_->mem().poke(m_->screen_segment(), uint16_t(off + 1), attr_);
}

void Crt::copy_row(int from_row0, int to_row0)
{
    const uint16_t seg = m_->screen_segment();
    const int cols = m_->screen_columns();
    // Only the window's columns are copied, so text beside the window stays.
    for (int c = left_ - 1; c < right_; ++c) {
        const auto from = uint16_t((from_row0 * cols + c) * 2);
        const auto to = uint16_t((to_row0 * cols + c) * 2);
        m_->mem().poke(seg, to, m_->mem().peek(seg, from));
        m_->mem().poke(seg, uint16_t(to + 1), m_->mem().peek(seg, uint16_t(from + 1)));
    }
}

void Crt::blank_row(int abs_row0, int from_col0)
{
    for (int c = from_col0; c < right_; ++c)
        put_cell(c, abs_row0, ' ');
}

void Crt::scroll_rows(int top0, int bottom0, bool up)
{
    // A cursor left outside the window by someone else must not move rows
    // that do not belong to it.
    if (top0 < top_ - 1 || top0 > bottom0)
        return;
    if (up) {
        // Copies run in an order that reads each row before it is overwritten: top-down when
        // moving up, bottom-up when moving down.
        for (int r = top0; r < bottom0; ++r)
            copy_row(r + 1, r);
        blank_row(bottom0, left_ - 1);
    } else {
        for (int r = bottom0; r > top0; --r)
            copy_row(r - 1, r);
        blank_row(top0, left_ - 1);
    }
}

void Crt::scroll_up_window()
{
    scroll_rows(top_ - 1, bottom_ - 1, true);
}

} // namespace pc
