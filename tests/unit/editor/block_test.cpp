// The block's store operations: erase, copy and move with their marks,
// and insertion that refuses to push text past the last line.
#include <gtest/gtest.h>

#include <string>

#include "editor/block.h"

using namespace orval;

class BlockStore : public ::testing::Test {
protected:
    EditorState s;
    void SetUp() override
    {
        for (int n = 1; n <= 20; ++n)
            s.LineStore[std::size_t(n)] = "line " + std::to_string(n);
    }
    void mark(int first, int last)
    {
        s.BlockFirst = first;
        s.BlockLast = last;
    }
    std::string at(int n) const { return s.LineStore[std::size_t(n)]; }
    std::string numbered(int n) const { return "line " + std::to_string(n); }
};

TEST_F(BlockStore, MarkedOnlyWithBothEndsInOrder)
{
    // A block needs both marks non-zero and the first not after the last; a single line (5-5)
    // counts.
    const struct {
        int first, last;
        bool marked;
    } cases[] = {{5, 9, true}, {5, 5, true}, {0, 9, false}, {5, 0, false}, {9, 5, false}};
    for (const auto& c : cases) {
        mark(c.first, c.last);
        EXPECT_EQ(block_marked(s), c.marked) << c.first << "-" << c.last;
    }
}

TEST_F(BlockStore, EraseMovesTheRestUpAndClearsTheMarks)
{
    mark(5, 9);
    erase_block(s);
    for (int n = 5; n <= 15; ++n)
        EXPECT_EQ(at(n), numbered(n + 5));
    for (int n = 16; n <= STORE_LINES; ++n)
        ASSERT_EQ(at(n), "") << n;
    EXPECT_EQ(s.BlockFirst, 0);
    EXPECT_EQ(s.BlockLast, 0);
    EXPECT_FALSE(copy_block(s, 1));
}

TEST_F(BlockStore, CopyAboveTheBlockMovesTheMarks)
{
    mark(5, 9);
    ASSERT_TRUE(copy_block(s, 2));
    EXPECT_EQ(at(1), "line 1");
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(at(2 + k), numbered(5 + k));
    EXPECT_EQ(at(7), "line 2");
    EXPECT_EQ(at(25), "line 20");
    EXPECT_EQ(s.BlockFirst, 10);
    EXPECT_EQ(s.BlockLast, 14);
    EXPECT_EQ(at(10), "line 5");
}

TEST_F(BlockStore, CopyBelowTheBlockKeepsTheMarks)
{
    mark(5, 9);
    // A target after the block leaves the block's lines and its marks where they were.
    ASSERT_TRUE(copy_block(s, 12));
    EXPECT_EQ(at(12), "line 5");
    EXPECT_EQ(at(17), "line 12");
    EXPECT_EQ(s.BlockFirst, 5);
    EXPECT_EQ(s.BlockLast, 9);
}

TEST_F(BlockStore, MoveDownTakesTheTargetWithoutTheBlock)
{
    mark(5, 9);
    ASSERT_TRUE(move_block(s, 20));
    for (int n = 5; n <= 14; ++n)
        EXPECT_EQ(at(n), numbered(n + 5));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(at(15 + k), numbered(5 + k));
    EXPECT_EQ(at(20), "line 20");
    EXPECT_EQ(at(21), "");
    EXPECT_EQ(s.BlockFirst, 15);
    EXPECT_EQ(s.BlockLast, 19);
}

TEST_F(BlockStore, MoveUp)
{
    mark(5, 9);
    ASSERT_TRUE(move_block(s, 2));
    EXPECT_EQ(at(1), "line 1");
    EXPECT_EQ(at(2), "line 5");
    EXPECT_EQ(at(6), "line 9");
    EXPECT_EQ(at(7), "line 2");
    EXPECT_EQ(at(10), "line 10");
    EXPECT_EQ(at(20), "line 20");
    EXPECT_EQ(s.BlockFirst, 2);
    EXPECT_EQ(s.BlockLast, 6);
}

TEST_F(BlockStore, InsertionThatWouldPushTextOffTheEndChangesNothing)
{
    // With text on the last line any insertion would lose it. So copy and insert both fail and
    // leave the store and the marks as they were.
    s.LineStore[STORE_LINES] = "the very last";
    mark(5, 9);
    const auto before = s.LineStore;
    EXPECT_FALSE(copy_block(s, 2));
    EXPECT_FALSE(insert_lines(s, 1, {"a"}));
    EXPECT_EQ(s.LineStore, before);
    EXPECT_EQ(s.BlockFirst, 5);
}

TEST_F(BlockStore, InsertionMayDropEmptyLinesAtTheEnd)
{
    s.LineStore[STORE_LINES - 3] = "near the end";
    mark(5, 7);
    // Three copied lines shift "near the end" onto the last line; only empty lines fall off the
    // end.
    ASSERT_TRUE(copy_block(s, 1));
    EXPECT_EQ(at(STORE_LINES), "near the end");
}

TEST_F(BlockStore, MoveWhoseLinesWouldNotFitChangesNothing)
{
    for (int n = 640; n <= 658; ++n)
        s.LineStore[std::size_t(n)] = numbered(n);
    mark(640, 658);
    const auto before = s.LineStore;
    EXPECT_FALSE(move_block(s, 650)); // 650 + 19 lines passes 661
    EXPECT_EQ(s.LineStore, before);
    EXPECT_EQ(s.BlockFirst, 640);
}

TEST_F(BlockStore, InsertedLinesKeep79Characters)
{
    ASSERT_TRUE(insert_lines(s, 3, {std::string(100, 'x')}));
    EXPECT_EQ(at(3), std::string(79, 'x'));
    EXPECT_EQ(at(4), "line 3");
}
