// The key loop on the headless screen: cursor rules, typing, Tab stops,
// literal codes, word wrap, the ending questions and the number check.
#include "editor_fixture.h"

using namespace orval;

// Four Right presses put the cursor on column 5, so Backspace removes the d in column 4 and the
// cursor moves back onto it.
TEST_F(EditorScreen, BackspaceAtColumnFiveDeletesColumnFour)
{
    lines({"abcdefg"});
    key(keys::RIGHT, 4);
    text("\b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "abcefg");
    EXPECT_EQ(row(1), "abcefg");
    EXPECT_EQ(cursor_col(), 4);
}

TEST_F(EditorScreen, BackspaceAtTheStartOfTheTextDeletesNothing)
{
    lines({"abc"});
    text("\b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "abc");
    EXPECT_EQ(cursor_col(), 1);
}

// In overwrite mode "abc " follows "xy"; after Left the trailing blank is cut when the line goes
// back to the store.
TEST_F(EditorScreen, TrailingBlankGoesOnceTheCursorIsLeftOfIt)
{
    lines({"xy"});
    key(keys::RIGHT, 2);
    text("abc ");
    key(keys::LEFT);
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "xyabc");
}

// X replaces the b in overwrite mode; after Ins, Y is inserted in front of c, and the status row
// reports the new mode.
TEST_F(EditorScreen, InsertAndOverwriteModes)
{
    lines({"abcd"});
    key(keys::RIGHT);
    text("X");          // overwrite: the editor starts with InsOff
    key(keys::INS);
    text("Y");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "aXYcd");
    EXPECT_EQ(row(1), "aXYcd");
    EXPECT_EQ(cursor_col(), 4);
    EXPECT_NE(row(25).find("  InsOn"), std::string::npos);
}

// A 79-character line is full; with wrap off, the b is refused with one bell and the cursor stays
// on column 4.
TEST_F(EditorScreen, FullLineWithoutWrapRingsAndTypesNothing)
{
    s.InsertOn = true;
    lines({std::string(79, 'a')});
    key(keys::RIGHT, 3);
    text("b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, std::string(79, 'a'));
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(cursor_col(), 4);
}

// Z goes in at column 41 (index 40); the cursor then skips from 42 to 54, and the line is padded
// to 53 characters so that the next character lands on column 54.
TEST_F(EditorScreen, PlanTemplateSkipsColumns42To53)
{
    s.IsTemplate = true;
    lines({std::string(40, '.')});
    key(keys::RIGHT, 40);
    text("Z");
    ASSERT_FALSE(edit());
    EXPECT_EQ(cursor_col(), 54);
    EXPECT_EQ(s.WorkLine.size(), 53u);
    EXPECT_EQ(s.WorkLine[40], 'Z');
}

// Forty-one Right presses from column 1 reach column 42, which jumps to 54; a single Left from
// there lands on 41.
TEST_F(EditorScreen, LeftFrom54InATemplateLandsOn41)
{
    s.IsTemplate = true;
    lines({std::string(60, '.')});
    key(keys::RIGHT, 41); // column 42 jumps to 54
    key(keys::LEFT);
    ASSERT_FALSE(edit());
    EXPECT_EQ(cursor_col(), 41);
}

// recur and tmpl pick the layout; from is the starting column and to the expected column, or 0 for
// column 1 of the next line.
struct TabCase {
    bool recur, tmpl;
    int from, to; // to 0: the next line
};
class LayoutTabs : public EditorScreen, public ::testing::WithParamInterface<TabCase> {};

TEST_P(LayoutTabs, TabGoesToTheLayoutsNextColumn)
{
    const auto c = GetParam();
    s.RunMark = '$';
    s.IsRecur = c.recur;
    s.IsTemplate = c.tmpl;
    // A 79-character line keeps every starting column inside the text.
    lines({std::string(80, 'r').substr(0, 79), "second"});
    key(keys::RIGHT, c.from - 1);
    text("\t");
    ASSERT_FALSE(edit());
    if (c.to == 0) {
        EXPECT_EQ(s.CurLine, 2);
        EXPECT_EQ(cursor_col(), 1);
    } else {
        EXPECT_EQ(s.CurLine, 1);
        EXPECT_EQ(cursor_col(), c.to);
    }
}
INSTANTIATE_TEST_SUITE_P(Layouts, LayoutTabs,
                         ::testing::Values(TabCase{true, false, 38, 39}, TabCase{true, false, 50, 51},
                                           TabCase{true, false, 78, 0}, TabCase{false, false, 1, 6},
                                           TabCase{false, false, 40, 43},
                                           TabCase{false, true, 35, 40}, TabCase{false, true, 41, 54},
                                           TabCase{false, false, 70, 0}));

// From column 4 the recur tab goes to column 39, so 35 blanks pad "abc" (38 characters), and X
// lands on column 39.
TEST_F(EditorScreen, LayoutTabPadsAShortLine)
{
    s.RunMark = '$';
    s.IsRecur = true;
    lines({"abc"});
    key(keys::RIGHT, 3);
    text("\tX");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "abc" + std::string(35, ' ') + "X");
}

// The overwrite tab pads "abc" to five characters and leaves the cursor on column 6; the insert
// tab adds five blanks there, so x ends up on column 11.
TEST_F(EditorScreen, TabOfFiveColumnsInBothModes)
{
    lines({"abc"});
    text("\t");   // overwrite: five columns right, padded up to the cursor
    key(keys::INS);
    text("\t");   // insert: five blanks inserted
    text("x");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], "abc  " + std::string(5, ' ') + "x");
}

// Ctrl-P followed by l stores code 0x0C, and followed by Escape stores 0x1B instead of asking the
// abandon question.
TEST_F(EditorScreen, LiteralKeysPlaceControlCodes)
{
    lines({""});
    ctrl('p');
    text("l");
    ctrl('p');
    text("\x1b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "\x0c\x1b");
    EXPECT_EQ(pc::screen_char(m, 0, 0), 0x0C); // shown as its glyph, not acted on
}

// The first run stops with the question showing; then Escape, N turns it down, Z overwrites the k,
// and Escape, Y ends the run with LastKey 27.
TEST_F(EditorScreen, AbandonQuestionAnsweredNThenY)
{
    lines({"keep"});
    text("\x1b");
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(25), "You want to abandon this file without saving the changes you've made?");

    text("\x1bNZ");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 27);
    EXPECT_EQ(s.LineStore[1], "Zeep");
}

// Up and q are ignored while the save question waits; y answers it, and LastKey becomes 28.
TEST_F(EditorScreen, SaveQuestionTakesOnlyYOrN)
{
    lines({"text"});
    key(keys::F6);
    key(keys::UP);
    text("q");
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(25).substr(0, 31), "You want to save this file now?");

    key(keys::F6);
    key(keys::UP);
    text("y");
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 28);
}

// Saving SAMPLE.RPT is refused with a single bell, and the run ends with LastKey 27.
TEST_F(EditorScreen, SampleReportCannotBeSaved)
{
    s.FileName = "SAMPLE.RPT";
    lines({"x"});
    key(keys::F6);
    text("Y\r");
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 27);
    EXPECT_EQ(host.bells(), 1);
}

TEST_F(EditorScreen, WrapCarriesTheWordAfterTheHyphen)
{
    s.InsertOn = true;
    const std::string line = std::string(60, 'a') + " " + "well-known" + std::string(7, 'b');
    lines({line, "next"});
    ctrl('w');
    key(keys::RIGHT, 78);
    text("bc"); // the b fills the line, the c wraps
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], std::string(60, 'a') + " well-");
    EXPECT_EQ(s.LineStore[2], "known" + std::string(8, 'b') + "c");
    EXPECT_EQ(s.LineStore[3], "next");
}

TEST_F(EditorScreen, WrapInsideTheLineMovesTheTailDown)
{
    s.InsertOn = true;
    lines({std::string(70, 'a') + " tail-end"});
    ctrl('w');
    key(keys::RIGHT, 10);
    text("X");
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, std::string(10, 'a') + "X" + std::string(60, 'a'));
    EXPECT_EQ(s.LineStore[2], "tail-end");
    EXPECT_EQ(row(2), "tail-end");
    EXPECT_EQ(cursor_col(), 12);
    EXPECT_EQ(s.CurLine, 1);
}

TEST_F(EditorScreen, WrapOfOneLongWordKeepsEveryCharacter)
{
    lines({std::string(78, 'w')});
    ctrl('w');
    key(keys::RIGHT, 78);
    text("wz");
    abandon();
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LineStore[1], std::string(79, 'w'));
    EXPECT_EQ(s.LineStore[2], "z");
}

TEST_F(EditorScreen, EraseLineRedrawsTheRowsBelow)
{
    fill_store(30);
    key(keys::DOWN, 2);
    key(keys::F9);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, "line 4");
    EXPECT_EQ(row(3), "line 4");
    EXPECT_EQ(row(24), "line 25");
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(EditorScreen, DeleteAndDeleteWord)
{
    lines({"one two  three"});
    key(keys::DEL);          // "ne two  three"
    key(keys::F7);           // "two  three" ... word under the cursor
    key(keys::RIGHT, 4);
    key(keys::F7);           // blanks up to the next word
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, " twothree");
    EXPECT_EQ(row(1), " twothree");
}

TEST_F(EditorScreen, WordMovesStopOnBlanks)
{
    lines({"alpha beta gamma"});
    key(keys::CTRL_RIGHT);
    ASSERT_FALSE(edit());
    // From column 1, Ctrl-Right stops on column 6, the blank after "alpha".
    EXPECT_EQ(cursor_col(), 6);
    key(keys::CTRL_RIGHT, 2);
    key(keys::CTRL_LEFT);
    ASSERT_FALSE(edit());
    EXPECT_EQ(cursor_col(), 6);
}

TEST_F(EditorScreen, ArrowsKeepTheColumnWithinTheNewLine)
{
    lines({"a long first line", "ab", "another long line"});
    key(keys::RIGHT, 10);
    key(keys::DOWN);
    ASSERT_FALSE(edit());
    // From column 11, Down onto "ab" puts the cursor on column 3, one past its end.
    EXPECT_EQ(cursor_col(), 3);
    key(keys::RIGHT, 10);
    key(keys::DOWN);
    key(keys::RIGHT); // past the end of line 2: to line 3
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 3);
    EXPECT_EQ(cursor_col(), 1);
}

TEST_F(EditorScreen, LeftAtColumnOneGoesToTheEndOfTheLineAbove)
{
    lines({"abc", "def"});
    key(keys::DOWN);
    key(keys::LEFT);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 1);
    EXPECT_EQ(cursor_col(), 4);
}

// F8, Home, Alt-0 and Ctrl-N have no action in the key loop, so the cursor stays on column 3 and
// the text is unchanged.
TEST_F(EditorScreen, UnusedKeysLeaveTheCursor)
{
    lines({"abcdef"});
    key(keys::RIGHT, 2);
    key(keys::F8);
    key(0x4700); // Home
    key(keys::ALT_0);
    ctrl('n');
    ASSERT_FALSE(edit());
    EXPECT_EQ(cursor_col(), 3);
    EXPECT_EQ(s.WorkLine, "abcdef");
}

TEST_F(EditorScreen, AltDigitsTypeBoxCharacters)
{
    lines({""});
    key(keys::ALT_5);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.WorkLine, std::string(1, char(206)));
}

TEST_F(EditorScreen, HelpKeyShowsTheContinueMessageAndComesBack)
{
    bool shown = false;
    // The help hook is replaced with a flag so the test sees that F1 called it without drawing a
    // real help screen.
    s.Commands.HelpScreen = [&](EditorState&, pc::Crt&) { shown = true; };
    lines({"abc"});
    key(keys::RIGHT);
    key(keys::F1);
    ASSERT_FALSE(edit());
    EXPECT_TRUE(shown);
    EXPECT_EQ(row(25).substr(0, 19), "To continue, press ");

    // The second run ends the continue message with Enter; the page is then redrawn, and the
    // cursor is back on column 2.
    lines({"abc"});
    key(keys::RIGHT);
    key(keys::F1);
    text("\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(row(1), "abc");
    EXPECT_EQ(cursor_col(), 2);
}

// Field entry on the status row.

TEST_F(EditorScreen, FieldEndsOnEnterWithoutTrailingBlanks)
{
    // The field starts at column 10 and is 20 wide; Enter ends it with LastKey 13, and the blanks
    // after "abc" are dropped.
    text("abc  \r");
    ASSERT_TRUE(field(10, 20));
    EXPECT_EQ(s.WorkLine, "abc");
    EXPECT_EQ(s.LastKey, 13);
    EXPECT_EQ(s.FieldWidth, 8);
}

TEST_F(EditorScreen, FieldIsLimitedToItsWidth)
{
    s.InsertOn = true;
    // In insert mode only five letters fit in the field, and each of the other five rings the
    // bell.
    text("abcdefghij\r");
    ASSERT_TRUE(field(10, 5));
    EXPECT_EQ(s.WorkLine, "abcde");
    EXPECT_EQ(host.bells(), 5);
}

TEST_F(EditorScreen, FieldEndKeys)
{
    // Up, Down and F6 each end a field; F6 comes last, which leaves LastKey at 28.
    for (uint16_t k : {keys::UP, keys::DOWN, keys::F6}) {
        host.type_word(k);
        ASSERT_TRUE(field(10, 20));
    }
    EXPECT_EQ(s.LastKey, 28);
}

// result "-" means the entry was refused as a number.
struct NumberCase {
    const char* typed;
    const char* result;
};
class NumberCheck : public EditorScreen, public ::testing::WithParamInterface<NumberCase> {};

// Only an 8-wide field is checked: "99999" and "#40000x" are refused with the message and one
// bell, while "32765" and "abcde" pass without a bell.
TEST_P(NumberCheck, EightCharacterFieldsRefuseNumbersAbove32765)
{
    text(std::string(GetParam().typed) + "\r");
    ASSERT_TRUE(field(34, 8));
    EXPECT_EQ(s.WorkLine, GetParam().result);
    if (std::string(GetParam().result) == "-") {
        EXPECT_EQ(row(25).substr(0, 22), "That number is too big");
        EXPECT_EQ(host.bells(), 1);
    } else {
        EXPECT_EQ(host.bells(), 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Fields, NumberCheck,
                         ::testing::Values(NumberCase{"99999", "-"}, NumberCase{"32765", "32765"},
                                           NumberCase{"abcde", "abcde"},
                                           NumberCase{"#40000x", "-"}));
