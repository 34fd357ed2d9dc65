// The printer set-up dialogue, screen by screen. It is strictly linear: no
// screen leads back to an earlier one.
#include "printset/dialogue.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/field_entry.h"
#include "printset/printers.h"
#include "printset/prntinit.h"
#include "printset/screen_texts.h"

namespace printset {

namespace {

constexpr uint8_t ESC = 27;
constexpr uint8_t ENTER = 13;
constexpr uint8_t LIGHT_GREY = 7;
constexpr uint8_t BRIGHT_WHITE = 15;
constexpr int PROMPT_ROW = 25;
constexpr const char* CRLF = "\r\n";
// The drawn Enter key: a horizontal line and a corner.
constexpr std::string_view ENTER_ARROW = "\xC4\xD9";

constexpr std::size_t LIST_LINES = 19;
constexpr std::size_t CELL_NAME_WIDTH = 23;

void write_text(console::Console& con, std::string_view text)
{
    con.output().write(text);
    con.output().flush();
}

template <std::size_t N>
void write_lines(console::Console& con, const std::array<std::string_view, N>& lines)
{
    for (std::string_view line : lines) {
        write_text(con, line);
        write_text(con, CRLF);
    }
}

// Waits without taking the key, as the screens that say "press a key" do.
void wait_key_pressed(console::Console& con)
{
    pc::Machine& m = con.machine();
    while (!con.key_pressed()) {
        m.present();
        m.host().wait_input(m, 55);
    }
}

constexpr std::string_view ABORTING = "Aborting...";
constexpr std::string_view PREPARED = "PRNTINIT file prepared";

Outcome abort_setup(console::Console& con)
{
    con.clear_window();
    write_text(con, ABORTING);
    write_text(con, "\r\n\n");
    return {EXIT_ABORTED, std::string(ABORTING)};
}

// The first screen. False: the user skipped configuration with ESC.
bool explain_and_continue(console::Console& con)
{
    write_lines(con, FIRST_SCREEN);
    std::string prompt = "Press <";
    prompt += ENTER_ARROW;
    prompt += " to continue (or press ESC key to skip printer configuration) ";
    con.write_at(prompt, PROMPT_ROW, 1, BRIGHT_WHITE);
    con.move_cursor(72, PROMPT_ROW);
    for (;;) {
        wait_key_pressed(con);
        uint8_t key = con.read_key();
        if (key == ESC)
            return false;
        if (key == ENTER)
            return true;
    }
}

// One list cell: letter, two spaces, the name padded to 23 characters.
std::string list_cell(const PrinterTable& table, std::size_t row)
{
    const PrinterEntry& entry = table[row - 1];
    if (entry.name.empty())
        return {};
    std::string cell(1, row_letter(row));
    cell += "  ";
    cell += entry.name;
    cell.resize(3 + CELL_NAME_WIDTH, ' ');
    return cell;
}

void show_printer_list(console::Console& con, const PrinterTable& table)
{
    con.clear_window();
    write_text(con, "PRINTERS\r\n");
    write_text(con,
               "(this list will grow as Quillon users submit more printer specifications)\r\n\n");
    // Rows 1, 4, ..., 55, three to a line; row 58 is never listed.
    for (std::size_t line = 0; line < LIST_LINES; ++line) {
        std::size_t first = line * 3 + 1;
        std::string text;
        for (std::size_t row = first; row < first + 3; ++row)
            text += list_cell(table, row);
        write_text(con, text + CRLF);
    }
}

// The letter prompt: a listed letter (upper-cased) or ESC. Extended keys
// arrive as NUL, which is refused, and then their scan code as a character.
uint8_t choose_printer(console::Console& con, const PrinterTable& table)
{
    for (;;) {
        con.write_at("Letter corresponding to a printer compatible with yours: ", PROMPT_ROW, 1,
                     BRIGHT_WHITE);
        con.move_cursor(58, PROMPT_ROW);
        uint8_t key = con.read_key();
        if (key >= 'a' && key <= 'z')
            key = uint8_t(key - 'a' + 'A');
        if (key == ESC || row_for_key(table, char(key)))
            return key;
    }
}

struct TypedField {
    const char* prompt;
    std::string PrinterChoice::*field;
    int max_len;
};

const std::array<TypedField, 6> TYPED_FIELDS{{
    {"Printer initialization: ", &PrinterChoice::init_codes, 15},
    {"Character set for IBM graphics: ", &PrinterChoice::graphics_codes, 15},
    {"Compressed print mode (17 characters per inch): ", &PrinterChoice::compressed_codes, 15},
    {"1/8-inch line spacing: ", &PrinterChoice::eighth_inch_codes, 15},
    {"Columns per page with compressed print (enter 132 or 230): ", &PrinterChoice::columns,
     3},
    {"Lines per page at 1/8-inch spacing (enter 88 or 68): ", &PrinterChoice::lines, 3},
}};

// Typed entry. False: the user left a field with ESC.
bool type_codes(console::Console& con, console::FieldEntry& fields, PrinterChoice& choice)
{
    con.clear_window();
    for (std::size_t i = 0; i < TYPED_ENTRY_SCREEN.size(); ++i) {
        write_text(con, TYPED_ENTRY_SCREEN[i]);
        if (i + 1 < TYPED_ENTRY_SCREEN.size())
            write_text(con, CRLF);
    }
    for (std::size_t i = 0; i < TYPED_FIELDS.size(); ++i) {
        const TypedField& f = TYPED_FIELDS[i];
        bool escaped = false;
        fields.edit_field(f.prompt, PROMPT_ROW, 1, f.max_len, BRIGHT_WHITE, LIGHT_GREY,
                          LIGHT_GREY, escaped, choice.*f.field);
        if (escaped)
            return false;
        // The next prompt starts on an empty row.
        if (i + 1 < TYPED_FIELDS.size()) {
            con.move_cursor(1, PROMPT_ROW);
            con.clear_to_eol();
        }
    }
    return true;
}

void show_closing_advice(console::Console& con)
{
    con.clear_window();
    write_lines(con, CLOSING_SCREEN);
    write_text(con, "\n");
    con.write_at("PRESS ANY KEY TO CONTINUE...", PROMPT_ROW, 1, BRIGHT_WHITE);
    con.move_cursor(29, PROMPT_ROW);
    wait_key_pressed(con);
    con.read_key();
}

} // namespace

Outcome run_printset(console::Console& con, console::FieldEntry& fields)
{
    const PrinterTable table = make_printer_table();
    PrinterChoice choice;
    con.set_text_color(LIGHT_GREY);
    con.clear_window();

    if (!explain_and_continue(con))
        return {EXIT_DONE, {}};

    show_printer_list(con, table);
    uint8_t key = choose_printer(con, table);
    if (key == ESC)
        return abort_setup(con);
    if (key == 'A') {
        if (!type_codes(con, fields, choice))
            return abort_setup(con);
    } else {
        choice = choice_from(table[*row_for_key(table, char(key)) - 1]);
    }

    write_prntinit(choice);
    show_closing_advice(con);
    con.clear_window();
    write_text(con, PREPARED);
    write_text(con, "\r\n\n\n\r\n");
    return {EXIT_DONE, std::string(PREPARED)};
}

} // namespace printset
