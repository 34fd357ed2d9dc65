// The bytes that put a PC text screen on an ANSI terminal. The writer
// remembers what the terminal shows and turns each new frame into cursor
// moves, SGR colours and characters for the cells that changed only, plus
// the cursor's place, visibility and shape. Rows that did not change cost a
// memcmp; colours are sent as changes to the terminal's pen, and the cursor
// takes the shortest of an absolute or a relative move.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace pc {

// One text cell as video memory holds it: a CP437 character and a PC attribute.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};
// Rows of cells are compared and copied as bytes, in video memory's order.
static_assert(sizeof(Cell) == 2 && std::is_trivially_copyable_v<Cell>);

enum class CursorShape { Underline, Block };

struct CursorView {
    int row = 0;
    int col = 0;
    bool visible = true;
    CursorShape shape = CursorShape::Underline;
    friend bool operator==(const CursorView&, const CursorView&) = default;
};

// What should be on the terminal: rows x cols cells at its top left.
struct Frame {
    int rows = 0;
    int cols = 0;
    std::vector<Cell> cells; // row by row
    CursorView cursor;

    Frame() = default;
    Frame(int r, int c) : rows(r), cols(c), cells(std::size_t(r * c)) {}
    Cell& at(int r, int c) { return cells[std::size_t(r * cols + c)]; }
    const Cell& at(int r, int c) const { return cells[std::size_t(r * cols + c)]; }
};

struct DisplayStyle {
    bool colour = true; // false: a monochrome adapter (underline, bold, reverse)
    bool utf8 = true;   // false: ASCII stand-ins for CP437 characters
};

// The cursor shape a terminal can show for the CRT controller's start and
// end scan lines: a cursor that fills more than a quarter of the cell is a
// block (insert and block cursors), a thinner one an underline.
CursorShape cursor_shape_for(uint8_t start_line, uint8_t end_line, bool mode7);

class AnsiWriter {
public:
    explicit AnsiWriter(DisplayStyle style);

    // Forget what the terminal shows; the next render clears it and sends all.
    void invalidate() { valid_ = false; }
    // The bytes that turn the last frame sent into this one.
    std::string render(const Frame& frame);

    // SGR for a PC attribute in this style, e.g. "\x1b[0;37;44m".
    std::string sgr(uint8_t attr) const;
    // The characters a cell shows on the terminal.
    std::string glyph(Cell cell) const;

    // Taking over the terminal and giving it back (main screen, cursor on).
    static std::string enter_sequence();
    static std::string leave_sequence();

    // What SGR sets on the terminal for a PC attribute: colours as ANSI
    // codes (0 when not sent, as in monochrome) and the flags.
    struct Pen {
        int fg = 0;
        int bg = 0;
        bool bold = false;
        bool underline = false;
        bool reverse = false;
        bool blink = false;
        friend bool operator==(const Pen&, const Pen&) = default;
    };

private:
    Pen pen_for(uint8_t attr) const;
    void append_glyph(Cell cell, std::string& out) const;
    void send_row(const Frame& frame, int row, std::string& out);
    void send_pen(const Pen& pen, std::string& out);
    bool resend_gap(const Frame& frame, int row, int col, std::string& out);
    void send_cursor(const CursorView& cursor, const Frame& frame, std::string& out);
    void move_to(int row, int col, std::string& out);

    DisplayStyle style_;
    bool valid_ = false;
    Frame shown_;
    std::array<std::string, 256> glyphs_; // by CP437 code, in this style
    Pen pen_; // as the terminal has it; after a reset all off
    int pen_attr_ = -1; // a PC attribute that gives pen_, -1 when not known
    bool pos_known_ = false; // pos_row_ is known
    int pos_row_ = 0;
    int pos_col_ = 0; // -1: somewhere on pos_row_, after its last column
    bool cursor_known_ = false;
    bool cursor_on_ = false;
    std::optional<CursorShape> shape_; // as last sent
};

} // namespace pc
