// Loading: heading rows in reverse colours, the text window below them,
// then the file line by line into the store.
#include "editor/loading.h"

#include <string>

#include "editor/engine.h"
#include "editor/layouts.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace orval {

namespace {

// Places handed to pc::fail, one for each failing step.
constexpr pc::Place CREATE_FILE{0x1300, 0x0114};
constexpr pc::Place READ_FILE{0x1300, 0x00A2};

// HeaderRows is set here, before any line is read, because read_lines uses it to decide which
// lines it draws. Files outside the header block keep the WrapOn, LineWidth and HeaderRows values
// already in the state.
void draw_headings(EditorState& s, pc::Crt& crt)
{
    const LayoutChoice choice{s.ShortName, s.Edition, s.IsDataBase, s.IsTemplate};
    if (!EntersHeaderBlock(choice))
        return;
    s.WrapOn = false;
    s.LineWidth = 79;
    s.HeaderRows = 2;
    ReverseColors(s, crt);
    int row = 1;
    for (const std::string& text : HeadingLines(choice)) {
        crt.go_to(1, row++);
        put_text(crt, text);
    }
    NormalColors(s, crt);
    // From here on, text is drawn below the heading rows; with HeaderRows 2 the window begins at
    // screen row 3.
    crt.window(1, s.HeaderRows + 1, 80, 25);
}

// Reads the open file into the store; returns the number of lines read.
int read_lines(EditorState& s, pc::Crt& crt, pc::dos::TextReader& file)
{
    int i = 1;
    while (!file.eof() && i < STORE_LINES + 1) {
        if (i > 24 - s.HeaderRows) {
            ShowMessage(s, crt, "Reading file line " + std::to_string(i));
        }
        s.LineStore[std::size_t(i)] = file.read_line(MAX_LINE);
        if (i < 25 - s.HeaderRows) {
            crt.go_to(1, i);
            put_text(crt, s.LineStore[std::size_t(i)]);
        }
        ++i;
    }
    return i - 1;
}

void warn_if_too_big(EditorState& s, pc::Crt& crt, int count)
{
    // 'Y' by default, so a short file starts editing. For a long one, only ESC turns it into 'N';
    // Enter keeps 'Y'.
    s.LastKey = 'Y';
    if (count < TOO_BIG_LINES)
        return;
    crt.machine().bell();
    ShowMessage(s, crt, "File is too big -- some will be lost unless you press ESC now ");
    AskKey(s, crt, 27, 13);
    s.LastKey = s.LastKey == 27 ? 'N' : 'Y';
}

void ask_to_create(EditorState& s, pc::Crt& crt)
{
    // A declined answer stays in LastKey as 'N', 13, 28 or 27; only 'Y' goes on to create an empty
    // file.
    ShowMessage(s, crt, "Cannot find " + s.FileName + " -- open it? ");
    AskKey(s, crt, 'Y', 'N', 13, 28, 27);
    if (s.LastKey != 'Y')
        return;
    // A file that exists but cannot be read is not "created" over: its
    // text would be lost.
    if (pc::dos::file_exists(s.FileName))
        pc::fail(pc::err::ACCESS_DENIED, CREATE_FILE);
    if (const int code = pc::dos::write_bytes_safely(s.FileName, {}))
        pc::fail(code, CREATE_FILE);
}

} // namespace

void LoadFileForEditing(EditorState& s, pc::Crt& crt)
{
    ClearStore(s);
    crt.clear_window();
    draw_headings(s, crt);
    pc::dos::TextReader file;
    if (file.open(s.FileName)) {
        s.IsReport = false;
        const int count = read_lines(s, crt, file);
        // A read error is fatal and is checked before the size warning, so a partly read file
        // never reaches editing.
        if (file.failed())
            pc::fail(pc::err::DISK_READ, READ_FILE);
        warn_if_too_big(s, crt, count);
        crt.go_to(1, status_row(s));
        crt.clear_to_eol();
    } else {
        ask_to_create(s, crt);
    }
    // Only 'N' restores and clears the full screen; the other declining keys leave the headings
    // drawn.
    if (s.LastKey == 'N') {
        crt.window(1, 1, 80, 25);
        crt.clear_window();
    }
    s.PageDownDrawn = false;
    s.PageUpDrawn = false;
}

} // namespace orval
