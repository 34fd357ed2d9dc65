// The store's primitives and the page arithmetic.
#include <gtest/gtest.h>

#include "editor/text_buffer.h"

using namespace orval;

namespace {
EditorState numbered(int last)
{
    EditorState s;
    // Slots 1 to last hold their own numbers as text, so shifts show up as repeated or moved
    // values.
    for (int n = 1; n <= last; ++n)
        s.LineStore[n] = std::to_string(n);
    return s;
}
} // namespace

TEST(TextBuffer, OpenLineAfterShiftsDownAndKeepsTheOpenedText)
{
    EditorState s = numbered(660);
    ASSERT_TRUE(CanOpenLine(s));
    OpenLineAfter(s, 5);
    EXPECT_EQ(s.LineStore[5], "5");
    EXPECT_EQ(s.LineStore[6], "6");
    EXPECT_EQ(s.LineStore[7], "6");
    EXPECT_EQ(s.LineStore[661], "660");
    // Slot 661 is now in use, so no further line can be opened.
    EXPECT_FALSE(CanOpenLine(s));
}

TEST(TextBuffer, SplitLine)
{
    EditorState s = numbered(3);
    s.LineStore[2] = "abcdef";
    // The split is at 1-based column 3: "ab" stays and "cdef" becomes the next line, pushing "3"
    // down to slot 4.
    SplitLine(s, 2, 3);
    EXPECT_EQ(s.LineStore[2], "ab");
    EXPECT_EQ(s.LineStore[3], "cdef");
    EXPECT_EQ(s.LineStore[4], "3");
    SplitLine(s, 3, 10); // past the end: an empty new line
    EXPECT_EQ(s.LineStore[3], "cdef");
    EXPECT_EQ(s.LineStore[4], "");
}

TEST(TextBuffer, DeleteLineEmptiesTheLastSlot)
{
    EditorState s = numbered(661);
    // The lines below move up one slot, and slot 661 is left empty.
    DeleteLine(s, 658);
    EXPECT_EQ(s.LineStore[658], "659");
    EXPECT_EQ(s.LineStore[660], "661");
    EXPECT_EQ(s.LineStore[661], "");
}

TEST(TextBuffer, StoreWorkLineCutsTo79)
{
    EditorState s;
    s.CurLine = 4;
    s.WorkLine = std::string(80, 'x');
    // The work line goes into slot CurLine, cut from 80 characters to 79.
    StoreWorkLine(s);
    EXPECT_EQ(s.LineStore[4].size(), 79u);
    EXPECT_EQ(LastUsedLine(s), 4);
}

struct PageCase {
    int n, height, aligned, down, up, anchored;
};

TEST(TextBuffer, PageArithmetic)
{
    // Aligned starts are 1 plus a multiple of the height. Up is one before the aligned start, or 0
    // from the first page. Down is the next aligned start, or 0 from 635 and later at height 24.
    // The anchored start is n itself but is held back to 635 at height 24 and to 637 at height 22.
    const PageCase cases[] = {
        // n  h   aligned down up  anchored(start n)
        {1, 24, 1, 25, 0, 1},         {24, 24, 1, 25, 0, 24},
        {25, 24, 25, 49, 24, 25},     {48, 24, 25, 49, 24, 48},
        {634, 24, 625, 649, 624, 634}, {635, 24, 625, 0, 624, 635},
        {649, 24, 649, 0, 648, 635},  {23, 22, 23, 45, 22, 23},
        {639, 22, 639, 0, 638, 637},  {658, 22, 639, 0, 638, 637},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " h=" << c.height);
        EXPECT_EQ(AlignedPageStart(c.n, c.height), c.aligned);
        EXPECT_EQ(PageDownTarget(c.n, c.height), c.down);
        EXPECT_EQ(PageUpTarget(c.n, c.height), c.up);
        EXPECT_EQ(AnchoredPageStart(c.n, c.height), c.anchored);
    }
}

TEST(TextBuffer, EndCleanupTouchesOnlyTheFirstTenLines)
{
    EditorState s;
    s.LineStore[3] = " ";
    s.LineStore[10] = " ";
    s.LineStore[11] = " ";
    s.LineStore[4] = "  ";
    EndCleanup(s);
    EXPECT_EQ(s.LineStore[3], "");
    EXPECT_EQ(s.LineStore[10], "");
    EXPECT_EQ(s.LineStore[11], " ");
    EXPECT_EQ(s.LineStore[4], "  ");
}
