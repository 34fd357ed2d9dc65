// Paragraph refill through F3, Delete past the line end and Backspace at
// column 1, with the store and the rows on screen.
#include "editor_fixture.h"

using namespace orval;

namespace {
// Thirty characters: six words of four letters, blanks, and a full stop.
std::string thirty(char c)
{
    // Six four-letter words take 24 characters, the five blanks between them 5 and the full stop
    // 1, so the result is 30 long, as the test asserts.
    std::string w(4, c);
    return w + " " + w + " " + w + " " + w + " " + w + " " + w + ".";
}
} // namespace

TEST_F(EditorScreen, RefillOfThreeThirtyCharacterLines)
{
    const std::string a = thirty('a'), b = thirty('b'), c = thirty('c');
    ASSERT_EQ(a.size(), 30u);
    lines({a, b, c, "", "after"});
    ctrl('w');
    key(keys::F3);
    // With abandon queued, edit() returns true; tests that stop while keys are still expected
    // assert false instead.
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], a + " " + b + " cccc cccc cccc ");
    EXPECT_EQ(s.LineStore[1].size(), 77u);
    EXPECT_EQ(s.LineStore[2], "cccc cccc cccc.");
    EXPECT_EQ(s.LineStore[3], "");
    EXPECT_EQ(s.LineStore[4], "");
    EXPECT_EQ(s.LineStore[5], "after");
    EXPECT_EQ(row(2), "cccc cccc cccc.");
}

TEST_F(EditorScreen, FiveBlanksStartTheStopLine)
{
    // The second line starts with five blanks, so refill stops before it and neither line changes.
    lines({"short", "     indented", "x"});
    ctrl('w');
    key(keys::F3);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineStore[1], "short");
    EXPECT_EQ(s.LineStore[2], "     indented");
    EXPECT_EQ(row(2), "     indented");
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(cursor_col(), 2);
}

TEST_F(EditorScreen, RefillDoesNothingWithWrapOff)
{
    lines({"one", "two"});
    key(keys::F3);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.LineStore[1], "one");
    EXPECT_EQ(s.LineStore[2], "two");
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(EditorScreen, DeletePastTheEndJoinsTheNextLine)
{
    lines({"one", "two", "", "three"});
    ctrl('w');
    key(keys::RIGHT, 3);
    key(keys::DEL);
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "one two");
    EXPECT_EQ(s.LineStore[2], "");
    EXPECT_EQ(s.LineStore[4], "three");
}

TEST_F(EditorScreen, BackspaceAtColumnOneJoinsWithWrapOnAndOnlyMovesWithWrapOff)
{
    lines({"first", "second line"});
    ctrl('w');
    key(keys::DOWN);
    text("\b");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "first second line");
    EXPECT_EQ(s.LineStore[2], "");

    // Wrap is still on from the Ctrl-W above, so it is switched off directly before the second
    // half.
    s.WrapOn = false;
    lines({"first", "second line"});
    key(keys::DOWN);
    text("\b");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "first");
    EXPECT_EQ(s.LineStore[2], "second line");
}

TEST_F(EditorScreen, ALongerParagraphOpensLinesWhenTheTailIsFree)
{
    s.FieldWidth = 20;
    s.LineWidth = 20;
    lines({"aaaa bbbb cccc dddd", "eeee ffff gggg hhhh iiii", "", "after"});
    ctrl('w');
    key(keys::F3);
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "aaaa bbbb cccc dddd ");
    EXPECT_EQ(s.LineStore[2], "eeee ffff gggg hhhh ");
    EXPECT_EQ(s.LineStore[3], "iiii");
    EXPECT_EQ(s.LineStore[4], "");
    EXPECT_EQ(s.LineStore[5], "after");
}

TEST_F(EditorScreen, ALongerParagraphIsRefusedWhenTheStoreIsFull)
{
    s.LineWidth = 20;
    fill_store(661);
    lines({"aaaa bbbb cccc dddd", "eeee ffff gggg hhhh iiii", ""});
    ctrl('w');
    key(keys::F3);
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(s.LineStore[2], "eeee ffff gggg hhhh iiii");
    EXPECT_EQ(s.LineStore[661], "line 661");
}
