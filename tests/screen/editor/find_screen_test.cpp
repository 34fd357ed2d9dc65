// The find command on the headless screen: F2 and Ctrl-Q F, find next,
// the pages, Ctrl-End, and F6 at the find prompt.
#include "commands_fixture.h"

using namespace orval;

TEST_F(CommandScreen, FindIgnoresCaseAndPutsTheCursorOnTheMatch)
{
    lines({"nothing", "the aBc here"});
    key(keys::F2);
    text("abc\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.SearchText, "ABC");
    EXPECT_EQ(s.CurLine, 2);
    EXPECT_EQ(s.WorkLine, "the aBc here");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 5);
    EXPECT_EQ(row(1), "nothing");
}

TEST_F(CommandScreen, FindNextFindsTheNextOccurrenceAndDoesNotWrap)
{
    // The cursor starts on the first occurrence, which is skipped.
    lines({"abc abc", "", "xABC", "abc"});
    key(keys::F2);
    text("abc\r"); // line 1 column 5
    ctrl('l');     // line 3 column 2
    ctrl('l');     // line 4 column 1
    ctrl('l');     // nothing further: no wrap to line 1
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 4);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(CommandScreen, CtrlQCtrlNRepeatsTheSearch)
{
    lines({"a b c b"});
    ctrl('q');
    text("f"); // the menu's letter in lower case
    text("B\r");
    ctrl('q');
    // The first search for B stops at column 3; the repeat moves on to column 7.
    ctrl('n');
    ASSERT_FALSE(edit());
    EXPECT_EQ(cursor_col(), 7);
}

TEST_F(CommandScreen, NoMatchBeforeTheCursorNorBelowLine658)
{
    lines({"target", "x"});
    s.LineStore[659] = "target";
    s.LineStore[661] = "target";
    key(keys::RIGHT, 2);
    key(keys::F2);
    text("target\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(cursor_col(), 3);
    EXPECT_EQ(s.TopLine, 1);
}

TEST_F(CommandScreen, AMatchOnAnotherPageDrawsThatPage)
{
    fill_store(80);
    s.LineStore[50] = "zz target";
    key(keys::F2);
    text("TARGET\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.TopLine, 49);
    EXPECT_EQ(row(1), "line 49");
    EXPECT_EQ(row(2), "zz target");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 4);
}

TEST_F(CommandScreen, AMatchOnThePageShownLeavesThePageAlone)
{
    fill_store(20);
    s.LineStore[7] = "zz target";
    set_edit_window(s, crt);
    DrawPage(s, crt, 1);
    s.LineStore[3] = "changed after drawing"; // would show after a repaint
    key(keys::F2);
    text("target\r");
    try {
        EditBuffer(s, crt);
    } catch (const pc::InputExhausted&) {
    }
    // Row 3 still shows the text as drawn, so the match on the shown page moved only the cursor,
    // with no repaint.
    EXPECT_EQ(row(3), "line 3");
    EXPECT_EQ(s.CurLine, 7);
    EXPECT_EQ(cursor_row(), 7);
    EXPECT_EQ(cursor_col(), 4);
}

TEST_F(CommandScreen, SearchTextLongerThanTheRestOfALine)
{
    lines({"abcab", "abcabc"});
    key(keys::F2);
    text("abcabc\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 2);
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(CommandScreen, CtrlEndAtColumn10KeepsNineCharacters)
{
    // Ctrl-End at column 10 erases from the cursor on, leaving the nine characters before it in
    // the store, WorkLine and screen.
    lines({"0123456789abc", "next"});
    key(keys::RIGHT, 9);
    key(keys::CTRL_END);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineStore[1], "012345678");
    EXPECT_EQ(s.WorkLine, "012345678");
    EXPECT_EQ(row(1), "012345678");
    EXPECT_EQ(cursor_col(), 10);
    EXPECT_FALSE(s.ErasePreset);
}

TEST_F(CommandScreen, CtrlQCtrlYErasesToTheEndOfTheLine)
{
    lines({"keep|drop"});
    key(keys::RIGHT, 4);
    ctrl('q');
    ctrl('y');
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineStore[1], "keep");
}

TEST_F(CommandScreen, F6AtTheFindPromptSearchesThenAsksToSave)
{
    lines({"x", "find me"});
    key(keys::F2);
    text("me");
    key(keys::F6);
    text("Y");
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 28);
    EXPECT_EQ(s.CurLine, 2);
    EXPECT_EQ(s.LineStore[2], "find me");
}

TEST_F(CommandScreen, EmptySearchTextFindsNothing)
{
    lines({"abc"});
    // An empty answer replaces the earlier SearchText, so the Ctrl-L that follows finds nothing
    // and the cursor stays at column 1.
    s.SearchText = "ABC";
    key(keys::F2);
    text("\r");
    ctrl('l');
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.SearchText, "");
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(CommandScreen, FindNextShowsWhatItLooksFor)
{
    lines({"abc"});
    set_edit_window(s, crt);
    s.SearchText = "XYZ";
    s.CurCol = 1;
    // Called directly, FindNext shows the quoted text on row 25; with no match in "abc", CurCol
    // stays 1.
    FindNext(s, crt);
    EXPECT_EQ(row(25), "looking for \"XYZ\"");
    EXPECT_EQ(s.CurCol, 1);
}
