// The bytes that put a PC text screen on an ANSI terminal. The writer
// remembers what the terminal shows and turns each new frame into cursor
// moves, SGR colours and characters for the cells that changed only, plus
// the cursor's place, visibility and shape.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pc {

// One text cell as video memory holds it: a CP437 character and a PC attribute.
struct Cell {
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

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
    explicit AnsiWriter(DisplayStyle style) : style_(style) {}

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

private:
    void send_cells(const Frame& frame, std::string& out);
    void send_cursor(const CursorView& cursor, const Frame& frame, std::string& out);
    void move_to(int row, int col, std::string& out);

    DisplayStyle style_;
    bool valid_ = false;
    Frame shown_;
    std::string current_sgr_;
    bool pos_known_ = false;
    int pos_row_ = 0, pos_col_ = 0;
    bool cursor_known_ = false;
    bool cursor_on_ = false;
    std::optional<CursorShape> shape_; // as last sent
};

} // namespace pc
