// Drawing over a screen the host does not own.
//
// The box is drawn in a known state: origin mode, insert mode, a reversed
// screen and autowrap off (autowrap so that a row painted with other
// widths than the tracker's cannot wrap and scroll), pen reset, ASCII
// shifted in, cursor hidden. Closing sets back what was changed.
//
// The child's cursor, pen and character sets are kept by the terminal:
// with mode 1049 on the alternate screen (tmux does not keep the character
// sets there: they are set again from the tracker), with DECSC/DECRC
// (ESC 7 / ESC 8) over the child's screen. Origin mode is set back before
// the restore, as setting it homes the cursor. A pending wrap is lost by
// ESC 8 in tmux and the Linux console and by leaving the alternate screen
// in tmux: it is made again by writing the last character once more.
#include "platform/resident/overlay_painter.h"

namespace pc::resident {

namespace {

constexpr char SO = 0x0E;
constexpr char SI = 0x0F;

std::string cup(int row, int col)
{
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string csi(int n, char final)
{
    return "\x1b[" + std::to_string(n) + final;
}

// An erased cell shows only its background: erasing gives it that
// background and leaves it empty (a copy of the screen has no trailing
// blanks for it), as the child's erase did.
bool erased(const TrackedCell& c)
{
    return c.chars[0] == 0;
}

std::string background_sgr(const TrackedCell& c)
{
    TrackedCell bg_only;
    bg_only.bg = c.bg;
    bg_only.fg = c.fg;
    bg_only.fg.type = VTERM_COLOR_DEFAULT_FG;
    return cell_sgr(bg_only);
}

std::string charsets_sgr(const Charsets& c)
{
    std::string out = "\x1b(";
    out += c.g0;
    out += "\x1b)";
    out += c.g1;
    out += c.gl ? SO : SI;
    return out;
}

// Cells written as the child wrote them: line drawing that the child drew
// with the DEC set is drawn with it again (G0, shifted in).
class CellWriter {
public:
    explicit CellWriter(std::string& out) : out_(out) {}
    ~CellWriter()
    {
        if (graphics_)
            out_ += "\x1b(B";
    }
    CellWriter(const CellWriter&) = delete;
    CellWriter& operator=(const CellWriter&) = delete;

    void write(const TrackedCell& cell, const PenExtras& extras)
    {
        char ascii = extras.dec_graphics ? dec_graphics_ascii(cell.chars[0]) : 0;
        if ((ascii != 0) != graphics_) {
            graphics_ = ascii != 0;
            out_ += graphics_ ? "\x1b(0" : "\x1b(B";
        }
        if (ascii)
            out_ += ascii;
        else
            out_ += cell_utf8(cell);
    }

private:
    std::string& out_;
    bool graphics_ = false;
};

// Writes the character under the cursor again, which leaves the cursor
// after it in the last column with the wrap pending, as the child had it.
void recreate_pending_wrap(const ScreenSnapshot& s, std::string& out)
{
    int col = s.cursor_col;
    if (col > 0 && s.at(s.cursor_row, col).right_half())
        --col;
    const TrackedCell& cell = s.at(s.cursor_row, col);
    out += "\x1b[" + std::to_string(col + 1) + "G"; // CHA: unaffected by origin mode
    out += "\x1b(B";
    out += SI;
    out += cell_sgr(cell, s.extras[cell.tag]);
    CellWriter(out).write(cell, s.extras[cell.tag]);
    out += s.pen_sgr;
    out += charsets_sgr(s.charsets);
}

// The modes the box is drawn without, as the child has them.
void set_child_modes(const TerminalModes& m, bool on, std::string& out)
{
    if (m.reverse_screen)
        out += on ? "\x1b[?5h" : "\x1b[?5l";
    if (m.origin)
        out += on ? "\x1b[?6h" : "\x1b[?6l";
    if (m.autowrap && on)
        out += "\x1b[?7h";
}

} // namespace

OverlayWay choose_overlay_way(const ScreenSnapshot& screen, bool terminal_alt_screen)
{
    return OverlayWay{terminal_alt_screen && !screen.modes.alt_screen};
}

void paint_row(const ScreenSnapshot& s, int row, std::string& out)
{
    out += cup(row, 0);
    out += "\x1b[0m\x1b[2K";
    std::string pen = "\x1b[0m";
    auto set_pen = [&](const std::string& sgr) {
        if (sgr != pen) {
            out += sgr;
            pen = sgr;
        }
    };
    int skip = 0; // cells to move over before the next character
    auto flush_skip = [&] {
        if (skip > 0)
            out += csi(skip, 'C');
        skip = 0;
    };
    bool after_wide = false;
    CellWriter writer(out);
    for (int col = 0; col < s.cols; ++col) {
        const TrackedCell& cell = s.at(row, col);
        if (cell.right_half()) {
            // The right half of the character just written, or a stale one
            // left by a narrow character written over the left half.
            if (!after_wide)
                ++skip;
            after_wide = false;
            continue;
        }
        after_wide = false;
        if (erased(cell)) {
            std::string bg = background_sgr(cell);
            if (bg == "\x1b[0m") {
                ++skip; // the row was erased with the default background
                continue;
            }
            int run = 1;
            while (col + run < s.cols && erased(s.at(row, col + run))
                   && background_sgr(s.at(row, col + run)) == bg)
                ++run;
            flush_skip();
            set_pen(bg);
            out += csi(run, 'X');
            skip = run;
            col += run - 1;
            continue;
        }
        flush_skip();
        set_pen(cell_sgr(cell, s.extras[cell.tag]));
        int width = vterm_width(cell.chars[0]);
        if (cell.width == 1 && width == 2) {
            out += ' '; // the left half of a wide character written over
            continue;
        }
        writer.write(cell, s.extras[cell.tag]);
        after_wide = cell.width == 2 && width == 2;
    }
}

std::string open_overlay(const ScreenSnapshot& screen, OverlayWay way)
{
    std::string out = way.alt_screen ? "\x1b[?1049h" : "\x1b" "7";
    set_child_modes(screen.modes, false, out);
    out += "\x1b[?7l";
    if (screen.modes.insert)
        out += "\x1b[4l";
    out += "\x1b[?25l\x1b[0m\x1b(B";
    out += SI;
    if (way.alt_screen)
        out += repaint_backdrop(screen);
    return out;
}

std::string repaint_backdrop(const ScreenSnapshot& screen)
{
    std::string out;
    for (int row = 0; row < screen.rows; ++row)
        paint_row(screen, row, out);
    out += "\x1b[0m";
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

std::string close_overlay(const ScreenSnapshot& screen, CellRect rect, OverlayWay way, bool resized)
{
    std::string out;
    if (!way.alt_screen) {
        if (resized) {
            rect = CellRect{0, 0, screen.rows - 1, screen.cols - 1};
        }
        rect.bottom = std::min(rect.bottom, screen.rows - 1);
        if (!rect.empty())
            for (int row = rect.top; row <= rect.bottom; ++row)
                paint_row(screen, row, out);
    }
    set_child_modes(screen.modes, true, out);
    if (way.alt_screen) {
        out += "\x1b[?1049l";
        out += charsets_sgr(screen.charsets);
    } else {
        out += "\x1b" "8";
        if (resized && !screen.modes.origin)
            out += cup(screen.cursor_row, screen.cursor_col); // the saved place may be gone
    }
    if (screen.pending_wrap && !resized)
        recreate_pending_wrap(screen, out);
    if (screen.modes.insert)
        out += "\x1b[4h";
    out += screen.modes.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
    return out;
}

} // namespace pc::resident
