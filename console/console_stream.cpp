// Standard input and output on the console: the teletype writer that puts
// running text at the cursor inside the window, the screen writer and the
// line reader with its editing and recall keys.
#include "console/console.h"

namespace console {

namespace {
constexpr uint8_t BEL = 7, BS = 8, LF = 10, CR = 13, CTRL_Z = 26;
} // namespace

// --- the teletype writer ---

void Console::new_line(int& row0)
{
    // On the window's bottom row the window scrolls up one line and row0 stays put; otherwise the
    // cursor row moves down one.
    if (row0 + 1 > s_.window_max.y)
        scroll_rect(true, s_.window_min.x, s_.window_min.y, s_.window_max.x, s_.window_max.y, 1);
    else
        ++row0;
}

void Console::write_running_char(int col0, int row0, uint8_t c)
{
    // Without direct video, BIOS function 09h writes one copy (CX = 1) at the BIOS cursor, which
    // tty_write_char read as (col, row), and leaves it unmoved.
    if (s_.direct_video && s_.text_mode_ok) {
        put_cell(cell_addr(row0, col0), c, s_.current_attr, s_.check_snow);
        return;
    }
    pc::Regs r;
    r.ax = uint16_t(0x0900 | c);
    r.set_bh(s_.active_page);
    r.set_bl(s_.current_attr);
    r.cx = 1;
    m_->int10(r);
}

// Positions are 0-based screen cells kept inside the window. The cursor is read once, moved by the
// character and written back at the end.
void Console::tty_write_char(uint8_t c)
{
    uint16_t pos = cursor_pos0();
    int col = pos & 0xFF, row = pos >> 8;
    switch (c) {
    case CR:
        col = s_.window_min.x;
        break;
    case LF:
        new_line(row);
        break;
    case BS:
        if (col > s_.window_min.x)
            --col;
        break;
    case BEL: {
        pc::Regs r;
        // BEL goes through the BIOS teletype call, and the return skips the cursor update.
        r.ax = uint16_t(0x0E00 | BEL);
        r.set_bh(s_.active_page);
        m_->int10(r);
        return;
    }
    default:
        write_running_char(col, row, c);
        // Wraps at the window's right edge: in a window spanning columns 0 to 79, writing at
        // column 79 gives col 80, so col becomes 0 and a new line follows.
        if (++col > s_.window_max.x) {
            col = s_.window_min.x;
            new_line(row);
        }
        break;
    }
    set_cursor_pos0(col, row);
}

// --- binding streams ---

void Console::attach_console(ConsoleStream& stream)
{
    stream.console_ = this;
    stream.mode_ = ConsoleStream::Mode::Closed;
    stream.name_.clear();
    stream.pos_ = 0;
    stream.end_ = 0;
    // 126 leaves two bytes of the 128-byte buffer for the CR LF that fill appends.
    line_limit_ = ConsoleStream::BUFFER_SIZE - 2;
}

void ConsoleStream::open_input()
{
    if (console_)
        mode_ = Mode::Input;
}

void ConsoleStream::open_output()
{
    if (console_)
        mode_ = Mode::Output;
}

// --- the screen writer ---

void ConsoleStream::write_step()
{
    for (uint16_t i = 0; i < pos_; ++i)
        console_->tty_write_char(buf_[i]);
    pos_ = 0;
    // Runs once per batch, so a pending Ctrl-Break is acted on between batches, not mid-batch.
    console_->break_check();
}

void ConsoleStream::write(std::string_view text)
{
    if (mode_ != Mode::Output)
        return;
    for (char c : text) {
        // A full buffer is flushed before the next byte goes in: 300 characters go out as 128, 128
        // and 44.
        if (pos_ == BUFFER_SIZE)
            write_step();
        buf_[pos_++] = uint8_t(c);
    }
    write_step();
}

void ConsoleStream::write_line(std::string_view text)
{
    std::string line(text);
    line += "\r\n";
    write(line);
}

void ConsoleStream::flush()
{
    if (mode_ == Mode::Output)
        write_step();
}

// --- the line reader ---

void ConsoleStream::fill()
{
    if (mode_ != Mode::Input)
        return;
    Console& con = *console_;
    constexpr uint16_t most = BUFFER_SIZE - 2;
    uint16_t limit = con.line_limit();
    // A limit of 0 or above 126 means the full 126.
    if (limit == 0 || limit > most)
        limit = most;
    // The previous line's bytes are still in buf_. Keys 4 and 6 retype them at the same positions
    // and stop at its end or at its CR, LF or Ctrl-Z.
    uint16_t recall = end_;
    uint16_t len = 0;
    auto erase_one = [&] {
        --len;
        con.tty_write_char(BS);
        con.tty_write_char(' ');
        con.tty_write_char(BS);
    };
    auto recall_one = [&] {
        if (len >= recall || buf_[len] < 32)
            return false;
        con.tty_write_char(buf_[len++]);
        return true;
    };
    for (;;) {
        con.pending_scan_ = 0;
        uint8_t c = con.read_key();
        if (c == BS || c == 19) {
            if (len > 0)
                erase_one();
        } else if (c == 27 || c == 127 || c == 1) {
            while (len > 0)
                erase_one();
        } else if (c == 4) {
            recall_one();
        } else if (c == 6) {
            while (recall_one()) {
            }
        } else if (c == CTRL_Z) {
            // Ctrl-Z is stored, without echo, only when check_eof is set; otherwise it is ignored.
            if (con.state().check_eof) {
                buf_[len++] = CTRL_Z;
                break;
            }
        } else if (c == CR) {
            con.tty_write_char(CR);
            con.tty_write_char(LF);
            buf_[len++] = CR;
            buf_[len++] = LF;
            break;
        } else if (c >= 32 && len < limit) {
            buf_[len++] = c;
            con.tty_write_char(c);
            if (len > recall)
                recall = len;
        }
    }
    // A smaller limit set by the caller holds for this one line only.
    con.set_line_limit(most);
    pos_ = 0;
    end_ = len;
}

std::string ConsoleStream::read_line()
{
    std::string line;
    if (mode_ != Mode::Input)
        return line;
    if (pos_ >= end_)
        fill();
    while (pos_ < end_) {
        uint8_t c = buf_[pos_];
        // The Ctrl-Z is left unconsumed, so eof() stays true and later calls return empty lines
        // without refilling.
        if (c == CTRL_Z)
            break;
        ++pos_;
        if (c == CR) {
            if (pos_ < end_ && buf_[pos_] == LF)
                ++pos_;
            break;
        }
        line.push_back(char(c));
    }
    return line;
}

bool ConsoleStream::eof()
{
    return mode_ == Mode::Input && pos_ < end_ && buf_[pos_] == CTRL_Z;
}

} // namespace console
