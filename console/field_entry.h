// Typed input at a fixed place on the screen: a one-line field editor with
// a prompt, insert and overwrite modes and WordStar-like keys; a choice of
// one key out of a set; and a yes/no question with an optional default.
// Ctrl-Break checking is off while any of them waits for keys.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

enum class EditCommand : uint8_t {
    None = 0,
    InsertChar = 1,
    Literal = 2,
    Accept = 3,
    Escape = 4,
    Restore = 5,
    Home = 6,
    End = 7,
    Left = 8,
    Right = 9,
    WordLeft = 10,
    WordRight = 11,
    DeleteLeft = 12,
    DeleteChar = 13,
    DeleteToEnd = 14,
    DeleteToStart = 15,
    ClearField = 16,
    DeleteWord = 17,
    ToggleInsert = 18,
};

// A set of characters, as ask_char accepts them.
using CharSet = std::bitset<256>;
CharSet char_set(std::string_view chars);

struct FieldOptions {
    bool upper_case_keys = false;
    bool cursor_starts_at_end = true;
    bool trim_result = true;
    bool start_in_insert = true;
    bool echo_choice = false;
    bool hide_choice_cursor = false;
    uint8_t visible_width = 0;
    bool replace_on_first_key = true;
};

// Leading, then trailing spaces removed (the space character only).
std::string trim_spaces(std::string_view text);

class FieldEntry {
public:
    // A key word in, the edit command it means out.
    using KeyCommandHook = std::function<EditCommand(uint16_t)>;

    // Runs field_entry_init.
    explicit FieldEntry(Console& con);
    FieldEntry(const FieldEntry&) = delete;
    FieldEntry& operator=(const FieldEntry&) = delete;

    void field_entry_init();
    FieldOptions& options() { return opt_; }
    KeyCommandHook key_command_hook;

    // Ctrl-Q reads its second key here, so this needs the console.
    EditCommand default_key_command(uint16_t key);

    void edit_field(std::string_view prompt, int row, int col, int max_len, uint8_t prompt_attr,
                    uint8_t text_attr, uint8_t ctrl_attr, bool& escaped, std::string& text);
    void ask_char(std::string_view prompt, int row, int col, uint8_t prompt_attr,
                  const CharSet& accept, uint8_t& ch);
    bool ask_yes_no(std::string_view prompt, int row, int col, uint8_t prompt_attr,
                    uint8_t default_answer);

    // The last key word edit_field read.
    uint16_t last_key() const { return last_key_; }

private:
    uint16_t read_key();

    Console* con_;
    FieldOptions opt_;
    uint16_t last_key_ = 0;
};

} // namespace console
