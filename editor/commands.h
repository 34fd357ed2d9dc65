// The commands that run from the key translation whatever is being edited:
// F4 line width, F10 printing from the current line, Alt-D a command line
// through the command interpreter. Also the frame that these and the find
// and block commands keep around themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

inline const char* const PRINTER_ERROR = "Printer error";

// The editing state a command puts back when it ends: the cursor, the
// text colours, the field and the current line and column.
struct CommandFrame {
    int col = 1, row = 1;
    uint8_t attr = 0x07;
    int field_width = 0, field_left = 0, cur_line = 1, cur_col = 0;

    static CommandFrame keep(const EditorState& s, pc::Crt& crt);
    void restore(EditorState& s, pc::Crt& crt) const;
};

// A prompt on the status row overwritten by a command is shown again with
// the text typed into its field so far.
void redraw_prompt(EditorState& s, pc::Crt& crt, const std::string& message,
                   const CommandFrame& frame);

// The new line width for a line-width entry; nullopt leaves it unchanged.
std::optional<int> line_width_entry(std::string_view entry);
// The left margin set by a ".LM" line, or nullopt when the line is text.
std::optional<int> print_margin(std::string_view line);

void LineWidthCommand(EditorState& s, pc::Crt& crt);
void PrintCommand(EditorState& s, pc::Crt& crt);
void DosShellCommand(EditorState& s, pc::Crt& crt);

} // namespace orval
