// The engine's command codes: cursor moves, deletes, line erase and split,
// Tab, literal keys, page keys, and the commands of other modules that run
// from the key loop. A field entry never touches the store, so the
// buffer commands are ignored there.
#include <algorithm>
#include <cctype>

#include "editor/editing.h"
#include "editor/engine.h"
#include "editor/keys.h"
#include "editor/refill.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"
#include "platform/dos.h"

namespace orval {

void Editing::dispatch(uint8_t code)
{
    const bool full = s_.FullScreen;
    switch (code) {
    case 0: // the translation has already kept the cursor in place
        break;
    case key::WORD_LEFT: full ? word_left() : stay(); break;
    case key::REFORMAT:
        if (!full || !reformat())
            stay();
        break;
    case key::PAGE_DOWN:
    case key::PAGE_UP: stay(); break; // the page moves in the tail
    case key::RIGHT: right(); break;
    case key::UP: full ? line_up() : stay(); break;
    case key::WORD_RIGHT: full ? word_right() : stay(); break;
    case key::DELETE: delete_char(); break;
    case key::TAB: tab(); break;
    case key::BLOCK: full ? run_command(s_.Commands.BlockMenu) : stay(); break;
    case key::FIND_NEXT: full ? find_next() : stay(); break;
    case key::ENTER: full ? enter_key() : stay(); break;
    case key::LITERAL: literal(); break;
    case key::FIND: full ? run_command(s_.Commands.FindMenu) : stay(); break;
    case key::LEFT: left(); break;
    case key::DELETE_WORD: delete_word(); break;
    case key::CTRL_V:
        s_.LastKey = key::SAVE;
        stay();
        break;
    case key::DOWN: full ? line_down() : stay(); break;
    case key::ERASE_LINE: erase_line(); break;
    case key::MERGE_LIST: full ? show_merge_list() : stay(); break;
    case key::HELP: full ? show_help() : stay(); break;
    default:
        if (code < 32 || code == 255)
            stay(); // unused keys, Escape and save included, leave the cursor
        break;      // printable codes are typed in the tail
    }
}

void Editing::left()
{
    const int c = col();
    if (c > 1) {
        go_col(s_.FullScreen && s_.IsTemplate && c == 54 ? 41 : c - 1);
        return;
    }
    if (s_.FullScreen && s_.CurLine > 1) {
        move_to_line(s_.CurLine - 1, false);
        go_col(std::min(int(s_.WorkLine.size()) + 1, s_.FieldWidth + 1));
        if (s_.PendingDelete) {
            // Backspace at column 1 joins the line to the one above; the
            // join is all it does, so no character is deleted after it.
            s_.PendingDelete = false;
            reformat();
        }
        return;
    }
    // Nothing to the left: Backspace there deletes nothing.
    s_.PendingDelete = false;
    stay();
}

void Editing::right()
{
    const int c = col();
    if (c + 1 <= int(s_.WorkLine.size()) + 1 && c + 1 <= s_.FieldWidth) {
        go_col(c + 1);
        return;
    }
    if (s_.FullScreen && s_.CurLine < LastEditLine) {
        move_to_line(s_.CurLine + 1, true);
        go_col(1);
        return;
    }
    stay();
}

void Editing::line_up()
{
    const int c = col();
    if (s_.CurLine == 1) {
        stay();
        return;
    }
    move_to_line(s_.CurLine - 1, false);
    go_col(std::min(c, int(s_.WorkLine.size()) + 1));
}

void Editing::line_down()
{
    const int c = col();
    if (s_.CurLine >= LastEditLine) {
        stay();
        return;
    }
    move_to_line(s_.CurLine + 1, true);
    go_col(std::min(c, int(s_.WorkLine.size()) + 1));
}

void Editing::word_left()
{
    const int c = col();
    if (c == 1) {
        left();
        return;
    }
    go_col(word_left_column(s_.WorkLine, c));
}

void Editing::word_right()
{
    const int c = col();
    const int n = word_right_column(s_.WorkLine, c, s_.FieldWidth);
    if (c > int(s_.WorkLine.size()) || n <= c) {
        right();
        return;
    }
    go_col(n);
}

void Editing::delete_char()
{
    const int c = col();
    if (c <= int(s_.WorkLine.size())) {
        s_.WorkLine.erase(std::size_t(c - 1), 1);
        redraw_from(c);
        stay();
    } else if (!s_.FullScreen || !reformat()) {
        stay();
    }
}

void Editing::delete_word()
{
    const int c = col();
    if (c > int(s_.WorkLine.size())) {
        if (!s_.FullScreen || !reformat())
            stay();
        return;
    }
    const auto from = std::size_t(c - 1);
    const bool on_blank = s_.WorkLine[from] == ' ';
    auto to = on_blank ? s_.WorkLine.find_first_not_of(' ', from) : s_.WorkLine.find(' ', from);
    if (to == std::string::npos)
        to = s_.WorkLine.size();
    s_.WorkLine.erase(from, to - from);
    crt_.go_to(s_.FieldLeft + 1, row());
    crt_.clear_to_eol();
    put_text(crt_, s_.WorkLine);
    stay();
}

void Editing::erase_line()
{
    s_.WorkLine.clear();
    crt_.go_to(s_.FieldLeft + 1, row());
    put_text(crt_, std::string(std::size_t(s_.FieldWidth), ' '));
    if (s_.FullScreen) {
        DeleteLine(s_, s_.CurLine);
        delete_text_row(s_, crt_, row());
        DrawLine(s_, crt_, s_.TopLine + s_.PageHeight() - 1, s_.PageHeight());
        LoadWorkLine(s_);
    }
    go_col(1);
}

void Editing::enter_key()
{
    // Line 658 is the last the cursor reaches, and a full store has no
    // room for another line: refuse rather than lose text.
    if (s_.CurLine >= LastEditLine || !CanOpenLine(s_)) {
        StoreWorkLine(s_);
        bell();
        stay();
        return;
    }
    const int c = col();
    const int r = row();
    crt_.go_to(std::min(s_.FieldLeft + c, 80), r);
    crt_.clear_to_eol();
    StoreWorkLine(s_);
    SplitLine(s_, s_.CurLine, c);
    insert_text_row_below(s_, crt_, r);
    ++s_.CurLine;
    LoadWorkLine(s_);
    if (r + 1 <= s_.PageHeight())
        DrawLine(s_, crt_, s_.CurLine, r + 1);
    go_col(1);
    arrive(true);
}

void Editing::tab()
{
    if (s_.FullScreen && s_.RunMark == '$' && !s_.WrapOn) {
        layout_tab();
        return;
    }
    const int c = col();
    const int len = int(s_.WorkLine.size());
    if (s_.InsertOn) {
        if (len < s_.FieldWidth - 5) {
            if (len < c - 1)
                s_.WorkLine.resize(std::size_t(c - 1), ' ');
            s_.WorkLine.insert(std::size_t(c - 1), 5, ' ');
            redraw_from(c);
            go_col(c + 5);
        } else {
            bell();
            stay();
        }
        return;
    }
    if (c < 75) {
        const int to = std::min(c + 5, s_.FieldWidth + 1);
        if (len < to - 1)
            s_.WorkLine.resize(std::size_t(to - 1), ' ');
        go_col(to);
    } else {
        // Near the right edge the cursor stays within one place after the text.
        go_col(std::max(c, std::min(c + 1, len + 1)));
    }
}

void Editing::layout_tab()
{
    const int x = s_.FieldLeft + col();
    s_.TabStop = layout_tab_stop(x, s_.IsRecur, s_.IsTemplate);
    if (s_.TabStop != 99) {
        if (int(s_.WorkLine.size()) < s_.TabStop)
            s_.WorkLine.resize(std::size_t(s_.TabStop), ' ');
        go_col(s_.TabStop - s_.FieldLeft);
    } else if (s_.CurLine < LastEditLine) {
        move_to_line(s_.CurLine + 1, true);
        go_col(1);
    } else {
        stay();
    }
    if (s_.BlockShown && s_.Commands.BlockHighlight)
        s_.Commands.BlockHighlight(s_, crt_);
}

void Editing::literal()
{
    uint8_t k = crt_.read_key();
    if (k == 0) {
        crt_.read_key(); // an extended key has no character to place
        stay();
        return;
    }
    if (k > 64)
        k = uint8_t(std::toupper(k) - 64);
    s_.LastKey = k;
    s_.LiteralKey = true;
}

void Editing::show_merge_list()
{
    StoreWorkLine(s_);
    pc::dos::TextReader list;
    if (list.open("M-QVMERG.DAT")) {
        NormalColors(s_, crt_);
        crt_.clear_window();
        if (!list.eof())
            list.read_line(255);
        for (int r = 1; r <= s_.PageHeight() && !list.eof(); ++r) {
            crt_.go_to(1, r);
            put_text(crt_, list.read_line(255));
        }
    }
    ShowMessage(s_, crt_, "To continue, press " + EnterSign());
    AskKey(s_, crt_, key::ENTER);
    redraw_after_screen_of_its_own();
    stay();
}

void Editing::show_help()
{
    StoreWorkLine(s_);
    s_.MenuShown = true;
    if (s_.Commands.HelpScreen)
        s_.Commands.HelpScreen(s_, crt_);
    ShowMessage(s_, crt_, "To continue, press " + EnterSign());
    AskKey(s_, crt_, key::ENTER);
    s_.MenuShown = false;
    redraw_after_screen_of_its_own();
    stay();
}

void Editing::find_next()
{
    StoreWorkLine(s_);
    const int width = s_.FieldWidth, left_col = s_.FieldLeft;
    if (s_.Commands.FindNext)
        s_.Commands.FindNext(s_, crt_);
    ShowShortStatus(s_, crt_);
    s_.FieldWidth = width;
    s_.FieldLeft = left_col;
    stay(); // on the match when the search moved the cursor
    LoadWorkLine(s_);
}

void Editing::run_command(const Command& command)
{
    // The command puts CurCol back itself, or moves it (find).
    StoreWorkLine(s_);
    if (command)
        command(s_, crt_);
    stay();
    LoadWorkLine(s_);
}

void Editing::page_keys(uint8_t code)
{
    for (;;) {
        StoreWorkLine(s_);
        const int ph = s_.PageHeight();
        const bool down = code == key::PAGE_DOWN;
        const int target = down ? PageDownTarget(s_.CurLine, ph) : PageUpTarget(s_.CurLine, ph);
        s_.CurCol = 0;
        if (target == 0)
            break;
        s_.CurLine = target;
        LoadWorkLine(s_);
        draw_page(down ? target : target - ph + 1);
        s_.PageDownDrawn = down;
        s_.PageUpDrawn = !down;
        s_.PageMark = target;
        // A key typed ahead while the page was drawn: another page move
        // goes on at once, anything else (auto-repeat) is dropped.
        if (!crt_.key_pressed())
            break;
        GetKey(s_, crt_);
        TranslateKey(s_, crt_);
        if (s_.LastKey != key::PAGE_DOWN && s_.LastKey != key::PAGE_UP)
            break;
        code = s_.LastKey;
    }
    s_.CurCol = 0;
    s_.LastKey = code;
    place_cursor();
}

bool Editing::reformat()
{
    return ReformatParagraph(s_, crt_);
}

} // namespace orval
