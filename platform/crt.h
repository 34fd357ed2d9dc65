// The text console the editor draws with: a window on the 80x25 screen, a
// text attribute, a cursor, and text written straight into video memory.
// Coordinates are 1-based and window-relative, as the editor uses them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/machine.h"

namespace pc {

class Crt {
public:
    explicit Crt(Machine& m);

    // Window in absolute 1-based screen coordinates; an invalid window is
    // ignored. The cursor goes to the window's upper-left corner.
    void window(int x1, int y1, int x2, int y2);
    int window_left() const { return left_; }   // 1-based absolute
    int window_top() const { return top_; }
    int window_right() const { return right_; }
    int window_bottom() const { return bottom_; }

    void clear_window();          // blanks in the text attribute, cursor home
    void clear_to_eol();          // from the cursor to the window's right edge
    void insert_row();            // rows from the cursor down move down one
    void delete_row();            // rows below the cursor move up one
    void go_to(int col, int row); // window-relative; ignored outside the window
    int where_col() const;        // window-relative
    int where_row() const;

    // Writes at the cursor with the text attribute. 7 sounds the bell, 8
    // moves back one column, 13 returns to the left edge, 10 goes down a
    // row (scrolling the window at its bottom); other characters are
    // written, wrapping at the right edge.
    void write(std::string_view text);
    void write_char(uint8_t ch);

    // 0-15 text colour (16 and above: that colour modulo 16, blinking).
    void text_color(int colour);
    void text_background(int colour); // 0-7
    uint8_t text_attr() const { return attr_; }
    void set_text_attr(uint8_t attr) { attr_ = attr; }

    void delay(unsigned ms) { m_->delay_ms(ms); }
    bool key_pressed();
    // A key as a character; an extended key is 0, then its scan code.
    uint8_t read_key();

    Machine& machine() { return *m_; }

private:
    void set_cursor(int abs_col0, int abs_row0);
    int cursor_abs_col0() const;
    int cursor_abs_row0() const;
    void put_cell(int abs_col0, int abs_row0, uint8_t ch);
    void copy_row(int from_row0, int to_row0);
    void blank_row(int abs_row0, int from_col0);
    // Moves window rows top0..bottom0 (absolute, 0-based) one up or down
    // and blanks the row that opens.
    void scroll_rows(int top0, int bottom0, bool up);
    void scroll_up_window();
    uint8_t active_page() const;

    Machine* m_;
    int left_ = 1, top_ = 1, right_ = 80, bottom_ = 25;
    uint8_t attr_ = 0x07;
    std::optional<uint8_t> pending_scan_;
};

} // namespace pc
