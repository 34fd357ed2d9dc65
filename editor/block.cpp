// Ctrl-K and the block highlight. Lines that would be pushed past the end
// of the store by an insertion must hold no text: otherwise the command
// rings the bell and changes nothing, so no text is ever lost.
#include "editor/block.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "editor/commands.h"
#include "editor/engine.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/dos.h"

namespace orval {

bool block_marked(const EditorState& s)
{
    return s.BlockFirst >= 1 && s.BlockFirst <= s.BlockLast && s.BlockLast <= STORE_LINES;
}

std::vector<std::string> block_lines(const EditorState& s)
{
    if (!block_marked(s))
        return {};
    return {s.LineStore.begin() + s.BlockFirst, s.LineStore.begin() + s.BlockLast + 1};
}

namespace {

std::string& line_at(EditorState& s, int n)
{
    return s.LineStore[std::size_t(n)];
}

// Lines at+n.. move up by n; the last n lines of the store become empty.
void remove_lines(EditorState& s, int at, int n)
{
    for (int i = at; i + n <= STORE_LINES; ++i)
        line_at(s, i) = line_at(s, i + n);
    for (int i = std::max(at, STORE_LINES - n + 1); i <= STORE_LINES; ++i)
        line_at(s, i).clear();
}

bool room_for(const EditorState& s, int at, int n)
{
    if (at < 1 || at + n - 1 > STORE_LINES)
        return false;
    for (int i = STORE_LINES - n + 1; i <= STORE_LINES; ++i)
        if (!s.LineStore[std::size_t(i)].empty())
            return false;
    return true;
}

} // namespace

bool insert_lines(EditorState& s, int at, const std::vector<std::string>& lines)
{
    const int n = int(lines.size());
    if (n == 0)
        return true;
    if (!room_for(s, at, n))
        return false;
    for (int i = STORE_LINES; i >= at + n; --i)
        line_at(s, i) = line_at(s, i - n);
    for (int k = 0; k < n; ++k)
        line_at(s, at + k) = lines[std::size_t(k)].substr(0, MAX_LINE);
    return true;
}

void erase_block(EditorState& s)
{
    if (!block_marked(s))
        return;
    remove_lines(s, s.BlockFirst, s.BlockLast - s.BlockFirst + 1);
    s.BlockFirst = s.BlockLast = 0;
}

bool copy_block(EditorState& s, int at)
{
    const auto lines = block_lines(s);
    if (lines.empty() || !insert_lines(s, at, lines))
        return false;
    // The marks follow the block when the copy went in above it.
    if (at < s.BlockFirst) {
        s.BlockFirst += int(lines.size());
        s.BlockLast += int(lines.size());
    }
    return true;
}

bool move_block(EditorState& s, int at)
{
    const auto lines = block_lines(s);
    const int n = int(lines.size());
    if (n == 0)
        return false;
    // Below the block the target counts without the block's own lines.
    const int target = at > s.BlockLast ? at - n : at;
    if (target < 1 || target + n - 1 > STORE_LINES)
        return false;
    remove_lines(s, s.BlockFirst, n);
    insert_lines(s, target, lines); // the removal left the room it needs
    s.BlockFirst = target;
    s.BlockLast = target + n - 1;
    return true;
}

void PaintBlock(EditorState& s, pc::Crt& crt)
{
    if (!block_marked(s))
        return;
    const int col = crt.where_col(), row = crt.where_row();
    const uint8_t attr = crt.text_attr();
    const int first = std::max(s.BlockFirst, s.TopLine);
    const int last = std::min(s.BlockLast, s.TopLine + s.PageHeight() - 1);
    for (int n = first; n <= last; ++n) {
        NormalColors(s, crt);
        crt.go_to(1, n - s.TopLine + 1);
        crt.clear_to_eol();
        if (s.BlockShown)
            ReverseColors(s, crt);
        // The current line may hold typing not yet put into the store.
        put_text(crt, s.FullScreen && n == s.CurLine ? s.WorkLine : s.LineStore[std::size_t(n)]);
    }
    crt.set_text_attr(attr);
    crt.go_to(col, row);
}

namespace {

void bell(pc::Crt& crt)
{
    crt.write("\a");
}

char block_menu_choice(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt, BLOCK_MENU);
    uint8_t k = crt.read_key();
    if (k == 0) {
        crt.read_key(); // an extended key chooses nothing
        return '\0';
    }
    k = uint8_t(std::toupper(k));
    if (k < 32)
        k = uint8_t(k + 64); // Ctrl-B acts as B
    return char(k);
}

// The page that holds line n, with the block on it painted.
void show_page_of(EditorState& s, pc::Crt& crt, int n)
{
    const int ph = s.PageHeight();
    DrawPage(s, crt, AnchoredPageStart(AlignedPageStart(n, ph), ph));
    s.PageDownDrawn = s.PageUpDrawn = false;
    if (s.BlockShown)
        PaintBlock(s, crt);
}

// A field of `width` on the status row after `prompt`; returns the typed
// text, and the key that ended the entry in `ending`.
std::string ask_name(EditorState& s, pc::Crt& crt, const std::string& prompt, uint8_t& ending)
{
    ShowMessage(s, crt, prompt);
    crt.go_to(int(prompt.size()) + 1, status_row(s));
    s.FieldWidth = 50;
    EditText(s, crt);
    ending = s.LastKey;
    return s.WorkLine;
}

void write_named_file(EditorState& s, pc::Crt& crt, const std::string& name)
{
    if (pc::dos::file_exists(name)) {
        ShowMessage(s, crt, name + " already exists -- overwrite it? ");
        AskKey(s, crt, 'Y', 'N');
        if (s.LastKey == 'N')
            return;
    }
    const std::string text = pc::dos::join_text(block_lines(s));
    if (pc::dos::write_bytes_safely(name, {text.begin(), text.end()}) != 0) {
        // A bad name must not end the editing of unsaved text.
        bell(crt);
        ShowMessage(s, crt, name + " cannot be written ");
        crt.delay(3000);
    }
}

uint8_t write_block(EditorState& s, pc::Crt& crt)
{
    if (!block_marked(s))
        return 0;
    const bool was_full = std::exchange(s.FullScreen, false);
    uint8_t ending = 0;
    const std::string name = ask_name(s, crt, "Name of file to write to: ", ending);
    if (!name.empty())
        write_named_file(s, crt, name);
    s.FullScreen = was_full;
    return ending;
}

void read_named_file(EditorState& s, pc::Crt& crt, const std::string& name, int at)
{
    pc::dos::TextReader file;
    if (!file.open(name)) {
        bell(crt);
        ShowMessage(s, crt, name + " does not exist ");
        crt.delay(3000);
        return;
    }
    std::vector<std::string> lines;
    while (!file.eof() && int(lines.size()) < STORE_LINES - at) {
        ShowMessage(s, crt, "Reading line " + std::to_string(lines.size() + 1));
        lines.push_back(file.read_line(MAX_LINE));
    }
    if (!insert_lines(s, at, lines))
        bell(crt); // the text at the end of the store has no room to move
}

uint8_t read_block(EditorState& s, pc::Crt& crt, int at)
{
    const bool was_full = std::exchange(s.FullScreen, false);
    uint8_t ending = 0;
    const std::string name =
        s.IsReport ? std::string(REPORT_MODEL) : ask_name(s, crt, "Name of file to read: ", ending);
    if (!name.empty())
        read_named_file(s, crt, name, at);
    s.FullScreen = was_full;
    show_page_of(s, crt, at);
    return ending;
}

void save_and_continue(EditorState& s, pc::Crt& crt)
{
    const bool was_full = std::exchange(s.FullScreen, false);
    if (s.Commands.SaveEditedFile)
        s.Commands.SaveEditedFile(s, crt);
    s.FullScreen = was_full;
}

// Y, C and V: the text changes, the block is no longer shown.
void change_text(EditorState& s, pc::Crt& crt, char choice, int at)
{
    if (!block_marked(s))
        return;
    s.BlockShown = false;
    bool done = true;
    if (choice == 'Y')
        erase_block(s);
    else if (choice == 'C')
        done = copy_block(s, at);
    else
        done = move_block(s, at);
    if (!done)
        bell(crt);
    // The page of the cursor's line, which stays where it was.
    show_page_of(s, crt, at);
}

uint8_t act(EditorState& s, pc::Crt& crt, char choice, int at)
{
    switch (choice) {
    case 'S': save_and_continue(s, crt); break;
    case 'Q': return key::ESCAPE;
    case 'D': return key::SAVE;
    case 'B':
    case 'K':
        (choice == 'B' ? s.BlockFirst : s.BlockLast) = at;
        s.BlockShown = true;
        show_page_of(s, crt, at);
        break;
    case 'H':
        if (block_marked(s)) {
            s.BlockShown = !s.BlockShown;
            PaintBlock(s, crt);
        }
        break;
    case 'Y':
    case 'C':
    case 'V': change_text(s, crt, choice, at); break;
    case 'W': return write_block(s, crt);
    case 'R': return read_block(s, crt, at);
    default: break;
    }
    return 0;
}

} // namespace

void BlockCommand(EditorState& s, pc::Crt& crt)
{
    StoreWorkLine(s);
    const CommandFrame frame = CommandFrame::keep(s, crt);
    const char choice = s.IsReport ? 'R' : block_menu_choice(s, crt);
    const uint8_t result = act(s, crt, choice, s.CurLine);
    ShowShortStatus(s, crt);
    frame.restore(s, crt);
    crt.go_to(s.FieldLeft + s.CurCol, cursor_row(s));
    LoadWorkLine(s);
    s.LastKey = result == key::ESCAPE || result == key::SAVE ? result : 0;
    s.IsReport = false;
}

} // namespace orval
