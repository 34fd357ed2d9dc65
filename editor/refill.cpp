// Paragraph refill. A paragraph runs from the current line down to the
// first empty line or line that begins with five blanks (the stop line,
// which stays). Lines are joined with one blank and broken again at the
// last blank or hyphen that fits.
#include "editor/refill.h"

#include <algorithm>

#include "editor/screen.h"
#include "editor/text_buffer.h"
#include "platform/crt.h"

namespace orval {

namespace {

constexpr std::size_t JOIN_LIMIT = 170; // one more line (79 + blank) still fits in 255

// The largest break position i (1-based, i <= width): the character at i
// is a blank or hyphen, or the one after it is a blank. 0 when none.
std::size_t break_position(const std::string& text, int width)
{
    for (auto i = std::size_t(width); i >= 1; --i) {
        const char c = text[i - 1];
        if (c == ' ' || c == '-' || (i < text.size() && text[i] == ' '))
            return i;
    }
    return 0;
}

bool is_stop_line(const std::string& line)
{
    return line.empty() || line.starts_with("     ");
}

} // namespace

std::vector<std::string> refill_lines(const std::vector<std::string>& paragraph, int width)
{
    std::vector<std::string> out;
    if (paragraph.empty() || width < 1)
        return paragraph;
    std::string pending = paragraph[0];
    std::size_t next = 1;
    while (!pending.empty() || next < paragraph.size()) {
        while (pending.size() < JOIN_LIMIT && next < paragraph.size()) {
            if (!pending.empty() && pending.back() != ' ')
                pending += ' ';
            pending += paragraph[next++];
        }
        if (int(pending.size()) <= width) {
            out.push_back(pending);
            pending.clear();
            continue;
        }
        std::size_t i = break_position(pending, width);
        if (i == 0)
            i = std::size_t(width); // a word longer than the line is cut
        out.push_back(pending.substr(0, i));
        pending.erase(0, i);
        if (!pending.empty() && pending.front() == ' ')
            pending.erase(0, 1);
    }
    return out;
}

int paragraph_end(const EditorState& s, int first)
{
    int end = first;
    for (int i = first + 1; i <= STORE_LINES - 1; ++i) {
        if (is_stop_line(s.LineStore[i]))
            break;
        end = i;
    }
    return end;
}

namespace {

// Room for `extra` more lines below the paragraph: the store's tail must
// be empty, as those lines are pushed out of it.
bool has_room(const EditorState& s, int end, int extra)
{
    if (end + extra > STORE_LINES)
        return false;
    for (int i = STORE_LINES - extra + 1; i <= STORE_LINES; ++i)
        if (!s.LineStore[i].empty())
            return false;
    return true;
}

void show_lines(EditorState& s, pc::Crt& crt, int from, int to)
{
    const int last_row_line = s.TopLine + s.PageHeight() - 1;
    for (int n = std::max(from, s.TopLine); n <= std::min(to, last_row_line); ++n)
        DrawLine(s, crt, n, n - s.TopLine + 1);
}

} // namespace

bool ReformatParagraph(EditorState& s, pc::Crt& crt)
{
    NormalColors(s, crt);
    StoreWorkLine(s);
    if (!s.FullScreen || !s.WrapOn || s.LineStore[s.CurLine].empty())
        return false;
    int end = paragraph_end(s, s.CurLine);
    std::vector<std::string> paragraph(s.LineStore.begin() + s.CurLine,
                                       s.LineStore.begin() + end + 1);
    const std::vector<std::string> out = refill_lines(paragraph, s.FieldWidth);
    const int extra = int(out.size()) - int(paragraph.size());
    if (extra > 0) {
        if (!has_room(s, end, extra)) {
            crt.write("\a");
            return false;
        }
        for (int k = 0; k < extra; ++k)
            OpenLineAfter(s, end);
        end += extra;
    }
    for (int n = s.CurLine; n <= end; ++n) {
        const auto k = std::size_t(n - s.CurLine);
        s.LineStore[n] = k < out.size() ? out[k].substr(0, MAX_LINE) : std::string();
    }
    if (extra > 0)
        show_lines(s, crt, s.CurLine, s.TopLine + s.PageHeight() - 1);
    else
        show_lines(s, crt, s.CurLine, end);
    if (s.BlockShown && s.Commands.BlockHighlight)
        s.Commands.BlockHighlight(s, crt);
    s.CurLine = std::min({end, s.TopLine + s.PageHeight() - 1, LastEditLine});
    LoadWorkLine(s);
    s.CurCol = 1; // the cursor ends on column 2
    return true;
}

} // namespace orval
