// The text window: setting it, clearing it or the rest of a row, inserting
// and deleting rows, and scrolling rectangles, through the video BIOS or by
// moving video memory directly.
#include "console/console.h"

namespace console {

// Window coordinates arrive 1-based and are kept 0-based in s_.window_min and s_.window_max.
// Clearing, clearing to the end of a row, and inserting or deleting rows all become one
// scroll_rect call on a rectangle built from those bounds and the cursor row. scroll_rect either
// loads registers for the video BIOS scroll service or, when opt_.bios_scroll is off, moves video
// memory itself. A line count of 0 blanks the whole rectangle on both paths.
void Console::set_window(int x1, int y1, int x2, int y2)
{
    // x2 may equal screen_columns and y2 may be last_row + 1 because both are still 1-based here;
    // any value out of range leaves the window unchanged.
    if (y1 > y2 || x1 > x2 || x2 > s_.screen_columns || y2 > s_.last_row + 1 || x1 < 1 || y1 < 1)
        return;
    s_.window_min = {uint8_t(x1 - 1), uint8_t(y1 - 1)};
    s_.window_max = {uint8_t(x2 - 1), uint8_t(y2 - 1)};
    set_cursor_pos0(x1 - 1, y1 - 1);
}

void Console::clear_window()
{
    scroll_rect(true, s_.window_min.x, s_.window_min.y, s_.window_max.x, s_.window_max.y, 0);
    set_cursor_pos0(s_.window_min.x, s_.window_min.y);
}

void Console::clear_to_eol()
{
    uint16_t pos = cursor_pos0();
    // The row is in the high byte and the column in the low byte, so 0x0512 is row 5, column 18,
    // both 0-based.
    int row = pos >> 8, col = pos & 0xFF;
    scroll_rect(true, col, row, s_.window_max.x, row, 0);
}

void Console::insert_line()
{
    int row = cursor_pos0() >> 8;
    // Scrolling down by one from the cursor row to the window bottom opens a blank row at the
    // cursor, and the bottom row is lost.
    scroll_rect(false, s_.window_min.x, row, s_.window_max.x, s_.window_max.y, 1);
}

void Console::delete_line()
{
    int row = cursor_pos0() >> 8;
    scroll_rect(true, s_.window_min.x, row, s_.window_max.x, s_.window_max.y, 1);
}

void Console::scroll_window_up(int x1, int y1, int x2, int y2, int lines)
{
    scroll_rect(true, x1 - 1, y1 - 1, x2 - 1, y2 - 1, lines);
}

void Console::scroll_window_down(int x1, int y1, int x2, int y2, int lines)
{
    scroll_rect(false, x1 - 1, y1 - 1, x2 - 1, y2 - 1, lines);
}

void Console::scroll_rect(bool up, int left, int top, int right, int bottom, int lines)
{
    if (left > right || top > bottom)
        return;
    if (!opt_.bios_scroll) {
        scroll_rect_direct(up, left, top, right, bottom, lines);
        return;
    }
    pc::Regs r;
    // AL holds the count. Counts below 0 or above 255 become 0, which clears the rectangle instead
    // of being cut to a byte.
    r.ax = uint16_t((up ? 0x0600 : 0x0700) | uint8_t(lines < 0 || lines > 255 ? 0 : lines));
    r.set_bh(s_.current_attr);
    r.set_ch(uint8_t(top));
    r.set_cl(uint8_t(left));
    r.set_dh(uint8_t(bottom));
    r.set_dl(uint8_t(right));
    m_->int10(r);
}

// Rows that stay move by n rows inside the rectangle; the n rows freed are
// blanked in the current attribute.
void Console::scroll_rect_direct(bool up, int left, int top, int right, int bottom, int lines)
{
    int height = bottom - top + 1;
    // For rows 2..6 (height 5) moved up by 2, rows 4..6 are copied to rows 2..4 and rows 5 and 6
    // are blanked. A count of 9 or 0 blanks all five rows.
    int n = (lines <= 0 || lines > height) ? height : lines;
    uint16_t width = uint16_t(right - left + 1);
    auto row_ptr = [&](int row) {
        return FarPtr{s_.video_segment, uint16_t((row * s_.screen_columns + left) * 2)};
    };
    if (up) {
        for (int row = top; row + n <= bottom; ++row)
            move_screen_words(row_ptr(row + n), row_ptr(row), width);
    } else {
        // Downward moves go from the bottom so that each source row is read before it is
        // overwritten.
        for (int row = bottom; row - n >= top; --row)
            move_screen_words(row_ptr(row - n), row_ptr(row), width);
    }
    int first_blank = up ? bottom - n + 1 : top;
    bool snow = snowy(s_.video_segment);
    for (int row = first_blank; row < first_blank + n; ++row)
        for (int col = left; col <= right; ++col)
            put_cell(cell_addr(row, col), ' ', s_.current_attr, snow);
}

} // namespace console
