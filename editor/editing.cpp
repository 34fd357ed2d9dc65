// The cycle of the key loop: advance, status line, key, dispatch, tail
// (typing, cursor, trailing blank, page keys), and the ending with its
// questions, cleanup and number check.
#include "editor/editing.h"

#include <algorithm>

#include "editor/engine.h"
#include "editor/keys.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"

namespace orval {

void Editing::run()
{
    enter();
    for (;;) {
        begin_cycle();
        obtain_key();
        dispatch(s_.LastKey);
        tail();
        if (ends_now() && finish())
            return;
    }
}

void Editing::enter()
{
    if (s_.FullScreen) {
        s_.CurLine = 1;
        s_.CarryText = s_.LineStore[1];
        s_.CarryCols = 0;
    }
    s_.FieldLeft = crt_.where_col() - 1;
    field_row_ = crt_.where_row();
    s_.CurCol = 0;
    s_.WorkLine.clear();
    if (s_.FullScreen) {
        put_text(crt_, std::string(std::size_t(std::max(0, s_.FieldWidth - s_.FieldLeft)), ' '));
        crt_.go_to(1, row());
        s_.WorkLine = s_.CarryText;
        put_text(crt_, s_.WorkLine);
        s_.CurCol += s_.CarryCols;
        s_.CarryText.clear();
    }
    crt_.go_to(s_.FieldLeft + s_.CurCol + 1, row());
    ReverseColors(s_, crt_);
    s_.PendingDelete = false;
}

void Editing::begin_cycle()
{
    s_.CurCol = std::min(s_.CurCol + 1, s_.FieldWidth + 1);
    // Columns 42 to 53 of a plan template belong to the scheduler.
    if (s_.FullScreen && s_.IsTemplate && s_.CurCol >= 42 && s_.CurCol <= 53) {
        s_.CurCol = 54;
        if (s_.WorkLine.size() < 53)
            s_.WorkLine.resize(53, ' ');
    }
    crt_.go_to(std::min(s_.FieldLeft + s_.CurCol, 80), row());
    if (s_.FullScreen) {
        NormalColors(s_, crt_);
        ShowFullStatus(s_, crt_);
    }
}

void Editing::obtain_key()
{
    if (s_.IsReport) {
        // A new custom report opens straight into the block menu, which
        // reads SAMPLE.RPT into it and clears the flag; without a block
        // command the flag goes here so that the key is not repeated.
        if (!s_.Commands.BlockMenu)
            s_.IsReport = false;
        s_.LastKey = key::BLOCK;
        s_.PendingDelete = false;
    } else if (s_.PendingDelete) {
        s_.LastKey = key::DELETE;
        s_.PendingDelete = false;
    } else {
        GetKey(s_, crt_);
        TranslateKey(s_, crt_);
        s_.PendingDelete = s_.LastKey == key::BACKSPACE;
        if (s_.PendingDelete)
            s_.LastKey = key::LEFT;
    }
    s_.LiteralKey = false;
}

void Editing::tail()
{
    const uint8_t k = s_.LastKey;
    if ((k >= 32 && k <= 254) || s_.LiteralKey)
        type(k);
    place_cursor();
    // A blank left behind at the end of the line goes once the cursor is
    // left of it. Control characters stay: they were typed on purpose.
    if (!s_.WorkLine.empty() && s_.WorkLine.back() == ' '
        && s_.CurCol < int(s_.WorkLine.size()))
        s_.WorkLine.pop_back();
    if (s_.FullScreen && !s_.LiteralKey && (k == key::PAGE_DOWN || k == key::PAGE_UP))
        page_keys(k);
}

bool Editing::ends_now()
{
    if (s_.LiteralKey)
        return false;
    const uint8_t k = s_.LastKey;
    if (k == key::ESCAPE || k == key::SAVE)
        return true;
    return !s_.FullScreen
           && (k == key::DOWN || k == key::UP || k == key::ENTER || k == key::CTRL_N);
}

bool Editing::finish()
{
    if (s_.FullScreen) {
        const uint8_t code = s_.LastKey;
        ShowMessage(s_, crt_, code == key::ESCAPE ? ABANDON_QUESTION : SAVE_QUESTION);
        AskKey(s_, crt_, 'Y', 'N');
        if (s_.LastKey == 'N') {
            ShowShortStatus(s_, crt_);
            place_cursor();
            return false;
        }
        s_.LastKey = code;
        if (code == key::SAVE && s_.FileName == "SAMPLE.RPT") {
            bell();
            ShowMessage(s_, crt_, "You may not alter this file -- press " + EnterSign());
            AskKey(s_, crt_, key::ENTER, key::SAVE, key::ESCAPE);
            s_.LastKey = key::ESCAPE;
        }
    }
    const uint8_t ending_key = s_.LastKey;
    while (!s_.WorkLine.empty() && s_.WorkLine.back() == ' ')
        s_.WorkLine.pop_back();
    crt_.go_to(s_.FieldLeft + 1, row());
    NormalColors(s_, crt_);
    const int blank = std::min(s_.FullScreen ? s_.FieldWidth + 1 : s_.FieldWidth, 79);
    put_text(crt_, std::string(std::size_t(blank), ' '));
    crt_.go_to(s_.FieldLeft + 1, row());
    if (s_.FullScreen) {
        StoreWorkLine(s_);
        EndCleanup(s_);
    } else {
        put_text(crt_, s_.WorkLine);
    }
    number_check();
    s_.FieldWidth = 8;
    s_.LastKey = ending_key;
    return true;
}

void Editing::number_check()
{
    // The 8-character fields are plan, case and report names, which the
    // scheduler keeps as 16-bit numbers.
    if (s_.FieldWidth != 8 || !number_too_big(s_.WorkLine))
        return;
    s_.WorkLine = "-";
    bell();
    ShowMessage(s_, crt_, TOO_BIG_MESSAGE);
    crt_.delay(1000);
    crt_.go_to(s_.FieldLeft + 1, row());
    crt_.clear_to_eol();
}

// --- cursor and lines ----------------------------------------------------

int Editing::row() const
{
    return s_.FullScreen ? cursor_row(s_) : field_row_;
}

void Editing::place_cursor()
{
    crt_.go_to(std::clamp(s_.FieldLeft + s_.CurCol + 1, 1, 80), row());
}

void Editing::redraw_from(int c)
{
    crt_.go_to(std::min(s_.FieldLeft + c, 80), row());
    const std::string rest = int(s_.WorkLine.size()) >= c ? s_.WorkLine.substr(std::size_t(c - 1)) : "";
    put_text(crt_, rest + " ");
}

void Editing::move_to_line(int n, bool forward)
{
    StoreWorkLine(s_);
    crt_.go_to(1, row());
    RedrawCurrentLine(s_, crt_);
    NormalColors(s_, crt_);
    s_.CurLine = n;
    LoadWorkLine(s_);
    arrive(forward);
}

void Editing::draw_page(int first)
{
    DrawPage(s_, crt_, first);
    // The highlight leaves the cursor and the line alone: not a command
    // frame, which would step the column back.
    if (s_.BlockShown && s_.Commands.BlockHighlight)
        s_.Commands.BlockHighlight(s_, crt_);
}

void Editing::arrive(bool forward)
{
    const int ph = s_.PageHeight();
    if (s_.PageDownDrawn && s_.CurLine >= s_.PageMark + ph)
        s_.PageDownDrawn = false;
    if (s_.PageUpDrawn && s_.CurLine <= s_.PageMark - ph)
        s_.PageUpDrawn = false;
    if (forward && s_.CurLine != 1 && IsAlignedPageStart(s_.CurLine, ph) && !s_.PageDownDrawn) {
        const int first = AnchoredPageStart(s_.CurLine, ph);
        s_.PageMark = s_.CurLine;
        if (first != s_.CurLine) {
            // The page ends at the last editable line; the cursor goes to
            // its first line.
            StoreWorkLine(s_);
            s_.CurLine = first;
            LoadWorkLine(s_);
        }
        draw_page(first);
        s_.PageDownDrawn = true;
        s_.PageUpDrawn = false;
    } else if (!forward && IsAlignedPageEnd(s_.CurLine, ph) && !s_.PageUpDrawn) {
        draw_page(s_.CurLine - ph + 1);
        s_.PageMark = s_.CurLine;
        s_.PageUpDrawn = true;
        s_.PageDownDrawn = false;
    }
    // Whatever the flags say, the cursor's line must be on screen.
    if (s_.CurLine < s_.TopLine || s_.CurLine >= s_.TopLine + ph)
        draw_page(AnchoredPageStart(AlignedPageStart(s_.CurLine, ph), ph));
}

void Editing::bell()
{
    crt_.write("\a");
}

void Editing::redraw_after_screen_of_its_own()
{
    draw_page(AlignedPageStart(s_.CurLine, s_.PageHeight()));
    ShowShortStatus(s_, crt_);
}

} // namespace orval
