// ANSI output of the text screen: only changed cells, in as few bytes as
// the cursor's travel allows.
#include "platform/host/ansi_writer.h"

#include "platform/host/cp437.h"

namespace pc {

namespace {

// PC colour bits are blue 1, green 2, red 4; ANSI's are red 1, green 2, blue 4.
int ansi_colour(int pc_colour)
{
    return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

std::string colour_sgr(uint8_t attr)
{
    int fg = attr & 0x0F;
    int bg = (attr >> 4) & 0x07;
    std::string s = "\x1b[0;";
    s += std::to_string((fg & 8 ? 90 : 30) + ansi_colour(fg & 7));
    s += ';';
    s += std::to_string(40 + ansi_colour(bg));
    if (attr & 0x80)
        s += ";5";
    s += 'm';
    return s;
}

// The monochrome adapter: no colours, only intensity, underline (foreground
// 1), reverse (70h), blink and invisible (no foreground and no background).
bool mono_hidden(uint8_t attr)
{
    return (attr & 0x77) == 0;
}

std::string mono_sgr(uint8_t attr)
{
    std::string s = "\x1b[0";
    if (mono_hidden(attr))
        return s + 'm';
    if (attr & 0x08)
        s += ";1";
    if ((attr & 0x77) == 0x70)
        s += ";7";
    else if ((attr & 0x07) == 0x01)
        s += ";4";
    if (attr & 0x80)
        s += ";5";
    return s + 'm';
}

} // namespace

CursorShape cursor_shape_for(uint8_t start_line, uint8_t end_line, bool mode7)
{
    int start = start_line & 0x1F, end = end_line & 0x1F;
    int cell_lines = mode7 ? 14 : 8; // colour modes keep the CGA's 8-line scale
    int thickness = end - start + 1;
    return thickness * 4 > cell_lines ? CursorShape::Block : CursorShape::Underline;
}

std::string AnsiWriter::sgr(uint8_t attr) const
{
    return style_.colour ? colour_sgr(attr) : mono_sgr(attr);
}

std::string AnsiWriter::glyph(Cell cell) const
{
    if (cell.ch == 0 || (!style_.colour && mono_hidden(cell.attr)))
        return " ";
    if (style_.utf8)
        return cp437_to_utf8(cell.ch);
    char c = cp437_to_ascii(cell.ch);
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        c = ' ';
    return std::string(1, c);
}

std::string AnsiWriter::enter_sequence()
{
    // Alternate screen, autowrap kept on: we never write past column 80 anyway.
    return "\x1b[?1049h\x1b[H\x1b[2J";
}

std::string AnsiWriter::leave_sequence()
{
    return "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l";
}

void AnsiWriter::move_to(int row, int col, std::string& out)
{
    if (pos_known_ && pos_row_ == row && pos_col_ == col)
        return;
    out += "\x1b[";
    out += std::to_string(row + 1);
    out += ';';
    out += std::to_string(col + 1);
    out += 'H';
    pos_known_ = true;
    pos_row_ = row;
    pos_col_ = col;
}

void AnsiWriter::send_cells(const Frame& frame, std::string& out)
{
    for (int r = 0; r < frame.rows; ++r) {
        for (int c = 0; c < frame.cols; ++c) {
            const Cell& cell = frame.at(r, c);
            if (valid_ && shown_.at(r, c) == cell)
                continue;
            move_to(r, c, out);
            std::string s = sgr(cell.attr);
            if (s != current_sgr_) {
                out += s;
                current_sgr_ = std::move(s);
            }
            out += glyph(cell);
            // After the last column the terminal's cursor waits to wrap:
            // its place is not worth guessing.
            if (++pos_col_ >= frame.cols)
                pos_known_ = false;
        }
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
        current_sgr_ = "\x1b[0m";
        pos_known_ = true;
        pos_row_ = pos_col_ = 0;
    }
    send_cells(frame, out);
    send_cursor(frame.cursor, frame, out);
    shown_ = frame;
    valid_ = true;
    return out;
}

} // namespace pc
