// The block commands on the headless screen: marking and showing, erase,
// copy and move through the key loop, write and read, a new report's
// model, and Q, D and S.
#include "commands_fixture.h"

using namespace orval;

// Helpers shared by the block tests on top of CommandScreen's key and screen queries.
class BlockScreen : public CommandScreen {
protected:
    // A 20-line text with the block marked on lines 5-9 and the cursor
    // then taken to line `cursor`.
    void block_5_to_9(int cursor)
    {
        fill_store(20);
        down_to(5);
        ctrl_k('B');
        key(keys::DOWN, 4);
        ctrl_k('K');
        key(cursor > 9 ? keys::DOWN : keys::UP, cursor > 9 ? cursor - 9 : 9 - cursor);
    }
    std::string at(int n) const { return s.LineStore[std::size_t(n)]; }
    static std::string numbered(int n) { return "line " + std::to_string(n); }
};

// The parameter is how many times Ctrl-K H is pressed after marking.
class HideScreen : public BlockScreen, public ::testing::WithParamInterface<int> {};

TEST_P(HideScreen, MarkedLinesShowInReverseAndHideToggles)
{
    const int hides = GetParam();
    block_5_to_9(9);
    for (int i = 0; i < hides; ++i)
        ctrl_k('H');
    ASSERT_FALSE(edit());
    // Each H toggles, so an even count leaves the block reverse and an odd count hides it: 0 and 2
    // reverse, 1 normal.
    const uint8_t block_attr = hides % 2 == 0 ? reverse_attr() : normal_attr();
    for (int r = 5; r <= 9; ++r)
        EXPECT_EQ(attr(r, 1), block_attr) << r;
    EXPECT_EQ(attr(4, 1), normal_attr());
    EXPECT_EQ(attr(10, 1), normal_attr());
    EXPECT_EQ(row(5), "line 5");
    EXPECT_EQ(s.BlockShown, hides % 2 == 0);
}

INSTANTIATE_TEST_SUITE_P(Hides, HideScreen, ::testing::Values(0, 1, 2));

TEST_F(BlockScreen, CtrlBActsAsB)
{
    fill_store(5);
    down_to(2);
    // A control letter after the Ctrl-K prefix counts as that letter, so Ctrl-K Ctrl-B sets the
    // beginning mark like Ctrl-K B.
    ctrl('k');
    ctrl('b');
    down_to(2); // line 3
    // A lowercase k ends the block as well.
    ctrl_k('k');
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.BlockFirst, 2);
    EXPECT_EQ(s.BlockLast, 3);
    EXPECT_EQ(attr(2, 1), reverse_attr());
}

TEST_F(BlockScreen, WithoutABeginningNothingIsMarkedOrChanged)
{
    fill_store(20);
    down_to(9);
    // An end mark with no beginning marks nothing, so each of the following commands finds no
    // block.
    ctrl_k('K');
    for (char c : {'C', 'V', 'Y', 'H', 'W'})
        ctrl_k(c); // W asks for no name without a block
    ASSERT_FALSE(edit());
    for (int n = 1; n <= 20; ++n)
        ASSERT_EQ(at(n), numbered(n));
    // Slot 21 staying empty shows that no copy or move added lines.
    EXPECT_EQ(at(21), "");
    EXPECT_EQ(attr(1, 1), normal_attr());
    // None of the commands rings, even though none of them could act.
    EXPECT_EQ(host.bells(), 0);
}

TEST_F(BlockScreen, EraseLinesFiveToNineOfTwenty)
{
    block_5_to_9(9);
    ctrl_k('Y');
    // The erase also clears the marks, so this copy has no block to act on and must change
    // nothing.
    ctrl_k('C'); // no block any more
    ASSERT_FALSE(edit());
    for (int n = 5; n <= 15; ++n)
        EXPECT_EQ(at(n), numbered(n + 5));
    EXPECT_EQ(at(16), "");
    EXPECT_EQ(s.BlockFirst, 0);
    EXPECT_EQ(s.BlockLast, 0);
    EXPECT_EQ(row(5), "line 10");
    EXPECT_EQ(row(16), "");
    EXPECT_EQ(attr(5, 1), normal_attr());
}

TEST_F(BlockScreen, CopyAtLineTwo)
{
    block_5_to_9(2);
    ctrl_k('C');
    ASSERT_FALSE(edit());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(at(2 + k), numbered(5 + k));
    EXPECT_EQ(at(7), "line 2");
    EXPECT_EQ(s.BlockFirst, 10);
    EXPECT_EQ(s.BlockLast, 14);
    EXPECT_EQ(row(2), "line 5");
    EXPECT_EQ(s.CurLine, 2);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_col(), 1);
    // After a copy the block is no longer shown.
    EXPECT_FALSE(s.BlockShown);
}

TEST_F(BlockScreen, MoveToLineTwenty)
{
    block_5_to_9(20);
    ctrl_k('V');
    ASSERT_FALSE(edit());
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(at(15 + k), numbered(5 + k));
    EXPECT_EQ(at(14), "line 19");
    EXPECT_EQ(at(20), "line 20");
    EXPECT_EQ(s.BlockFirst, 15);
    EXPECT_EQ(s.BlockLast, 19);
    EXPECT_EQ(row(15), "line 5");
    EXPECT_EQ(s.CurLine, 20);
    EXPECT_EQ(cursor_row(), 20);
}

TEST_F(BlockScreen, CopyThatWouldPushTextOffTheStoreRingsAndChangesNothing)
{
    block_5_to_9(2);
    // With text in the last slot, inserting five lines would push it out of the store, so the copy
    // is refused.
    s.LineStore[STORE_LINES] = "the end";
    ctrl_k('C');
    ASSERT_FALSE(edit());
    EXPECT_EQ(host.bells(), 1);
    for (int n = 1; n <= 20; ++n)
        ASSERT_EQ(at(n), numbered(n));
    EXPECT_EQ(at(STORE_LINES), "the end");
    // The refused copy leaves the marks where they were.
    EXPECT_EQ(s.BlockFirst, 5);
}

TEST_F(BlockScreen, HighlightFollowsTheCursorColumnAcrossAPageDraw)
{
    fill_store(30);
    ctrl_k('B');
    ctrl_k('K');
    down_to(24);
    key(keys::RIGHT, 2);
    text("\rx"); // line 25 starts a new page
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.CurLine, 25);
    EXPECT_EQ(s.WorkLine, "xe 24"); // overwrite mode
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_col(), 2);
}

TEST_F(BlockScreen, ReadAThreeLineFileIntoAnEmptyText)
{
    // CRLF line ends are read as three lines, with none after the last.
    write_file("three.txt", "one\r\ntwo\r\nthree\r\n");
    ctrl_k('R');
    text("three.txt\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(at(1), "one");
    EXPECT_EQ(at(2), "two");
    EXPECT_EQ(at(3), "three");
    EXPECT_EQ(at(4), "");
    EXPECT_EQ(row(3), "three");
    EXPECT_EQ(s.WorkLine, "one");
}

TEST_F(BlockScreen, ReadAtTheCursorMovesTheRestDown)
{
    fill_store(3);
    // Bare LF ends and a missing final end still give two lines.
    write_file("two.txt", "a\nb");
    down_to(2);
    ctrl_k('R');
    text("two.txt\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(at(1), "line 1");
    EXPECT_EQ(at(2), "a");
    EXPECT_EQ(at(3), "b");
    EXPECT_EQ(at(4), "line 2");
}

TEST_F(BlockScreen, ReadOfAMissingFileSaysSoAndChangesNothing)
{
    lines({"text"});
    s.WorkLine = "text";
    set_edit_window(s, crt);
    DrawPage(s, crt, 1);
    s.CurCol = 1;
    // BlockCommand is called directly, as if the Ctrl-K prefix had already been read, with R
    // choosing a read.
    text("R");
    text("gone.txt\r");
    BlockCommand(s, crt);
    EXPECT_EQ(host.bells(), 1);
    // The clock reading 3000 ms after the call shows the message costs a timed wait.
    EXPECT_EQ(clock.monotonic_ms(), 3000u);
    EXPECT_EQ(at(1), "text");
    EXPECT_EQ(at(2), "");
    // A failed read leaves no key pending for the caller.
    EXPECT_EQ(s.LastKey, 0);
}

TEST_F(BlockScreen, NewReportReadsItsModelWithoutAsking)
{
    // A new report loads SAMPLE.RPT from the current directory without prompting for a name.
    write_file("SAMPLE.RPT", "Report model\r\nsecond\r\n");
    s.IsReport = true;
    ASSERT_FALSE(edit());
    EXPECT_EQ(at(1), "Report model");
    EXPECT_EQ(at(2), "second");
    EXPECT_EQ(row(1), "Report model");
    EXPECT_FALSE(s.IsReport);
    EXPECT_EQ(host.bells(), 0);
}

TEST_F(BlockScreen, NewReportWithoutItsModelStartsEmpty)
{
    s.IsReport = true;
    ASSERT_FALSE(edit());
    // A missing model rings once and the report starts empty; IsReport is cleared in both cases.
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(at(1), "");
    EXPECT_FALSE(s.IsReport);
}

class OverwriteScreen : public BlockScreen, public ::testing::WithParamInterface<char> {};

TEST_P(OverwriteScreen, WriteToAnExistingFileAsksFirst)
{
    // N keeps the old file; Y replaces it with the block's lines, each ending in CRLF.
    const char answer = GetParam();
    write_file("out.txt", "old\r\n");
    block_5_to_9(9);
    ctrl_k('W');
    text(std::string("out.txt\r") + answer);
    ASSERT_FALSE(edit());
    EXPECT_EQ(read_file("out.txt"),
              answer == 'N' ? "old\r\n" : "line 5\r\nline 6\r\nline 7\r\nline 8\r\nline 9\r\n");
}

INSTANTIATE_TEST_SUITE_P(Answers, OverwriteScreen, ::testing::Values('N', 'Y'));

TEST_F(BlockScreen, WriteToANewFile)
{
    block_5_to_9(9);
    ctrl_k('W');
    text("new.txt\r");
    ASSERT_FALSE(edit());
    EXPECT_EQ(read_file("new.txt"), "line 5\r\nline 6\r\nline 7\r\nline 8\r\nline 9\r\n");
    // Writing a block out keeps its marks.
    EXPECT_EQ(s.BlockFirst, 5);
}

TEST_F(BlockScreen, QuitLeadsToTheAbandonQuestion)
{
    lines({"x"});
    ctrl_k('Q');
    // Y answers the question, so edit returns true with Esc (27) as the ending key.
    text("Y");
    ASSERT_TRUE(edit());
    EXPECT_EQ(s.LastKey, 27);
}

TEST_F(BlockScreen, DoneLeadsToTheSaveQuestion)
{
    lines({"x"});
    ctrl_k('D');
    text("Y");
    ASSERT_TRUE(edit());
    // Ctrl-K D ends with 28 rather than Esc's 27.
    EXPECT_EQ(s.LastKey, 28);
}

TEST_F(BlockScreen, SaveAndContinueSavesWithTheLineBeingTyped)
{
    std::string saved;
    bool full_during_save = true;
    s.Commands.SaveEditedFile = [&](EditorState& st, pc::Crt&) {
        saved = st.LineStore[1];
        full_during_save = st.FullScreen;
    };
    text("typed");
    ctrl_k('S');
    text("!");
    ASSERT_FALSE(edit());
    // The line being typed reaches the store before saving, and FullScreen is off only during the
    // save.
    EXPECT_EQ(saved, "typed");
    EXPECT_FALSE(full_during_save);
    EXPECT_TRUE(s.FullScreen);
    // Editing goes on after the save, so the "!" is added to the same work line.
    EXPECT_EQ(s.WorkLine, "typed!");
}

TEST_F(BlockScreen, ShownBlockIsPaintedOnAPageDrawnByPgDn)
{
    fill_store(60);
    down_to(20);
    ctrl_k('B');
    key(keys::DOWN, 10); // line 30
    ctrl_k('K');
    key(keys::PGUP);
    ASSERT_FALSE(edit());
    EXPECT_EQ(s.TopLine, 1);
    EXPECT_EQ(attr(19, 1), normal_attr());
    EXPECT_EQ(attr(20, 1), reverse_attr());
    EXPECT_EQ(attr(24, 1), reverse_attr());
}
