// Help screens. The letter menu is drawn here because it is the scheduler
// user's help: it lists the keys the file menu accepts.
#include "editor/help.h"

#include <string>
#include <string_view>

#include "editor/screen.h"
#include "platform/crt.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace orval {

namespace {

// Places passed to pc::fail, so a failed change of directory shows whether it happened on entering
// StartDir or on returning from it.
constexpr pc::Place ENTER_START_DIR{0x1500, 0x0036};
constexpr pc::Place LEAVE_START_DIR{0x1500, 0x0112};
// The title is padded on the left so that it ends in column 61: the 48-character title gets 13
// spaces.
constexpr int TITLE_END = 61;

void row_text(pc::Crt& crt, int row, std::string_view text)
{
    crt.go_to(1, row);
    put_text(crt, text);
}

void draw_key_summary(pc::Crt& crt)
{
    const std::string title = "ORVAL  --  text editor for the scheduler's files";
    row_text(crt, 1, std::string(std::size_t(TITLE_END) - title.size(), ' ') + title);
    row_text(crt, 3, "     F1 = display this help screen");
    row_text(crt, 4, "     F6 = save file being edited");
    row_text(crt, 5, "    ESC = quit file being edited without saving -- also means leave ORVAL");
    row_text(crt, 6, "     ^W = turn word wrap feature ON/OFF");
    row_text(crt, 8,
             "To create blank lines at END of file, enter about 70 spaces for the last one.");
}

// "      (" and ")rest" in the highlight colour, the key letter in normal text.
void menu_choice(const EditorState& s, pc::Crt& crt, int row, char letter, std::string_view rest)
{
    // The parentheses and the rest of the word are highlighted, and the key letter alone is in
    // normal text, so the letter stands out.
    HighlightOn(s, crt);
    row_text(crt, row, "      (");
    HighlightOff(s, crt);
    put_text(crt, std::string(1, letter));
    HighlightOn(s, crt);
    put_text(crt, ")" + std::string(rest));
}

void draw_letter_menu(const EditorState& s, pc::Crt& crt)
{
    row_text(crt, 1, std::string(30, ' ') + "EDIT TEXT FILES MENU");
    HighlightOn(s, crt);
    row_text(crt, 3, "- You may edit");
    menu_choice(s, crt, 4, 'T', "emplate");
    menu_choice(s, crt, 5, 'P', "lan");
    menu_choice(s, crt, 6, 'F', "requently Scheduled or Recurring Events");
    menu_choice(s, crt, 7, 'C', "ustom Report");
    menu_choice(s, crt, 8, 'I', "ncome-Expense Categories");
    menu_choice(s, crt, 9, 'G', "roups");
    menu_choice(s, crt, 10, 'O', "ther");
    HighlightOff(s, crt);
    row_text(crt, 12, "NOTES:");
    HighlightOn(s, crt);
    row_text(crt, 14, "  F6 = save file being edited");
    row_text(crt, 15, " ESC = abandon file being edited");
    row_text(crt, 16, "  ^W = turn word wrap feature ON/OFF");
    row_text(crt, 18,
             "   Control-characters may entered into files by preceding each one with ^P.");
    HighlightOff(s, crt);
}

// On success this returns quietly; on failure, pc::fail gets the path-not-found code and the
// caller's place.
void change_dir_or_fail(std::string_view dir, pc::Place where)
{
    if (!pc::dos::change_dir(dir))
        pc::fail(pc::err::PATH_NOT_FOUND, where);
}

// Enter (or the save code) ends the help; other keys, extended ones
// included, are passed over.
void wait_for_enter(pc::Crt& crt)
{
    for (;;) {
        const uint8_t k = crt.read_key();
        // After a 0 byte, the scan code is read and discarded, so an extended key whose scan code
        // is 13 or 28 does not end the help.
        if (k == 0)
            crt.read_key();
        else if (k == 13 || k == 28)
            return;
    }
}

void show_lines(EditorState& s, pc::Crt& crt, pc::dos::TextReader& file)
{
    NormalColors(s, crt);
    // The screen is saved before the window is cleared, so that RestoreScreen can put it back once
    // Enter is pressed.
    SaveScreen(s, crt);
    crt.clear_window();
    HighlightOn(s, crt);
    // Each line is read at up to 80 characters and written on its own row.
    while (!file.eof()) {
        put_text(crt, file.read_line(80));
        crt.write("\r\n");
    }
    ShowMessage(s, crt, "To continue, press " + EnterSign());
    wait_for_enter(crt);
    RestoreScreen(s, crt);
}

} // namespace

void HighlightOn(const EditorState& s, pc::Crt& crt)
{
    crt.text_color(s.HighlightColor);
}

void HighlightOff(const EditorState& s, pc::Crt& crt)
{
    crt.text_color(s.TextFg);
}

void ShowHelpScreen(EditorState& s, pc::Crt& crt)
{
    crt.clear_window();
    // When RunMark is '$', the letter menu is drawn; any other mark draws the key summary.
    if (s.RunMark == '$')
        draw_letter_menu(s, crt);
    else
        draw_key_summary(crt);
}

void ShowKindHelpFile(EditorState& s, pc::Crt& crt)
{
    // The current directory is kept before switching to StartDir. It is restored afterwards even
    // when the help file fails to open.
    const std::string back = pc::dos::current_dir();
    change_dir_or_fail(s.StartDir, ENTER_START_DIR);
    pc::dos::TextReader file;
    if (file.open(s.KindCode + ".HLP"))
        show_lines(s, crt, file);
    change_dir_or_fail(back, LEAVE_START_DIR);
    // LastKey is cleared so that the engine is left nothing to act on after the help.
    s.LastKey = 0;
}

} // namespace orval
