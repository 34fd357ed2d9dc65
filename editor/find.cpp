// Find and erase-to-end-of-line. The search never wraps around to the top
// and never looks at the three lines below the last editable one.
#include "editor/find.h"

#include <cctype>
#include <string>

#include "editor/commands.h"
#include "editor/engine.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"

namespace orval {

namespace {

std::string upper_case(std::string_view text)
{
    std::string up(text);
    for (char& c : up)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return up;
}

// The choice of the prefix menu, from the presets or from one key.
char quick_menu_choice(EditorState& s, pc::Crt& crt)
{
    if (s.FindPreset)
        return 'F';
    if (s.ErasePreset)
        return 'Y';
    ShowMessage(s, crt, "press (F)ind, (N)ext, (Y)erase to end of line");
    uint8_t k = crt.read_key();
    if (k == 0) {
        crt.read_key(); // an extended key chooses nothing
        return '\0';
    }
    k = uint8_t(std::toupper(k));
    if (k < 32)
        k = uint8_t(k + 64); // Ctrl-F, Ctrl-N and Ctrl-Y act as their letters
    return char(k);
}

void erase_to_end_of_line(EditorState& s, pc::Crt& crt, const CommandFrame& frame)
{
    crt.go_to(frame.col, frame.row);
    crt.clear_to_eol();
    std::string& line = s.LineStore[std::size_t(s.CurLine)];
    line = line.substr(0, std::size_t(std::max(0, s.CurCol - 1)));
}

// Reads a new search text at the status row and looks for it. Returns
// the key that ended the entry.
uint8_t find_prompt(EditorState& s, pc::Crt& crt, const CommandFrame& frame)
{
    ShowMessage(s, crt, "Character Sequence to find: ");
    crt.go_to(29, status_row(s));
    s.FieldWidth = int(SEARCH_MAX);
    EditText(s, crt);
    const uint8_t ending = s.LastKey;
    s.SearchText = upper_case(s.WorkLine);
    s.CurLine = frame.cur_line;
    s.CurCol = frame.cur_col;
    s.FieldWidth = frame.field_width;
    s.FieldLeft = frame.field_left;
    if (!s.SearchText.empty())
        FindNext(s, crt);
    return ending;
}

} // namespace

std::optional<Match> find_text(const EditorState& s, std::string_view upper, int line, int col)
{
    if (upper.empty())
        return std::nullopt;
    for (int i = std::max(line, 1); i <= LAST_SEARCH_LINE; ++i) {
        const std::string text = upper_case(s.LineStore[std::size_t(i)]);
        const std::size_t from = i == line ? std::size_t(std::max(col, 1) - 1) : 0;
        if (from < text.size()) {
            const auto at = text.find(upper, from);
            if (at != std::string::npos)
                return Match{i, int(at) + 1};
        }
    }
    return std::nullopt;
}

void FindNext(EditorState& s, pc::Crt& crt)
{
    ShowMessage(s, crt, "looking for \"" + s.SearchText + "\"");
    const auto match = find_text(s, s.SearchText, s.CurLine, s.CurCol + 1);
    if (!match)
        return;
    const int ph = s.PageHeight();
    if (match->line < s.TopLine || match->line >= s.TopLine + ph) {
        DrawPage(s, crt, AnchoredPageStart(AlignedPageStart(match->line, ph), ph));
        if (s.BlockShown && s.Commands.BlockHighlight)
            s.Commands.BlockHighlight(s, crt);
        s.PageDownDrawn = s.PageUpDrawn = false;
    }
    s.CurLine = match->line;
    s.CurCol = match->col;
    crt.go_to(s.FieldLeft + match->col, cursor_row(s));
}

void QuickMenuCommand(EditorState& s, pc::Crt& crt)
{
    StoreWorkLine(s);
    const CommandFrame frame = CommandFrame::keep(s, crt);
    const bool was_full = s.FullScreen;
    uint8_t ending = 0;
    switch (quick_menu_choice(s, crt)) {
    case 'Y':
        erase_to_end_of_line(s, crt, frame);
        break;
    case 'F':
        if (!s.MenuShown) {
            s.FullScreen = false;
            ending = find_prompt(s, crt, frame);
        }
        break;
    case 'N':
        s.FullScreen = false;
        FindNext(s, crt);
        break;
    default:
        break;
    }
    ShowShortStatus(s, crt);
    s.FieldWidth = frame.field_width;
    s.FieldLeft = frame.field_left;
    crt.set_text_attr(frame.attr);
    // A match moved the cursor; otherwise it goes back where it was.
    crt.go_to(s.FieldLeft + s.CurCol, s.CurLine == frame.cur_line ? frame.row : cursor_row(s));
    LoadWorkLine(s);
    s.LastKey = ending == key::SAVE ? key::SAVE : 0;
    s.FindPreset = s.ErasePreset = false;
    s.FullScreen = was_full;
}

} // namespace orval
