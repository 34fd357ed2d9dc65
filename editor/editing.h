// One run of the key loop (EditText) over the editor state and the console:
// the cycle, the dispatch of command codes, typing with word wrap, and the
// ending questions. Columns here are 1-based positions in the field.
#pragma once

#include <cstdint>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

class Editing {
public:
    Editing(EditorState& s, pc::Crt& crt) : s_(s), crt_(crt) {}
    void run();

private:
    // The cycle.
    void enter();
    void begin_cycle();
    void obtain_key();
    void tail();
    bool ends_now();
    bool finish(); // false: the question was answered "N", go on editing
    void number_check();

    // Dispatch (editing_commands.cpp).
    void dispatch(uint8_t code);
    void left();
    void right();
    void line_up();
    void line_down();
    void word_left();
    void word_right();
    void delete_char();
    void delete_word();
    void erase_line();
    void enter_key();
    void tab();
    void layout_tab();
    void literal();
    void show_merge_list();
    void show_help();
    void find_next();
    void run_command(const Command& command);
    void page_keys(uint8_t code);
    bool reformat();

    // Typing (typing.cpp).
    void type(uint8_t ch);
    void word_wrap(uint8_t ch);
    void wrap_inside(uint8_t ch, int x);
    void wrap_at_end(uint8_t ch);
    void open_line_below(const std::string& text);

    // Cursor and lines.
    int col() const { return s_.CurCol; }      // during dispatch: the cursor column
    void go_col(int c) { s_.CurCol = c - 1; }  // where the cursor ends after the key
    void stay() { --s_.CurCol; }
    int row() const;
    void place_cursor();
    void redraw_from(int c);
    void move_to_line(int n, bool forward);
    void arrive(bool forward);
    void draw_page(int first);
    void bell();
    void redraw_after_screen_of_its_own();

    EditorState& s_;
    pc::Crt& crt_;
    int field_row_ = 1;
};

} // namespace orval
