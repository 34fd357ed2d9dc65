// Drawing over a screen the host does not own. The child's cursor state is
// kept with DECSC/DECRC (ESC 7 / ESC 8), which also keep its pen and
// character sets; what those do not keep reliably everywhere is set back
// explicitly: origin mode (set before ESC 8, as setting it homes the
// cursor), cursor visibility, and a pending wrap, which tmux loses on ESC 8.
#include "platform/resident/overlay_painter.h"

namespace pc::resident {

namespace {

std::string cup(int row, int col)
{
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

// Erased cells are erased again rather than written with spaces, so they
// keep their background and stay empty (a copy from the terminal gives no
// trailing blanks). Spaces the child wrote are written.
bool erasable(const TrackedCell& c)
{
    return c.chars[0] == 0 && !c.reverse && c.underline == 0 && !c.strike;
}

void repaint_row(const ScreenSnapshot& s, int row, int left, int right, std::string& out)
{
    if (left > 0 && s.at(row, left).right_half())
        --left;
    if (right + 1 < s.cols && s.at(row, right).width == 2)
        ++right;
    out += cup(row, left);
    std::string pen;
    int col = left;
    while (col <= right) {
        const TrackedCell& cell = s.at(row, col);
        std::string sgr = cell_sgr(cell);
        if (sgr != pen) {
            out += sgr;
            pen = sgr;
        }
        if (erasable(cell)) {
            int run = 1;
            while (col + run <= right && erasable(s.at(row, col + run))
                   && cell_sgr(s.at(row, col + run)) == pen)
                ++run;
            out += "\x1b[" + std::to_string(run) + "X";
            col += run;
            if (col <= right)
                out += cup(row, col);
            continue;
        }
        out += cell_utf8(cell);
        col += cell.right_half() ? 1 : std::max(cell.width, 1);
    }
}

// Writes the character under the cursor again, which leaves the cursor
// after it in the last column with the wrap pending, as the child had it.
void recreate_pending_wrap(const ScreenSnapshot& s, std::string& out)
{
    int col = s.cursor_col;
    if (col > 0 && s.at(s.cursor_row, col).right_half())
        --col;
    const TrackedCell& cell = s.at(s.cursor_row, col);
    out += "\x1b[" + std::to_string(col + 1) + "G"; // CHA: unaffected by origin mode
    out += cell_sgr(cell);
    out += cell_utf8(cell);
    out += s.pen_sgr;
}

} // namespace

std::string open_overlay(const TerminalModes& modes)
{
    std::string out = "\x1b" "7";
    if (modes.origin)
        out += "\x1b[?6l";
    out += "\x1b[?25l\x1b[0m\x1b(B\x0f";
    return out;
}

std::string draw_overlay(const HostedVideo& video, const std::vector<HostedVideo::Pos>& cells,
                         const AnsiWriter& writer, int term_rows, int term_cols)
{
    std::string out;
    std::string pen;
    int next_row = -1, next_col = -1;
    for (const HostedVideo::Pos& p : cells) {
        if (p.row >= term_rows || p.col >= term_cols)
            continue;
        if (p.row != next_row || p.col != next_col)
            out += cup(p.row, p.col);
        Cell cell = video.cell(p.row, p.col);
        std::string sgr = writer.sgr(cell.attr);
        if (sgr != pen) {
            out += sgr;
            pen = sgr;
        }
        out += writer.glyph(cell);
        next_row = p.row;
        next_col = p.col + 1 < term_cols ? p.col + 1 : -1;
    }
    return out;
}

std::string overlay_cursor(int row, int col, bool visible, int term_rows, int term_cols)
{
    if (!visible || row < 0 || col < 0 || row >= term_rows || col >= term_cols)
        return "\x1b[?25l";
    return cup(row, col) + "\x1b[?25h";
}

std::string close_overlay(const ScreenSnapshot& screen, CellRect rect)
{
    std::string out;
    rect.bottom = std::min(rect.bottom, screen.rows - 1);
    rect.right = std::min(rect.right, screen.cols - 1);
    if (!rect.empty())
        for (int row = rect.top; row <= rect.bottom; ++row)
            repaint_row(screen, row, rect.left, rect.right, out);
    if (screen.modes.origin)
        out += "\x1b[?6h";
    out += "\x1b" "8";
    if (screen.pending_wrap)
        recreate_pending_wrap(screen, out);
    out += screen.modes.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
    return out;
}

} // namespace pc::resident
