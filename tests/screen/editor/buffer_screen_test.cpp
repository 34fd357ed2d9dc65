// The store and its pages seen through the engine: line opening and
// deleting at the ends of the store, page starts and the anchored last page.
#include "editor_fixture.h"

using namespace orval;

TEST_F(EditorScreen, EnterAtColumnOneMovesTheWholeLineDown)
{
    // With 660 lines, the last slot (661) is still free, so Enter can move every line down by one.
    fill_store(660);
    key(keys::DOWN, 4);
    text("\r");
    // Abandoning makes edit return true, after which the store still holds what was typed.
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[5], "");
    EXPECT_EQ(s.LineStore[6], "line 5");
    EXPECT_EQ(s.LineStore[7], "line 6");
    EXPECT_EQ(s.LineStore[661], "line 660");
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(6), "");   // the ending blanks the current row
    EXPECT_EQ(row(7), "line 6");
}

TEST_F(EditorScreen, EnterSplitsAtTheCursorAndShowsBothHalves)
{
    lines({"hello world", "next"});
    // Five steps right puts the cursor on the space at column 6, so the space begins the second
    // half.
    key(keys::RIGHT, 5);
    text("\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(1), "hello");
    EXPECT_EQ(row(2), " world");
    EXPECT_EQ(row(3), "next");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 1);
    EXPECT_EQ(s.CurLine, 2);
}

TEST_F(EditorScreen, EnterIsRefusedWhileTheLastSlotHoldsText)
{
    // With 661 lines the last slot holds text, so Enter rings once and no line moves.
    fill_store(661);
    key(keys::RIGHT, 2);
    text("\r");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(s.LineStore[1], "line 1");
    EXPECT_EQ(s.LineStore[2], "line 2");
    EXPECT_EQ(s.LineStore[661], "line 661");
}

TEST_F(EditorScreen, EraseLineOn658PullsTheOverflowUp)
{
    fill_store(661);
    key(keys::PGDN, 26);
    key(keys::F8);
    key(keys::DOWN, 24 + 23); // 649 anchors the page at 635
    key(keys::F9);
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[657], "line 657");
    EXPECT_EQ(s.LineStore[658], "line 659");
    EXPECT_EQ(s.LineStore[659], "line 660");
    EXPECT_EQ(s.LineStore[660], "line 661");
    EXPECT_EQ(s.LineStore[661], "");
}

TEST_F(EditorScreen, EnterOnTheLastEditableLineKeepsItWhole)
{
    fill_store(660);
    key(keys::PGDN, 26);
    key(keys::F8);
    key(keys::DOWN, 24 + 23); // 649 anchors the page at 635
    text("\r");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[658], "line 658");
    EXPECT_EQ(s.LineStore[659], "line 659");
    EXPECT_EQ(s.LineStore[660], "line 660");
    EXPECT_EQ(host.bells(), 1);
}

// Header rows above the text, whether the page is changed by PgDn or by arrow keys, and the line
// expected at the top of page two.
struct PageCase {
    int header_rows;
    bool by_pgdn;
    int second_page;
};
class PageStarts : public EditorScreen, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageStarts, TheSecondPageStartsOnePageHeightDown)
{
    const auto [header_rows, by_pgdn, second] = GetParam();
    s.HeaderRows = header_rows;
    fill_store(100);
    if (by_pgdn)
        key(keys::PGDN);
    else
        key(keys::DOWN, second - 1);
    ASSERT_FALSE(edit());
    // The page height is 24 lines minus the header rows, so page two starts at 25 with none and at
    // 23 with two.
    EXPECT_EQ(row(header_rows + 1), "line " + std::to_string(second));
    EXPECT_EQ(row(header_rows + 2), "line " + std::to_string(second + 1));
    EXPECT_EQ(cursor_row(), header_rows + 1);
    const std::string status = "TEST.TXT  Line " + std::to_string(second) + "  Col 1  ";
    // Row 25 is the status line, giving the file name, the line and the column.
    EXPECT_EQ(row(25).substr(0, status.size()), status);
}
INSTANTIATE_TEST_SUITE_P(HeaderRows, PageStarts,
                         ::testing::Values(PageCase{0, false, 25}, PageCase{0, true, 25},
                                           PageCase{2, false, 23}, PageCase{2, true, 23}));

TEST_F(EditorScreen, UpFromAPageTopShowsThePageThatEndsThere)
{
    fill_store(100);
    key(keys::PGDN);
    key(keys::F8);
    key(keys::UP);
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(1), "line 1");
    EXPECT_EQ(row(24), "line 24");
    EXPECT_EQ(cursor_row(), 24);
}

TEST_F(EditorScreen, AKeyTypedAheadOfAPageMoveIsDropped)
{
    fill_store(100);
    key(keys::PGDN);
    text("x");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "line 25");
    EXPECT_EQ(row(1), "line 25");
}

TEST_F(EditorScreen, MovingOntoLine649AnchorsTheLastPage)
{
    fill_store(661);
    key(keys::PGDN, 26); // to 625, page 625-648
    key(keys::F8);
    key(keys::DOWN, 24);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 635);
    EXPECT_EQ(row(1), "line 635");
    EXPECT_EQ(row(24), "line 658");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(s.LineStore[635], "line 635");
    EXPECT_EQ(s.LineStore[649], "line 649");

}

TEST_F(EditorScreen, WalkingDownTheAnchoredPageDoesNotJumpBack)
{
    fill_store(661);
    key(keys::PGDN, 26);
    key(keys::F8);
    key(keys::DOWN, 24 + 14);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 649);
    EXPECT_EQ(row(1), "line 635");
    EXPECT_EQ(cursor_row(), 15);
}

TEST_F(EditorScreen, EndingEmptiesSingleBlankLinesOnlyAtTheTop)
{
    lines({"a", "b", " ", "c", "d", "e", "f", "g", "h", "i", " "});
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 27);
    // The blank " " in slot 3 is emptied, while the one in slot 11 is kept.
    EXPECT_EQ(s.LineStore[3], "");
    EXPECT_EQ(s.LineStore[11], " ");
}
