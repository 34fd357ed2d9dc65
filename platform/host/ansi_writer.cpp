// ANSI output of the text screen: only changed cells, in as few bytes as
// the cursor's travel allows.
#include "platform/host/ansi_writer.h"

#include <cstring>

#include "platform/host/cp437.h"

namespace pc {

namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int ansi_colour(int pc_colour)
{
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// The monochrome adapter: no colours, only intensity, underline (foreground
// 1), reverse (70h), blink and invisible (no foreground and no background).
bool mono_hidden(uint8_t attr)
{
    return (attr & 0x77) == 0;
}

void add_code(std::string& s, int code)
{
    if (s.size() > 2)
        s += ';';
    s += std::to_string(code);
}

// The codes that set what pen has beyond a reset, in a fixed order.
void add_pen(std::string& s, const AnsiWriter::Pen& from, const AnsiWriter::Pen& pen)
{
    if (pen.fg != from.fg)
        add_code(s, pen.fg);
    if (pen.bg != from.bg)
        add_code(s, pen.bg);
    if (pen.bold && !from.bold)
        add_code(s, 1);
    if (pen.reverse && !from.reverse)
        add_code(s, 7);
    if (pen.underline && !from.underline)
        add_code(s, 4);
    if (pen.blink && !from.blink)
        add_code(s, 5);
}

// A flag can only be taken away by a reset: not every terminal knows the
// codes that turn one flag off.
bool loses_a_flag(const AnsiWriter::Pen& from, const AnsiWriter::Pen& to)
{
    return (from.bold && !to.bold) || (from.underline && !to.underline)
           || (from.reverse && !to.reverse) || (from.blink && !to.blink);
}

int digits(int n)
{
    int d = 1;
    for (; n >= 10; n /= 10)
        ++d;
    return d;
}

void append_number(std::string& out, int n)
{
    char buf[12];
    int len = 0;
    do {
        buf[len++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0)
        out += buf[--len];
}

// Moves are weighed by their length before any is written: a cursor move
// comes with nearly every change.

// ESC [ n letter, with the 1 left out as terminals assume it.
int csi_count_length(int n)
{
    return n == 1 ? 3 : 3 + digits(n);
}

void append_csi_count(std::string& out, int n, char letter)
{
    out += "\x1b[";
    if (n != 1)
        append_number(out, n);
    out += letter;
}

int horizontal_length(int from, int to)
{
    if (to == from)
        return 0;
    if (to == 0 || from - to == 1)
        return 1;
    return csi_count_length(to > from ? to - from : from - to);
}

void append_horizontal(std::string& out, int from, int to)
{
    if (to == from)
        return;
    if (to == 0)
        out += '\r';
    else if (to > from)
        append_csi_count(out, to - from, 'C');
    else if (from - to == 1)
        out += '\b';
    else
        append_csi_count(out, from - to, 'D');
}

int vertical_length(int from, int to)
{
    return to == from ? 0 : csi_count_length(to > from ? to - from : from - to);
}

void append_vertical(std::string& out, int from, int to)
{
    if (to != from)
        append_csi_count(out, to > from ? to - from : from - to, to > from ? 'B' : 'A');
}

int absolute_length(int row, int col)
{
    if (col == 0)
        return row == 0 ? 3 : 3 + digits(row + 1);
    return 4 + digits(row + 1) + digits(col + 1);
}

void append_absolute(std::string& out, int row, int col)
{
    out += "\x1b[";
    if (row != 0 || col != 0)
        append_number(out, row + 1);
    if (col != 0) {
        out += ';';
        append_number(out, col + 1);
    }
    out += 'H';
}

// From the start of a row: line feeds go down without scrolling, as the
// frame never reaches the terminal's last row from above it.
bool line_feeds_down(int from_row, int row)
{
    return row > from_row && row - from_row <= 3;
}

int from_line_start_length(int from_row, int row, int col)
{
    int down = line_feeds_down(from_row, row) ? row - from_row : vertical_length(from_row, row);
    return 1 + down + horizontal_length(0, col);
}

void append_from_line_start(std::string& out, int from_row, int row, int col)
{
    out += '\r';
    if (line_feeds_down(from_row, row))
        out.append(std::size_t(row - from_row), '\n');
    else
        append_vertical(out, from_row, row);
    append_horizontal(out, 0, col);
}

} // namespace

CursorShape cursor_shape_for(uint8_t start_line, uint8_t end_line, bool mode7)
{
    int start = start_line & 0x1F, end = end_line & 0x1F;
    int cell_lines = mode7 ? 14 : 8; // colour modes keep the CGA's 8-line scale
    int thickness = end - start + 1;
    return thickness * 4 > cell_lines ? CursorShape::Block : CursorShape::Underline;
}

AnsiWriter::Pen AnsiWriter::pen_for(uint8_t attr) const
{
    Pen pen;
    pen.blink = (attr & 0x80) != 0;
    if (style_.colour) {
        int fg = attr & 0x0F;
        pen.fg = (fg & 8 ? 90 : 30) + ansi_colour(fg & 7);
        pen.bg = 40 + ansi_colour((attr >> 4) & 0x07);
        return pen;
    }
    if (mono_hidden(attr))
        return Pen{};
    pen.bold = (attr & 0x08) != 0;
    pen.reverse = (attr & 0x77) == 0x70;
    pen.underline = !pen.reverse && (attr & 0x07) == 0x01;
    return pen;
}

std::string AnsiWriter::sgr(uint8_t attr) const
{
    std::string s = "\x1b[0";
    add_pen(s, Pen{}, pen_for(attr));
    return s + 'm';
}

AnsiWriter::AnsiWriter(DisplayStyle style) : style_(style)
{
    glyphs_[0].push_back(' ');
    for (std::size_t ch = 1; ch < glyphs_.size(); ++ch) {
        if (style_.utf8) {
            glyphs_[ch] = cp437_to_utf8(uint8_t(ch));
            continue;
        }
        char c = cp437_to_ascii(uint8_t(ch));
        glyphs_[ch].push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    }
}

std::string AnsiWriter::glyph(Cell cell) const
{
    std::string s;
    append_glyph(cell, s);
    return s;
}

void AnsiWriter::append_glyph(Cell cell, std::string& out) const
{
    if (!style_.colour && mono_hidden(cell.attr))
        out += ' ';
    else
        out += glyphs_[cell.ch];
}

namespace {

// Modes a program run from ours may leave on, which would send us (or the
// shell after us) what neither reads: application cursor keys, mouse
// reports in every encoding, focus reports, bracketed paste; the keypad's
// application mode and insert mode.
constexpr const char* MODES_OFF = "\x1b[?1;1000;1002;1003;1004;1005;1006;1015;2004l\x1b>\x1b[4l";

} // namespace

std::string AnsiWriter::enter_sequence()
{
    // Alternate screen, autowrap kept on: we never write past column 80 anyway.
    return std::string(MODES_OFF) + "\x1b[?1049h\x1b[H\x1b[2J";
}

std::string AnsiWriter::leave_sequence()
{
    return std::string("\x1b[0m\x1b[0 q\x1b[?25h") + MODES_OFF + "\x1b[?1049l";
}

void AnsiWriter::move_to(int row, int col, std::string& out)
{
    if (pos_known_ && pos_row_ == row && pos_col_ == col)
        return;
    enum class Way { Absolute, Relative, LineStart } way = Way::Absolute;
    int best = absolute_length(row, col);
    if (pos_known_ && pos_col_ >= 0) {
        int len = vertical_length(pos_row_, row) + horizontal_length(pos_col_, col);
        if (len < best) {
            best = len;
            way = Way::Relative;
        }
    }
    // A carriage return is sound even past the last column.
    if (pos_known_ && from_line_start_length(pos_row_, row, col) < best)
        way = Way::LineStart;
    switch (way) {
    case Way::Absolute:
        append_absolute(out, row, col);
        break;
    case Way::Relative:
        append_vertical(out, pos_row_, row);
        append_horizontal(out, pos_col_, col);
        break;
    case Way::LineStart:
        append_from_line_start(out, pos_row_, row, col);
        break;
    }
    pos_known_ = true;
    pos_row_ = row;
    pos_col_ = col;
}

void AnsiWriter::send_pen(const Pen& pen, std::string& out)
{
    if (pen == pen_)
        return;
    std::string s = "\x1b[";
    if (loses_a_flag(pen_, pen)) {
        s += '0';
        add_pen(s, Pen{}, pen);
    } else {
        add_pen(s, pen_, pen);
    }
    out += s;
    out += 'm';
    pen_ = pen;
}

// A few unchanged cells between the cursor and the next change are cheaper
// to send again than to move over, when they need no change of colour.
bool AnsiWriter::resend_gap(const Frame& frame, int row, int col, std::string& out)
{
    if (!pos_known_ || pos_row_ != row || pos_col_ < 0 || pos_col_ >= col || col - pos_col_ > 3)
        return false;
    std::string gap;
    for (int c = pos_col_; c < col; ++c) {
        const Cell& cell = frame.at(row, c);
        if (cell.attr != pen_attr_ && pen_for(cell.attr) != pen_)
            return false;
        append_glyph(cell, gap);
    }
    if (gap.size() >= std::size_t(horizontal_length(pos_col_, col)))
        return false;
    out += gap;
    pos_col_ = col;
    return true;
}

void AnsiWriter::send_row(const Frame& frame, int row, std::string& out)
{
    for (int c = 0; c < frame.cols; ++c) {
        const Cell& cell = frame.at(row, c);
        if (valid_ && shown_.at(row, c) == cell)
            continue;
        if (!resend_gap(frame, row, c, out))
            move_to(row, c, out);
        if (cell.attr != pen_attr_) {
            send_pen(pen_for(cell.attr), out);
            pen_attr_ = cell.attr;
        }
        append_glyph(cell, out);
        // After the last column the terminal's cursor waits to wrap: only
        // a carriage return is sure to bring it back.
        if (++pos_col_ >= frame.cols)
            pos_col_ = -1;
    }
}

void AnsiWriter::send_cursor(const CursorView& cursor, const Frame& frame, std::string& out)
{
    bool inside = cursor.row >= 0 && cursor.row < frame.rows && cursor.col >= 0
                  && cursor.col < frame.cols;
    bool on = cursor.visible && inside;
    if (on && shape_ != cursor.shape) {
        // Blinking block or blinking underline, as the PC's cursor blinks.
        out += cursor.shape == CursorShape::Block ? "\x1b[1 q" : "\x1b[3 q";
        shape_ = cursor.shape;
    }
    if (on)
        move_to(cursor.row, cursor.col, out);
    if (!cursor_known_ || cursor_on_ != on)
        out += on ? "\x1b[?25h" : "\x1b[?25l";
    cursor_on_ = on;
    cursor_known_ = true;
}

std::string AnsiWriter::render(const Frame& frame)
{
    std::string out;
    if (!valid_ || frame.rows != shown_.rows || frame.cols != shown_.cols) {
        valid_ = false;
        cursor_known_ = false;
        shape_.reset();
        out += "\x1b[0m\x1b[H\x1b[2J";
        pen_ = Pen{};
        pen_attr_ = -1;
        pos_known_ = true;
        pos_row_ = pos_col_ = 0;
        shown_ = Frame(frame.rows, frame.cols);
    }
    const auto row_bytes = std::size_t(frame.cols) * sizeof(Cell);
    for (int r = 0; r < frame.rows; ++r) {
        const std::size_t first = std::size_t(r) * std::size_t(frame.cols);
        const Cell* now = frame.cells.data() + first;
        Cell* was = shown_.cells.data() + first;
        if (valid_ && std::memcmp(now, was, row_bytes) == 0)
            continue;
        send_row(frame, r, out);
        std::memcpy(was, now, row_bytes);
    }
    send_cursor(frame.cursor, frame, out);
    shown_.cursor = frame.cursor;
    valid_ = true;
    return out;
}

} // namespace pc
