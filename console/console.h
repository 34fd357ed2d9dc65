// The console library of PINGAL and PRINTSET: direct-video text output with
// a window, colours, cursor shapes, saved regions and frames; keys read with
// idle calls, Ctrl-Break, the calibrated delay and the speaker; and the
// program's standard input and output bound to the keyboard and screen.
// Coordinates are 1-based; "abs" means screen positions, the others count
// from the window's upper-left corner.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_stream.h"
#include "console/screen.h"
#include "platform/machine.h"

namespace console {

// The DOS Ctrl-C exit: a break was acted on. Programs catch it at the top
// and end through their normal exit path.
struct CtrlCExit : std::runtime_error {
    CtrlCExit() : std::runtime_error("Ctrl-C exit") {}
};

// A saved screen rectangle: two bytes a cell (character, attribute), row
// after row. Empty means no buffer.
using RegionBuffer = std::vector<uint8_t>;

class Console {
public:
    // Runs the library's start-up on the machine: detection, the Ctrl-Break
    // handler and exit handler, delay calibration, standard input and output.
    explicit Console(pc::Machine& m);
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    pc::Machine& machine() { return *m_; }
    ScreenState& state() { return s_; }
    const ScreenState& state() const { return s_; }
    ScreenOptions& options() { return opt_; }

    // --- detection ---
    void redetect_video();
    void read_video_state();
    void detect_adapter();
    uint8_t current_mode();
    bool font8x8_active();

    // --- direct output (cursor untouched, window ignored unless stated) ---
    void write_at(std::string_view text, int row, int col, uint8_t attr);
    void write_at_in_window(std::string_view text, int row, int col, uint8_t attr);
    void write_chars_at(std::string_view text, int row, int col);
    void set_attributes_at(uint16_t count, int row, int col, uint8_t attr);
    std::string read_screen_text(int count, int row, int col);
    void move_screen_words(FarPtr source, FarPtr dest, uint16_t count);

    // --- window, clearing, scrolling ---
    void set_window(int x1, int y1, int x2, int y2);
    void clear_window();
    void clear_to_eol();
    void insert_line();
    void delete_line();
    void scroll_window_up(int x1, int y1, int x2, int y2, int lines);
    void scroll_window_down(int x1, int y1, int x2, int y2, int lines);

    // --- cursor ---
    void move_cursor(int x, int y);
    void move_cursor_abs(int x, int y);
    uint8_t where_x();
    uint8_t where_y();
    uint8_t where_x_abs();
    uint8_t where_y_abs();
    uint16_t where_xy_abs();
    void set_cursor_shape(uint8_t start_line, uint8_t end_line);
    uint16_t cursor_shape_word();
    uint8_t cursor_start_line() { return uint8_t(cursor_shape_word() >> 8); }
    uint8_t cursor_end_line() { return uint8_t(cursor_shape_word() & 0xFF); }
    void normal_cursor();
    void insert_cursor();
    void block_cursor();
    void hidden_cursor();
    void save_cursor_state(uint16_t& pos, uint16_t& shape);
    void restore_cursor_state(uint16_t pos, uint16_t shape);
    uint8_t char_at_cursor();

    // --- colours ---
    void set_text_color(uint8_t c);
    void set_text_background(uint8_t c);
    void high_video();
    void low_video();
    void norm_video();
    uint8_t map_color(uint8_t attr) const;

    // --- regions and frames ---
    bool save_region(int x1, int y1, int x2, int y2, bool allocate, RegionBuffer& buffer);
    void restore_region(int x1, int y1, int x2, int y2, bool release, RegionBuffer& buffer);
    void draw_frame(int x1, int y1, int x2, int y2, uint8_t frame_attr, uint8_t title_attr,
                    std::string_view title);

    // --- modes and pages ---
    void set_text_mode(uint16_t mode);
    void select_font8x8(bool on);
    void set_active_page(uint8_t page);

    // --- keyboard ---
    uint8_t read_key();
    bool key_pressed();
    uint16_t read_key_word();
    bool peek_key(uint16_t& key);
    uint8_t shift_flags();
    // What the Ctrl-Break interrupt runs; the host calls it when the user
    // breaks. It only notes the break; read_key and console writes act on it.
    void on_ctrl_break();
    void break_check();
    bool break_pending() const { return brk_->pending; }
    uint8_t pending_scan() const { return pending_scan_; }

    // --- timing and speaker ---
    void delay_ms(uint16_t ms);
    uint16_t delay_count() const { return delay_count_; }
    void calibrate_delay();
    void sound(uint16_t hz);
    void no_sound();

    // --- console streams ---
    void tty_write_char(uint8_t c);
    void attach_console(ConsoleStream& stream);
    uint16_t line_limit() const { return line_limit_; }
    void set_line_limit(uint16_t limit) { line_limit_ = limit; }
    // Standard input and output, bound to the console at start-up.
    ConsoleStream& input() { return input_; }
    ConsoleStream& output() { return output_; }

private:
    friend class ConsoleStream;

    // The Ctrl-Break side shared with the exit handler, which may run after
    // the Console is gone.
    struct BreakState {
        bool pending = false;
        bool installed = false;
    };

    void screen_init();
    void keyboard_init();
    void install_break_handler();
    uint16_t idle_wait_key();

    // Video memory, cell by cell, snow-safe where the adapter needs it.
    bool snowy(uint16_t seg) const;
    void wait_retrace_cell();
    void wait_retrace_edge();
    uint32_t cell_addr(int row0, int col0) const;
    void put_byte(uint32_t addr, uint8_t value, bool snow_safe);
    uint8_t get_byte(uint32_t addr, bool snow_safe);
    void put_cell(uint32_t addr, uint8_t ch, uint8_t attr, bool snow_safe);
    void copy_to_buffer(uint32_t from, bool snow, uint8_t* to, uint16_t cells);
    void copy_from_buffer(const uint8_t* from, uint32_t to, bool snow, uint16_t cells);

    // Scrolling and clearing of a 0-based rectangle.
    void scroll_rect(bool up, int left, int top, int right, int bottom, int lines);
    void scroll_rect_direct(bool up, int left, int top, int right, int bottom, int lines);

    void set_cursor_pos0(int col0, int row0);
    uint16_t cursor_pos0();
    void set_shape_for_mode(uint8_t font8, uint8_t mono, uint8_t other);

    void new_line(int& row0);
    void write_running_char(int col0, int row0, uint8_t c);

    pc::Machine* m_;
    ScreenState s_;
    ScreenOptions opt_;
    std::shared_ptr<BreakState> brk_ = std::make_shared<BreakState>();
    uint8_t pending_scan_ = 0;
    uint16_t delay_count_ = 55;
    uint16_t line_limit_ = 126;
    ConsoleStream input_;
    ConsoleStream output_;
};

} // namespace console
