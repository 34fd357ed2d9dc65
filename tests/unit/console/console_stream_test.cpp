// Running text through tty_write_char and the console streams: wrap and
// scroll inside the window, control characters, the Ctrl-Break check per
// batch, and the line reader's editing and recall keys.
#include <gtest/gtest.h>

#include "console_rig.h"

namespace {

using console_test::Rig;

// Rows are lettered by row, text goes out with attribute 0x1E, and the window spans columns 11 to
// 20 and rows 3 to 5, so window position (1,1) is screen column 11, row 3.
struct Tty : ::testing::Test {
    void SetUp() override
    {
        rig.fill_rows();
        con.state().current_attr = 0x1E;
        con.set_window(11, 3, 20, 5);
    }
    Rig rig;
    console::Console& con = rig.start();
};

TEST_F(Tty, LastColumnWrapsToLeftEdgeOfNextRow)
{
    // Window column 10 is screen column 20, the window's last, so the write wraps the cursor to
    // the next row's left edge.
    con.move_cursor(10, 1);
    con.tty_write_char('x');
    EXPECT_EQ(rig.ch(3, 20), 'x');
    EXPECT_EQ(rig.attr(3, 20), 0x1E);
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 2);
}

TEST_F(Tty, BottomRowScrollsOnlyTheWindow)
{
    con.move_cursor(10, 3);
    con.tty_write_char('y');
    // Rows 3 and 4 now hold what was in rows 4 and 5, row 5 is blank in the text attribute, and
    // rows 2 and 6, outside the window, are untouched.
    EXPECT_EQ(rig.column(15, 2, 6), "BDE F");
    EXPECT_EQ(rig.ch(4, 20), 'y');
    EXPECT_EQ(rig.attr(5, 15), 0x1E);
    // Column 10 lies left of the window and keeps its letters.
    EXPECT_EQ(rig.column(10, 3, 5), "CDE");
    EXPECT_EQ(con.where_y(), 3);
    EXPECT_EQ(con.where_x(), 1);
}

TEST_F(Tty, ControlCharactersMoveWithinWindow)
{
    con.move_cursor(1, 1);
    // Backspace at the left edge stays put.
    con.tty_write_char(8);
    EXPECT_EQ(con.where_x(), 1);
    con.tty_write_char('a');
    con.tty_write_char('b');
    // Backspace moves back without erasing, so the 'b' stays on screen.
    con.tty_write_char(8);
    EXPECT_EQ(con.where_x(), 2);
    con.tty_write_char(13);
    EXPECT_EQ(con.where_x(), 1);
    con.tty_write_char(10);
    EXPECT_EQ(con.where_y(), 2);
    // Columns 11 to 13 of row 3 hold the two letters and the row's own C.
    EXPECT_EQ(rig.row(3).substr(10, 3), "abC");
}

TEST_F(Tty, BellBeepsAndLeavesCursorAndScreen)
{
    con.move_cursor(4, 2);
    std::string before = pc::screen_dump(rig.m);
    con.output().write("\a");
    EXPECT_EQ(rig.host.bells(), 1);
    EXPECT_EQ(con.where_x(), 4);
    EXPECT_EQ(con.where_y(), 2);
    EXPECT_EQ(pc::screen_dump(rig.m), before);
}

TEST_F(Tty, WithoutDirectVideoWritesThroughBios)
{
    // The BIOS path still writes in the current attribute and moves the cursor past the text.
    con.state().direct_video = false;
    con.move_cursor(2, 1);
    con.output().write("ok");
    EXPECT_EQ(rig.row(3).substr(11, 2), "ok");
    EXPECT_EQ(rig.attr(3, 13), 0x1E);
    EXPECT_EQ(con.where_x(), 4);
}

TEST_F(Tty, OutputStreamWritesLongTextAndChecksBreakAfterBatch)
{
    con.set_window(1, 1, 80, 25);
    con.clear_window();
    EXPECT_EQ(con.output().mode(), console::ConsoleStream::Mode::Output);
    // 200 characters in 80 columns fill rows 1 and 2 and 40 columns of row 3.
    con.output().write(std::string(200, '*'));
    EXPECT_EQ(rig.row(1), std::string(80, '*'));
    EXPECT_EQ(rig.row(3).substr(0, 41), std::string(40, '*') + " ");
    con.on_ctrl_break();
    // Break is checked only after the batch, so "more" is written before the exit and ^C appears
    // on the next row.
    EXPECT_THROW(con.output().write_line("more"), console::CtrlCExit);
    EXPECT_EQ(rig.row(3).substr(40, 6), "more  ");
    EXPECT_EQ(rig.row(4).substr(0, 3), "^C ");
}

// --- the line reader ---

struct LineReader : ::testing::Test {
    void SetUp() override
    {
        con.clear_window();
        ASSERT_EQ(con.input().mode(), console::ConsoleStream::Mode::Input);
    }
    Rig rig;
    console::Console& con = rig.start();
};

TEST_F(LineReader, EditsEchoesAndEndsWithCrLf)
{
    rig.host.type_text("abc\bd");
    rig.host.type_word(0x4B00); // Left: an extended key is ignored whole
    rig.host.type_text("\r");
    // Backspace removed c and the Left key was dropped, so the line is abd.
    EXPECT_EQ(con.input().read_line(), "abd");
    EXPECT_EQ(con.input().buffered(), "abd\r\n");
    EXPECT_EQ(rig.row(1).substr(0, 4), "abd ");
    // The high byte holds the row and the low byte the column: after CR LF the cursor is at row 2,
    // column 1.
    EXPECT_EQ(con.where_xy_abs(), (2 << 8) | 1);
}

TEST_F(LineReader, EscErasesAllAndRecallKeysBringBackPreviousLine)
{
    rig.host.type_text("hello\r");
    // Two Ctrl-D copy h and e from the previous line, J takes the third place, and Ctrl-F copies
    // the rest from the fourth, giving heJlo.
    rig.host.type_text("\x04\x04J\x06\r");
    rig.host.type_text("xy");
    rig.host.type_word(0x011B); // ESC
    // Esc erased xy from both the screen and the buffer, leaving only k.
    rig.host.type_text("k\r");
    EXPECT_EQ(con.input().read_line(), "hello");
    EXPECT_EQ(con.input().read_line(), "heJlo");
    EXPECT_EQ(rig.row(2).substr(0, 6), "heJlo ");
    EXPECT_EQ(con.input().read_line(), "k");
    EXPECT_EQ(rig.row(3).substr(0, 3), "k  ");
}

TEST_F(LineReader, LineLimitHoldsForOneLineOnly)
{
    con.set_line_limit(3);
    rig.host.type_text("abcd\r");
    EXPECT_EQ(con.input().read_line(), "abc");
    // The limit returns to 126 after one read, so the next line keeps 126 of its 130 characters.
    EXPECT_EQ(con.line_limit(), 126);
    rig.host.type_text(std::string(130, 'z') + "\r");
    EXPECT_EQ(con.input().read_line(), std::string(126, 'z'));
}

TEST_F(LineReader, CtrlZEndsInputOnlyWhenCheckEofIsOn)
{
    rig.host.type_text("a\x1A" "b\r");
    // With check_eof off, Ctrl-Z is dropped from the line.
    EXPECT_EQ(con.input().read_line(), "ab");
    EXPECT_FALSE(con.input().eof());
    con.state().check_eof = true;
    rig.host.type_text("c\x1A");
    // With check_eof on, Ctrl-Z ends the line without Enter, sets eof and stays in the buffer.
    EXPECT_EQ(con.input().read_line(), "c");
    EXPECT_TRUE(con.input().eof());
    EXPECT_EQ(con.input().buffered(), "c\x1A");
}

TEST(ConsoleStream, UnattachedStreamStaysClosed)
{
    console::ConsoleStream s;
    s.open_output();
    s.write("nothing");
    // A stream without a console ignores open and write, and reads an empty line.
    EXPECT_EQ(s.mode(), console::ConsoleStream::Mode::Closed);
    EXPECT_EQ(s.read_line(), "");
}

TEST(ConsoleStream, AttachResetsStreamAndLineLimit)
{
    Rig rig;
    auto& con = rig.start();
    console::ConsoleStream s;
    con.set_line_limit(5);
    con.attach_console(s);
    // Attaching restores the 126 limit and leaves the stream closed until it is opened.
    EXPECT_EQ(con.line_limit(), 126);
    EXPECT_EQ(s.mode(), console::ConsoleStream::Mode::Closed);
    s.open_output();
    s.write("via s");
    EXPECT_EQ(rig.row(1).substr(0, 5), "via s");
}

} // namespace
