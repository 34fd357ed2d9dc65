// The field editor, the single-key choice and the yes/no question. Keys
// are read as BIOS key words and turned into edit commands by a
// replaceable hook, so a program can rebind them.
#include "console/field_entry.h"

#include <algorithm>

namespace console {

namespace {

uint8_t upcase(uint8_t c)
{
    // Only ASCII a-z change, by subtracting 32 (for example 'q', 113, becomes 'Q', 81); every
    // other byte, including those above 127, is returned unchanged.
    return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c;
}

uint16_t upcase_word(uint16_t key)
{
    // The high byte (the scan code) is kept and only the low character byte is upcased, so an
    // extended key word, whose low byte is zero, passes unchanged.
    return uint16_t((key & 0xFF00) | upcase(uint8_t(key & 0xFF)));
}

// The working state of one edit_field call. Positions are 1-based; the
// cursor may stand one past the text.
struct Field {
    // The text edit_field received; Restore and Escape put it back through restart.
    std::string start_text;
    bool cursor_at_end = true;
    // Set only by Escape, and copied out to edit_field's escaped argument.
    bool escaped = false;
    std::string text;
    // Runs from 1 to len()+1; edit_field also caps it at max_len+1 before each redraw.
    int cursor = 1;
    int offset = 0; // characters hidden at the left
    int width = 0;  // cells shown
    // put_char never lets text grow beyond this, and restart cuts the starting text to it.
    int max_len = 0;
    // True inserts and shifts the rest right; false overwrites the character under the cursor.
    bool insert = true;

    int len() const { return int(text.size()); }
    // Reads without a bounds check, so callers pass only positions 1 to len().
    bool space_at(int pos) const { return text[std::size_t(pos - 1)] == ' '; }

    // Keeps the cursor between offset+1 and offset+width+1, one past the last shown cell: with
    // width 10, offset 0 and cursor 15, offset becomes 4; with offset 4 and cursor 3, offset
    // becomes 2.
    void scroll()
    {
        if (cursor > offset + width + 1)
            offset = cursor - width - 1;
        else if (offset + 1 > cursor)
            offset = cursor - 1;
    }

    // The starting text again, cut to the field; the escape cuts before
    // placing the cursor, so the cursor never stands past the field.
    void restart()
    {
        text = start_text.substr(0, std::size_t(max_len));
        cursor = cursor_at_end ? len() + 1 : 1;
    }

    // Carries out one command; true when the field is done.
    bool apply(EditCommand cmd, uint8_t c)
    {
        // Only Accept and Escape end the field; every other command edits or moves and returns
        // false.
        switch (cmd) {
        case EditCommand::InsertChar: put_char(c); break;
        case EditCommand::Accept: return true;
        // Escape puts the starting text back, so the caller gets its original text along with
        // escaped set.
        case EditCommand::Escape:
            restart();
            escaped = true;
            return true;
        case EditCommand::Restore: restart(); break;
        case EditCommand::Home: cursor = 1; break;
        case EditCommand::End: cursor = len() + 1; break;
        case EditCommand::Left:
            if (cursor > 1)
                --cursor;
            break;
        case EditCommand::Right:
            if (cursor <= len())
                ++cursor;
            break;
        case EditCommand::WordLeft: word_left(); break;
        case EditCommand::WordRight: word_right(); break;
        case EditCommand::DeleteLeft: delete_left(); break;
        case EditCommand::DeleteChar:
            if (cursor <= len())
                text.erase(std::size_t(cursor - 1), 1);
            break;
        // Keeps the first cursor-1 characters; the min covers a cursor past the text, so "hello"
        // with cursor 3 becomes "he".
        case EditCommand::DeleteToEnd: text.resize(std::size_t(std::min(cursor - 1, len()))); break;
        case EditCommand::DeleteToStart:
            // For "hello" with cursor 3 this leaves "llo" and moves the cursor to 1.
            text.erase(0, std::size_t(std::min(cursor - 1, len())));
            cursor = 1;
            break;
        case EditCommand::ClearField:
            text.clear();
            cursor = 1;
            break;
        case EditCommand::DeleteWord: delete_word(); break;
        case EditCommand::ToggleInsert: insert = !insert; break;
        case EditCommand::None:
        // edit_field turns Literal into InsertChar before calling apply, unless the field's two
        // attributes match.
        case EditCommand::Literal: break;
        }
        return false;
    }

    // Overwrite mode replaces the character under the cursor or appends at the end, up to position
    // max_len; insert mode adds only while len() < max_len, so a full field ignores typing in
    // insert mode.
    void put_char(uint8_t c)
    {
        if (!insert) {
            if (cursor > max_len)
                return;
            if (cursor <= len())
                text[std::size_t(cursor - 1)] = char(c);
            else
                text.push_back(char(c));
            ++cursor;
        } else if (len() < max_len) {
            text.insert(std::size_t(cursor - 1), 1, char(c));
            ++cursor;
        }
    }

    // Steps back over spaces, or from past the end, then back over the word, then forward one onto
    // its first letter: in "ab cd", cursor 6 lands on 4 and cursor 4 lands on 1.
    void word_left()
    {
        if (cursor <= 1)
            return;
        --cursor;
        while (cursor >= 1 && (cursor > len() || space_at(cursor)))
            --cursor;
        while (cursor >= 1 && !space_at(cursor))
            --cursor;
        ++cursor;
    }

    // Skips the rest of the current word, then the spaces after it, landing on the next word or at
    // len()+1: in "ab cd", cursor 1 lands on 4.
    void word_right()
    {
        if (cursor > len())
            return;
        ++cursor;
        while (cursor <= len() && !space_at(cursor))
            ++cursor;
        while (cursor <= len() && space_at(cursor))
            ++cursor;
    }

    void delete_left()
    {
        if (cursor <= 1)
            return;
        --cursor;
        text.erase(std::size_t(cursor - 1), 1);
        // When the shortened text no longer fills the view, the view shifts one left: width 5,
        // length 8, offset 3, cursor 9 becomes length 7, cursor 8, offset 2.
        if (offset > 0 && offset + width >= len())
            --offset;
    }

    // On a word, erases it and the spaces after it; on a space, erases only the spaces; for "ab
    // cd" with cursor 1, four characters go, leaving "cd".
    void delete_word()
    {
        if (cursor > len())
            return;
        int end = cursor;
        if (!space_at(end))
            while (end <= len() && !space_at(end))
                ++end;
        while (end <= len() && space_at(end))
            ++end;
        text.erase(std::size_t(cursor - 1), std::size_t(end - cursor));
    }
};

// Ctrl-Break checking is off while a field waits for keys, and comes back
// on every way out.
class BreakCheckOff {
public:
    // The destructor puts back the saved flag on a normal return and when an exception leaves the
    // call alike.
    explicit BreakCheckOff(ScreenState& s) : s_(s), saved_(s.check_break) { s.check_break = false; }
    ~BreakCheckOff() { s_.check_break = saved_; }
    BreakCheckOff(const BreakCheckOff&) = delete;
    BreakCheckOff& operator=(const BreakCheckOff&) = delete;

private:
    ScreenState& s_;
    bool saved_;
};

} // namespace

// Each byte sets its bit, so duplicates are harmless and an empty string gives an empty set.
CharSet char_set(std::string_view chars)
{
    CharSet set;
    for (char c : chars)
        set.set(uint8_t(c));
    return set;
}

// An empty or all-space text gives an empty string; "  ab c " gives "ab c".
std::string trim_spaces(std::string_view text)
{
    std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    std::size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

FieldEntry::FieldEntry(Console& con) : con_(&con)
{
    field_entry_init();
}

void FieldEntry::field_entry_init()
{
    // The lambda captures this; copying is deleted, so the pointer always refers to the object
    // that holds the hook. Calling this again undoes a rebinding.
    key_command_hook = [this](uint16_t key) { return default_key_command(key); };
}

uint16_t FieldEntry::read_key()
{
    // Kept for last_key(); the second key of a Ctrl-Q pair also lands here, while ask_char reads
    // the console directly and leaves it alone.
    last_key_ = con_->read_key_word();
    return last_key_;
}

EditCommand FieldEntry::default_key_command(uint16_t key)
{
    uint8_t c = uint8_t(key & 0xFF);
    uint8_t scan = uint8_t(key >> 8);
    // A zero low byte marks an extended key, matched by its scan byte; otherwise the control or
    // printable character decides.
    if (c == 0) {
        switch (scan) {
        case 0: return EditCommand::Escape; // what Ctrl-Break leaves
        case 71: return EditCommand::Home;
        case 79: return EditCommand::End;
        case 75: return EditCommand::Left;
        case 77: return EditCommand::Right;
        case 82: return EditCommand::ToggleInsert;
        case 83: return EditCommand::DeleteChar;
        case 115: return EditCommand::WordLeft;
        case 116: return EditCommand::WordRight;
        case 117: return EditCommand::DeleteToEnd;
        case 119: return EditCommand::DeleteToStart;
        // Extended keys not listed are dropped.
        default: return EditCommand::None;
        }
    }
    switch (c) {
    case 13: return EditCommand::Accept;
    case 27: return EditCommand::Escape;
    case 8:
    case 127: return EditCommand::DeleteLeft;
    case 18: return EditCommand::Restore;
    case 19: return EditCommand::Left;
    case 4: return EditCommand::Right;
    case 1: return EditCommand::WordLeft;
    case 6: return EditCommand::WordRight;
    case 7: return EditCommand::DeleteChar;
    case 20: return EditCommand::DeleteWord;
    case 25:
    case 24: return EditCommand::ClearField;
    case 16: return EditCommand::Literal;
    case 17: {
        // Reads a second key, upcased so that either letter case or the control form gives the
        // same command; any other second key drops the pair as None.
        uint8_t second = upcase(uint8_t(read_key() & 0xFF));
        if (second == 19 || second == 'S')
            return EditCommand::Home;
        if (second == 4 || second == 'D')
            return EditCommand::End;
        if (second == 25 || second == 'Y')
            return EditCommand::DeleteToEnd;
        if (second == 12 || second == 'L')
            return EditCommand::Restore;
        return EditCommand::None;
    }
    default:
        // Codes from 32 up, including bytes above 127, are typed; the other control codes are
        // ignored.
        return c >= 32 ? EditCommand::InsertChar : EditCommand::None;
    }
}

void FieldEntry::edit_field(std::string_view prompt, int row, int col, int max_len,
                            uint8_t prompt_attr, uint8_t text_attr, uint8_t ctrl_attr,
                            bool& escaped, std::string& text)
{
    // A negative length becomes 0, giving a field that takes no characters; more than 255 becomes
    // 255.
    max_len = std::clamp(max_len, 0, 255);
    Field f;
    f.start_text = text;
    f.cursor_at_end = opt_.cursor_starts_at_end;
    f.max_len = max_len;
    // A visible width below max_len makes the field scroll; for example, max_len 40 with
    // visible_width 20 shows 20 cells. A width of 0 shows the full length.
    f.width = (opt_.visible_width != 0 && opt_.visible_width < max_len) ? opt_.visible_width
                                                                         : max_len;

    uint16_t saved_pos = 0, saved_shape = 0;
    con_->save_cursor_state(saved_pos, saved_shape);
    // Declared after the cursor state is saved, so break checking comes back even when the key
    // hook throws.
    BreakCheckOff no_break(con_->state());

    con_->write_at(prompt, row, col, prompt_attr);
    const int field_col = col + int(prompt.size());

    auto show_mode = [&] {
        if (f.insert)
            con_->insert_cursor();
        else
            con_->normal_cursor();
    };
    // For each shown cell, a position past the text shows a space; a control character below 32
    // shows as the code plus 64 (1 shows as 'A') in ctrl_attr.
    auto redraw = [&] {
        f.scroll();
        for (int i = 1; i <= f.width; ++i) {
            int pos = f.offset + i;
            uint8_t c = pos <= f.len() ? uint8_t(f.text[std::size_t(pos - 1)]) : ' ';
            bool ctrl = c < 32;
            std::string cell(1, char(ctrl ? c + 64 : c));
            con_->write_at(cell, row, field_col + i - 1, ctrl ? ctrl_attr : text_attr);
        }
    };

    f.restart();
    f.insert = opt_.start_in_insert; // the start mode, with its cursor shape
    show_mode();

    bool first_key = true;
    bool done = false;
    while (!done) {
        // Keeps the cursor at most one past the last position the field allows.
        if (f.cursor > max_len)
            f.cursor = max_len + 1;
        redraw();
        // The screen column is the cursor's position minus the hidden characters, counted from the
        // field's first cell.
        con_->move_cursor_abs(field_col + f.cursor - 1 - f.offset, row);

        uint16_t key = read_key();
        // Upcasing comes before the hook, so a replaced hook also sees capital letters.
        if (opt_.upper_case_keys)
            key = upcase_word(key);
        EditCommand cmd = key_command_hook(key);

        // The key after Literal is inserted as it is, so control characters can enter the text;
        // while it waits a block cursor shows, then the mode's shape returns. With equal
        // attributes the prefix is dropped.
        if (cmd == EditCommand::Literal) {
            if (text_attr == ctrl_attr) {
                cmd = EditCommand::None;
            } else {
                con_->block_cursor();
                key = read_key();
                if (opt_.upper_case_keys)
                    key = upcase_word(key);
                cmd = EditCommand::InsertChar;
                show_mode();
            }
        }
        if (first_key) {
            first_key = false;
            // With this option, typing a character as the first key clears the starting text
            // instead of adding to it; any other first command keeps the text.
            if (opt_.replace_on_first_key && cmd == EditCommand::InsertChar) {
                f.text.clear();
                f.cursor = 1;
            }
        }

        bool was_insert = f.insert;
        done = f.apply(cmd, uint8_t(key & 0xFF));
        // The cursor shape is set again only when the mode actually changed.
        if (f.insert != was_insert)
            show_mode();
    }
    escaped = f.escaped;

    // The final draw shows the text as it ends, which after Escape is the restored starting text.
    redraw();
    // Trimming is applied after Escape too.
    text = opt_.trim_result ? trim_spaces(f.text) : f.text;
    con_->restore_cursor_state(saved_pos, saved_shape);
}

void FieldEntry::ask_char(std::string_view prompt, int row, int col, uint8_t prompt_attr,
                          const CharSet& accept, uint8_t& ch)
{
    uint16_t saved_pos = 0, saved_shape = 0;
    con_->save_cursor_state(saved_pos, saved_shape);
    BreakCheckOff no_break(con_->state());

    // A space follows the prompt, and the cursor and any echo stand on that space.
    std::string shown(prompt);
    shown.push_back(' ');
    con_->write_at(shown, row, col, prompt_attr);
    col += int(prompt.size());
    if (opt_.hide_choice_cursor) {
        con_->hidden_cursor();
    } else {
        con_->normal_cursor();
        con_->move_cursor_abs(col, row);
    }

    do {
        uint16_t key = con_->read_key_word();
        uint8_t c = uint8_t(key & 0xFF);
        if (c == 0) {
            // An extended key gives only the top bit of its scan byte, 0 or 128, so accept must
            // hold one of those values to accept such a key.
            ch = uint8_t((key >> 8) & 128);
        } else {
            // Letters are upcased, so only capitals in accept match them; echo writes each
            // accepted character on the same cell.
            ch = upcase(c);
            if (opt_.echo_choice && accept.test(ch))
                con_->write_at(std::string(1, char(ch)), row, col, prompt_attr);
        }
    } while (!accept.test(ch));

    con_->restore_cursor_state(saved_pos, saved_shape);
}

bool FieldEntry::ask_yes_no(std::string_view prompt, int row, int col, uint8_t prompt_attr,
                            uint8_t default_answer)
{
    bool saved_echo = opt_.echo_choice;
    // Echo is off inside ask_char, so Enter is never written raw; the final answer is echoed below
    // instead.
    opt_.echo_choice = false;

    uint8_t d = upcase(default_answer);
    std::string shown(prompt);
    uint8_t answer = 0;
    // Only a default of Y or N, in either case, shows as for example "Save [Y] " and lets Enter
    // pick it; any other default demands Y or N.
    if (d == 'Y' || d == 'N') {
        shown += " [";
        shown.push_back(char(d));
        shown += "] ";
        ask_char(shown, row, col, prompt_attr, char_set("YN\r"), answer);
        if (answer == 13)
            answer = d;
    } else {
        ask_char(shown, row, col, prompt_attr, char_set("YN"), answer);
    }

    opt_.echo_choice = saved_echo;
    // The echo lands on the space ask_char put after the shown prompt.
    if (opt_.echo_choice)
        con_->write_at(std::string(1, char(answer)), row, col + int(shown.size()), prompt_attr);
    return answer == 'Y';
}

} // namespace console
