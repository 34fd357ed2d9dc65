// Typing a character into the working line, in insert or overwrite mode,
// and word wrap when a full line takes one more character. No typed or
// stored character is ever dropped: where the store has no room, the key
// is refused with the bell.
#include <algorithm>

#include "editor/editing.h"
#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"

namespace orval {

namespace {

bool is_break(char c)
{
    return c == ' ' || c == '-';
}

} // namespace

void Editing::type(uint8_t ch)
{
    const int c = col();
    std::string& line = s_.WorkLine;
    const int len = int(line.size());
    const char typed = char(ch);
    if (len < s_.FieldWidth && c <= s_.FieldWidth) {
        if (len < c - 1)
            line.resize(std::size_t(c - 1), ' ');
        if (s_.InsertOn)
            line.insert(std::size_t(c - 1), 1, typed);
        else if (c <= int(line.size()))
            line[std::size_t(c - 1)] = typed;
        else
            line.push_back(typed);
    } else if (!s_.InsertOn && c <= len) {
        line[std::size_t(c - 1)] = typed;
    } else if (s_.FullScreen && s_.WrapOn) {
        word_wrap(ch);
        return;
    } else {
        bell();
        stay();
        return;
    }
    crt_.go_to(std::min(s_.FieldLeft + c, 80), row());
    put_text(crt_, std::string_view(line).substr(std::size_t(c - 1)));
}

void Editing::word_wrap(uint8_t ch)
{
    if (s_.CurLine >= LastEditLine || !CanOpenLine(s_)) {
        bell();
        stay();
        return;
    }
    const int c = col();
    if (c <= int(s_.WorkLine.size()))
        wrap_inside(ch, c);
    else
        wrap_at_end(ch);
}

void Editing::wrap_inside(uint8_t ch, int x)
{
    const std::string line = s_.WorkLine;
    const auto from = std::size_t(x - 1);
    std::size_t p = from;
    while (p < line.size() && !is_break(line[p]))
        ++p;
    std::string current = line.substr(0, from) + char(ch);
    std::string moved;
    if (p == line.size()) {
        moved = line.substr(from);
    } else {
        current += line.substr(from, p - from);
        moved = line.substr(p + 1);
        if (line[p] == '-') {
            // The hyphen stays with its word when the line has room for it.
            if (int(current.size()) + 1 <= s_.FieldWidth)
                current += '-';
            else
                moved.insert(0, 1, '-');
        }
    }
    s_.WorkLine = current;
    StoreWorkLine(s_);
    const int r = row();
    DrawLine(s_, crt_, s_.CurLine, r);
    OpenLineAfter(s_, s_.CurLine);
    s_.LineStore[s_.CurLine + 1] = moved;
    insert_text_row_below(s_, crt_, r);
    if (r + 1 <= s_.PageHeight())
        DrawLine(s_, crt_, s_.CurLine + 1, r + 1);
    // The cursor stays on this line, just after the typed character.
}

void Editing::wrap_at_end(uint8_t ch)
{
    if (ch == ' ') {
        open_line_below("");
        go_col(1);
        return;
    }
    const std::string line = s_.WorkLine;
    std::size_t q = line.size();
    while (q > 0 && !is_break(line[q - 1]))
        --q;
    std::string taken = line.substr(q);
    std::string kept = line.substr(0, q);
    if (int(taken.size()) + 1 > s_.FieldWidth) {
        // One word fills the line: it stays whole, and the new character
        // begins the next line.
        taken.clear();
        kept = line;
    }
    s_.WorkLine = kept;
    StoreWorkLine(s_);
    DrawLine(s_, crt_, s_.CurLine, row());
    open_line_below(taken + char(ch));
    go_col(int(taken.size()) + 2);
}

void Editing::open_line_below(const std::string& text)
{
    StoreWorkLine(s_);
    OpenLineAfter(s_, s_.CurLine);
    s_.LineStore[s_.CurLine + 1] = text;
    const int r = row();
    insert_text_row_below(s_, crt_, r);
    ++s_.CurLine;
    LoadWorkLine(s_);
    if (r + 1 <= s_.PageHeight())
        DrawLine(s_, crt_, s_.CurLine, r + 1);
    arrive(true);
}

} // namespace orval
