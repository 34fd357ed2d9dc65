// F4, F10 and Alt-D: the three commands the key translation runs in any
// editing state, in full-screen editing, in a prompt's field or at a
// question. Each leaves the text and the prompt it interrupted as it was.
#include "editor/commands.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "editor/engine.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/command.h"
#include "platform/printer.h"
#include "platform/numbers.h"

namespace orval {

CommandFrame CommandFrame::keep(const EditorState& s, pc::Crt& crt)
{
    return {crt.where_col(), crt.where_row(), crt.text_attr(), s.FieldWidth,
            s.FieldLeft,     s.CurLine,       s.CurCol};
}

void CommandFrame::restore(EditorState& s, pc::Crt& crt) const
{
    s.FieldWidth = field_width;
    s.FieldLeft = field_left;
    s.CurLine = cur_line;
    s.CurCol = cur_col;
    crt.go_to(col, row);
    crt.set_text_attr(attr);
}

namespace {

// The cells of one window row, to put a prompt back exactly.
std::vector<uint8_t> keep_row(pc::Crt& crt, int row)
{
    pc::Machine& m = crt.machine();
    const int abs_row0 = crt.window_top() - 1 + row - 1;
    const auto first = uint16_t(abs_row0 * m.screen_columns() * 2);
    std::vector<uint8_t> cells(std::size_t(m.screen_columns() * 2));
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = m.mem().peek(m.screen_segment(), uint16_t(first + i));
    return cells;
}

void put_row(pc::Crt& crt, int row, const std::vector<uint8_t>& cells)
{
    pc::Machine& m = crt.machine();
    const int abs_row0 = crt.window_top() - 1 + row - 1;
    const auto first = uint16_t(abs_row0 * m.screen_columns() * 2);
    for (std::size_t i = 0; i < cells.size(); ++i)
        m.mem().poke(m.screen_segment(), uint16_t(first + i), cells[i]);
}

// A command started from a prompt on the status row writes its own
// messages there; the prompt and what was typed into it come back after.
class StatusRowKeeper {
public:
    StatusRowKeeper(EditorState& s, pc::Crt& crt)
        : s_(s), crt_(crt), on_status_row_(crt.where_row() == status_row(s)),
          message_(s.MessageText), cells_(keep_row(crt, status_row(s)))
    {
    }
    void put_back()
    {
        if (!on_status_row_)
            return;
        put_row(crt_, status_row(s_), cells_);
        s_.MessageText = message_;
    }

private:
    EditorState& s_;
    pc::Crt& crt_;
    bool on_status_row_;
    std::string message_;
    std::vector<uint8_t> cells_;
};

uint8_t kept_ending(uint8_t key)
{
    return key == key::ESCAPE || key == key::SAVE ? key : 0;
}

} // namespace

std::optional<int> line_width_entry(std::string_view entry)
{
    if (entry.empty())
        return std::nullopt;
    // A typing slip (no digits at all) keeps the width rather than
    // leaving a line on which nothing can be typed.
    const auto n = pc::read_integer(NumericCore(entry));
    if (!n)
        return std::nullopt;
    return int(std::clamp<long>(*n, 0, MAX_LINE));
}

std::optional<int> print_margin(std::string_view line)
{
    if (line.size() < 4 || line.size() > 6)
        return std::nullopt;
    std::string head(line.substr(0, 3));
    for (char& c : head)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    if (head != ".LM")
        return std::nullopt;
    const auto n = pc::read_integer(NumericCore(line.substr(3)));
    return n && *n > 0 ? int(*n) : 0;
}

void LineWidthCommand(EditorState& s, pc::Crt& crt)
{
    StatusRowKeeper prompt(s, crt);
    const bool was_full = s.FullScreen;
    s.FullScreen = false;
    if (was_full)
        StoreWorkLine(s);
    const std::string field_text = s.WorkLine; // a prompt's field, set aside
    const CommandFrame frame = CommandFrame::keep(s, crt);

    ShowMessage(s, crt, "Line width: " + std::to_string(s.LineWidth));
    crt.go_to(13, status_row(s));
    s.FieldWidth = 2;
    EditText(s, crt);
    const uint8_t ending = s.LastKey;
    const auto width = line_width_entry(s.WorkLine);

    frame.restore(s, crt);
    if (width) {
        s.LineWidth = *width;
        if (was_full)
            s.FieldWidth = *width;
    }
    if (was_full)
        LoadWorkLine(s);
    else
        s.WorkLine = field_text;
    s.LastKey = kept_ending(ending);
    s.FullScreen = was_full;
    prompt.put_back();
}

namespace {

// Reads a waiting key; true when it is Escape. Other keys are dropped.
bool escape_typed(pc::Crt& crt)
{
    if (!crt.key_pressed())
        return false;
    const uint8_t k = crt.read_key();
    if (k == 0) {
        crt.read_key();
        return false;
    }
    return k == key::ESCAPE;
}

std::string printer_error(const pc::dos::Printer& printer)
{
    return printer.failure().empty() ? std::string(PRINTER_ERROR)
                                     : std::string(PRINTER_ERROR) + ": " + printer.failure();
}

// Lines `first` to the last line holding text, to LPT1. While the printer
// keeps us waiting the status row shows the line being printed and Escape
// stops. Returns the message for a printer that failed, else nothing.
std::optional<std::string> print_lines(EditorState& s, pc::Crt& crt, int first)
{
    const int last = LastUsedLine(s);
    if (last < first)
        return std::nullopt;
    pc::dos::Printer printer([&crt] {
        crt.delay(0); // shows the screen
        return !escape_typed(crt);
    });
    if (printer.open() != 0)
        return printer_error(printer);
    std::string margin;
    for (int i = first; i <= last && !printer.stopped(); ++i) {
        ShowMessage(s, crt, "Printing line " + std::to_string(i) + "   Press ESC to stop ");
        const std::string& line = s.LineStore[std::size_t(i)];
        if (const auto blanks = print_margin(line))
            margin.assign(std::size_t(*blanks), ' ');
        else if (printer.write(margin + line + "\r\n") != 0)
            break;
        if (escape_typed(crt))
            break;
    }
    if (printer.close() != 0)
        return printer_error(printer);
    return std::nullopt;
}

} // namespace

void PrintCommand(EditorState& s, pc::Crt& crt)
{
    if (s.FileName.empty()) {
        s.LastKey = 0;
        return;
    }
    StatusRowKeeper prompt(s, crt);
    const CommandFrame frame = CommandFrame::keep(s, crt);
    // The line being edited is printed as it stands on screen.
    if (s.FullScreen)
        StoreWorkLine(s);
    ShowMessage(s, crt, "You want to print " + s.FileName + ", beginning with current line? ");
    AskKey(s, crt, 'Y', 'N');
    if (s.LastKey == 'Y') {
        if (const auto failure = print_lines(s, crt, s.CurLine)) {
            // The text is still only in memory: report and go on editing.
            ShowMessage(s, crt, *failure);
            crt.delay(3000);
        }
    }
    frame.restore(s, crt);
    prompt.put_back();
    s.LastKey = 0;
}

namespace {

constexpr std::size_t COMMAND_LINE_MAX = 80;

// A line typed at the cursor with echo: Backspace takes back a character,
// Enter ends it, Escape abandons it. A long line scrolls within the row.
std::string read_command_line(EditorState& s, pc::Crt& crt)
{
    const int col0 = crt.where_col(), row = crt.where_row();
    const int room = std::max(1, crt.window_right() - crt.window_left() + 1 - col0);
    std::string line;
    for (;;) {
        crt.go_to(col0, row);
        ReverseColors(s, crt);
        crt.clear_to_eol();
        const std::size_t shown = std::min(line.size(), std::size_t(room));
        put_text(crt, std::string_view(line).substr(line.size() - shown));
        NormalColors(s, crt);
        const uint8_t k = crt.read_key();
        if (k == 0) {
            crt.read_key(); // extended keys have no part in a command line
        } else if (k == key::ENTER) {
            return line;
        } else if (k == key::ESCAPE || k == 3) {
            return {};
        } else if (k == key::BACKSPACE || k == 127) {
            if (!line.empty())
                line.pop_back();
        } else if (k >= 32 && line.size() < COMMAND_LINE_MAX) {
            line.push_back(char(k));
        }
    }
}

} // namespace

void DosShellCommand(EditorState& s, pc::Crt& crt)
{
    // A screen saved by whoever called us stays theirs.
    auto outer = std::exchange(s.Saved, std::nullopt);
    const uint8_t attr = crt.text_attr();
    SaveScreen(s, crt);
    ShowMessage(s, crt, "DOS command: ");
    const std::string line = read_command_line(s, crt);
    if (!line.empty()) {
        crt.go_to(1, 1);
        crt.clear_window();
        // The output stays on the terminal under the message until the
        // user says to go back to the editor.
        ReverseColors(s, crt);
        const pc::dos::CommandPause pause{"To continue, press " + EnterSign(), crt.text_attr()};
        NormalColors(s, crt);
        pc::dos::run_command(crt.machine(), line, pause);
    }
    RestoreScreen(s, crt);
    crt.set_text_attr(attr);
    s.Saved = std::move(outer);
    s.LastKey = 0;
}

} // namespace orval
