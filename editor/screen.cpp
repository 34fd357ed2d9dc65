// Drawing the editor's screen through the text console: colour schemes,
// status row texts, pages and lines, and the saved screen.
#include "editor/screen.h"

#include <algorithm>

#include "platform/crt.h"

namespace orval {

// Draws the screen by writing character and attribute bytes straight into video memory through
// put_text, while the Crt window and cursor decide where they land. Status texts go through
// ShowMessage, which paints them in the reverse scheme on the row below the text rows. DrawPage
// records TopLine, which cursor_row then uses to find CurLine's row. SaveScreen and RestoreScreen
// work as a pair: a restore with no saved screen does nothing, and each saved screen is restored
// at most once.
Colours reverse_colours(int fg, int bg)
{
    if (fg - 8 == bg)
        return {0, 7};
    return {bg, fg};
}

std::string EnterSign()
{
    return std::string("<") + char(196) + char(217);
}

std::string wrap_text(bool on)
{
    return on ? "  ^WrapOn" : "  ^WrapOff";
}

std::string insert_text(bool on)
{
    return on ? "  InsOn" : "  InsOff";
}

std::string full_status_text(const EditorState& s)
{
    return s.FileName + "  Line " + std::to_string(s.CurLine) + "  Col " + std::to_string(s.CurCol)
           + "  F1=help  F9=eraseLine" + wrap_text(s.WrapOn) + insert_text(s.InsertOn);
}

std::string short_status_text(const EditorState& s)
{
    return s.BareName + "      press F1 key for HELP" + wrap_text(s.WrapOn)
           + insert_text(s.InsertOn);
}

void NormalColors(const EditorState& s, pc::Crt& crt)
{
    crt.text_color(s.TextFg);
    crt.text_background(s.TextBg);
}

void ReverseColors(const EditorState& s, pc::Crt& crt)
{
    const Colours c = reverse_colours(s.TextFg, s.TextBg);
    crt.text_color(c.fg);
    crt.text_background(c.bg);
}

void put_text(pc::Crt& crt, std::string_view text)
{
    pc::Machine& m = crt.machine();
    // The cursor is window-relative, so it is turned into a zero-based screen position; each cell
    // takes two bytes, character then attribute. With window left 1 and top 3, row 2 and column 5
    // on 80 columns: (3*80+4)*2 = offset 488.
    const int width = crt.window_right() - crt.window_left() + 1;
    int col = crt.where_col();
    const int row = crt.where_row();
    const int abs_row0 = crt.window_top() - 1 + row - 1;
    for (char c : text) {
        if (col > width)
            break;
        const int abs_col0 = crt.window_left() - 1 + col - 1;
        const auto off = uint16_t((abs_row0 * m.screen_columns() + abs_col0) * 2);
        m.mem().poke(m.screen_segment(), off, uint8_t(c));
        m.mem().poke(m.screen_segment(), uint16_t(off + 1), crt.text_attr());
        ++col;
    }
    // Text that reaches the right edge leaves the cursor on the last column rather than past the
    // window.
    crt.go_to(std::min(col, width), row);
}

int status_row(const EditorState& s)
{
    return s.PageHeight() + 1;
}

int cursor_row(const EditorState& s)
{
    // The clamp keeps the cursor on a text row even when CurLine lies outside the page shown.
    return std::clamp(s.CurLine - s.TopLine + 1, 1, s.PageHeight());
}

std::string ShowMessage(EditorState& s, pc::Crt& crt, std::string_view text)
{
    // Cut to one 80-column row; MessageText keeps the cut text, not the text passed in.
    const std::string shown(text.substr(0, 80));
    ReverseColors(s, crt);
    crt.go_to(1, status_row(s));
    crt.clear_to_eol();
    put_text(crt, shown);
    NormalColors(s, crt);
    s.MessageText = shown;
    return shown;
}

void ShowShortStatus(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt, short_status_text(s));
}

void ShowFullStatus(EditorState& s, pc::Crt& crt)
{
    // ShowMessage moves the cursor to the status row, so the editing position is put back
    // afterwards.
    const int col = crt.where_col(), row = crt.where_row();
    ShowMessage(s, crt, full_status_text(s));
    crt.go_to(col, row);
}

void DrawLine(EditorState& s, pc::Crt& crt, int n, int row)
{
    NormalColors(s, crt);
    crt.go_to(1, row);
    crt.clear_to_eol();
    // A line number outside 1..STORE_LINES leaves the row cleared and empty.
    if (n >= 1 && n <= STORE_LINES)
        put_text(crt, s.LineStore[n]);
}

void DrawPage(EditorState& s, pc::Crt& crt, int first)
{
    NormalColors(s, crt);
    crt.clear_window();
    for (int row = 1; row <= s.PageHeight(); ++row) {
        const int n = first + row - 1;
        if (n > STORE_LINES)
            break;
        crt.go_to(1, row);
        put_text(crt, s.LineStore[n]);
    }
    crt.go_to(1, status_row(s));
    // Set here so that cursor_row maps lines onto rows of the page just drawn.
    s.TopLine = first;
}

void RedrawCurrentLine(EditorState& s, pc::Crt& crt)
{
    NormalColors(s, crt);
    crt.go_to(1, crt.where_row());
    crt.clear_to_eol();
    // A line inside the shown block is drawn in the reverse scheme.
    if (s.BlockShown && s.BlockFirst <= s.CurLine && s.CurLine <= s.BlockLast)
        ReverseColors(s, crt);
    put_text(crt, s.WorkLine);
    ReverseColors(s, crt);
}

void set_edit_window(EditorState& s, pc::Crt& crt)
{
    // The window reaches row 25, so the status row is inside it.
    crt.window(1, s.HeaderRows + 1, 80, 25);
}

namespace {

template <class F>
void in_text_rows(EditorState& s, pc::Crt& crt, F&& f)
{
    const int col = crt.where_col(), row = crt.where_row();
    // Ending the window at row 24 makes insert and delete scroll only the text rows, leaving the
    // status row where it is.
    crt.window(1, s.HeaderRows + 1, 80, 24);
    f();
    set_edit_window(s, crt);
    crt.go_to(col, row);
}

} // namespace

void insert_text_row_below(EditorState& s, pc::Crt& crt, int row)
{
    // The last text row has no row below it to open.
    if (row + 1 > s.PageHeight())
        return;
    in_text_rows(s, crt, [&] {
        NormalColors(s, crt);
        crt.go_to(1, row + 1);
        crt.insert_row();
    });
}

void delete_text_row(EditorState& s, pc::Crt& crt, int row)
{
    in_text_rows(s, crt, [&] {
        NormalColors(s, crt);
        crt.go_to(1, row);
        crt.delete_row();
    });
}

void OpenEchoChannel(EditorState& s)
{
    // Nothing is ever written to the echo channel, so only its device is
    // kept; opening the printer here would start an empty print job.
    s.EchoDevice = s.PrintEcho ? "LPT1" : "CON";
}

void TogglePrintEcho(EditorState& s, pc::Crt& crt)
{
    s.PrintEcho = !s.PrintEcho;
    put_text(crt, s.PrintEcho ? "  prntON" : " prntOFF");
    crt.delay(1500);
    // Both flag texts are 8 characters long, so going back 8 columns reaches the start of the one
    // just shown before clearing it.
    crt.go_to(std::max(1, crt.where_col() - 8), crt.where_row());
    crt.clear_to_eol();
    OpenEchoChannel(s);
}

void SaveScreen(EditorState& s, pc::Crt& crt)
{
    SavedScreen saved;
    saved.col = crt.where_col();
    saved.row = crt.where_row();
    // 4096 bytes cover the 4000 bytes of an 80 by 25 text screen.
    saved.cells.resize(4096);
    for (uint16_t i = 0; i < 4096; ++i)
        saved.cells[i] = crt.machine().mem().peek(s.VideoSegment, i);
    s.Saved = std::move(saved);
}

void RestoreScreen(EditorState& s, pc::Crt& crt)
{
    if (!s.Saved)
        return;
    for (uint16_t i = 0; i < 4096; ++i)
        crt.machine().mem().poke(s.VideoSegment, i, s.Saved->cells[i]);
    crt.go_to(s.Saved->col, s.Saved->row);
    s.Saved.reset();
}

} // namespace orval
