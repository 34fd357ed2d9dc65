// The editor's screen: heading rows, the text window, and the status row
// at the bottom that carries messages, prompts and the status line; the
// two colour schemes; page and line drawing; the saved screen.
#pragma once

#include <string>
#include <string_view>

#include "editor/state.h"

namespace pc {
class Crt;
}

namespace orval {

struct Colours {
    int fg;
    int bg;
};
// The reverse scheme for normal text fg on bg: the two swapped, except
// that a light colour on its own dark twin would vanish, so that pair
// gets black on light grey.
Colours reverse_colours(int fg, int bg);

// The Enter-key sign of prompts: "<" and two line-drawing characters.
std::string EnterSign();

std::string wrap_text(bool on);   // "  ^WrapOn" / "  ^WrapOff"
std::string insert_text(bool on); // "  InsOn" / "  InsOff"
std::string full_status_text(const EditorState& s);
std::string short_status_text(const EditorState& s);

void NormalColors(const EditorState& s, pc::Crt& crt);
void ReverseColors(const EditorState& s, pc::Crt& crt);

// Writes text into the cells at the cursor, every byte as its character
// (control characters show as their glyphs), cut at the window's right
// edge; the cursor ends just after it.
void put_text(pc::Crt& crt, std::string_view text);

int status_row(const EditorState& s);             // window-relative
int cursor_row(const EditorState& s);             // row of CurLine
std::string ShowMessage(EditorState& s, pc::Crt& crt, std::string_view text);
void ShowShortStatus(EditorState& s, pc::Crt& crt);
void ShowFullStatus(EditorState& s, pc::Crt& crt);

void DrawPage(EditorState& s, pc::Crt& crt, int first);
void RedrawCurrentLine(EditorState& s, pc::Crt& crt);
// Writes line n on window row `row` in the normal colours, row cleared first.
void DrawLine(EditorState& s, pc::Crt& crt, int n, int row);
// The window of full-screen editing: the text rows and the status row.
void set_edit_window(EditorState& s, pc::Crt& crt);

void TogglePrintEcho(EditorState& s, pc::Crt& crt);
void OpenEchoChannel(EditorState& s);
void SaveScreen(EditorState& s, pc::Crt& crt);
void RestoreScreen(EditorState& s, pc::Crt& crt);

// Row insert and delete inside the text rows only, so that the status row
// never moves; the cursor comes back to where it was.
void insert_text_row_below(EditorState& s, pc::Crt& crt, int row);
void delete_text_row(EditorState& s, pc::Crt& crt, int row);

} // namespace orval
