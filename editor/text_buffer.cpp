// The text store: fixed numbering 1..661, lines of at most 79 characters,
// and the working copy of the current line.
#include "editor/text_buffer.h"

#include <algorithm>

namespace orval {

void StoreWorkLine(EditorState& s)
{
    s.LineStore[s.CurLine] = s.WorkLine.substr(0, MAX_LINE);
}

void LoadWorkLine(EditorState& s)
{
    s.WorkLine = s.LineStore[s.CurLine];
}

void ClearStore(EditorState& s)
{
    for (auto& line : s.LineStore)
        line.clear();
}

bool CanOpenLine(const EditorState& s)
{
    return s.LineStore[STORE_LINES].empty();
}

void OpenLineAfter(EditorState& s, int n)
{
    for (int i = STORE_LINES; i >= n + 2; --i)
        s.LineStore[i] = s.LineStore[i - 1];
}

void DeleteLine(EditorState& s, int n)
{
    for (int i = n; i < STORE_LINES; ++i)
        s.LineStore[i] = s.LineStore[i + 1];
    s.LineStore[STORE_LINES].clear();
}

void SplitLine(EditorState& s, int n, int c)
{
    OpenLineAfter(s, n);
    const std::string whole = s.LineStore[n];
    // A cut at or below 1 moves the whole line down, and one past the end leaves an empty new
    // line. With "ABCDE" and c 3: "AB" and "CDE".
    const auto cut = std::min<std::size_t>(std::size_t(std::max(c - 1, 0)), whole.size());
    s.LineStore[n] = whole.substr(0, cut);
    s.LineStore[n + 1] = whole.substr(cut);
}

void EndCleanup(EditorState& s)
{
    for (int i = 1; i <= 10; ++i)
        if (s.LineStore[i] == " ")
            s.LineStore[i].clear();
}

int LastUsedLine(const EditorState& s)
{
    for (int i = STORE_LINES; i >= 1; --i)
        if (!s.LineStore[i].empty())
            return i;
    return 0;
}

int AlignedPageStart(int n, int page_height)
{
    // With page_height 22 and n 30: 22*(29/22)+1 = 23.
    return page_height * ((n - 1) / page_height) + 1;
}

bool IsAlignedPageStart(int n, int page_height)
{
    return (n - 1) % page_height == 0;
}

bool IsAlignedPageEnd(int n, int page_height)
{
    return n % page_height == 0;
}

int AnchoredPageStart(int n, int page_height)
{
    // With page_height 24 and n 650: 673 exceeds 658, so the page starts at 635.
    if (n + page_height - 1 > LastEditLine)
        return LastEditLine - page_height + 1;
    return n;
}

int PageDownTarget(int n, int page_height)
{
    if (n > LastEditLine - page_height)
        return 0;
    // With page_height 22 and n 30: 22*(51/22)+1 = 45.
    return page_height * ((n + page_height - 1) / page_height) + 1;
}

int PageUpTarget(int n, int page_height)
{
    if (n <= page_height)
        return 0;
    // With page_height 22 and n 30: 22*(7/22)+22 = 22, the last line of the page before.
    return page_height * ((n - page_height - 1) / page_height) + page_height;
}

} // namespace orval
