// Text console: window operations on video memory, writing, colours, keys.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>

#include "platform/crt.h"
#include "platform/host/headless.h"

namespace {

// Members are built in declaration order, and each one takes the ones before it: the headless host
// and fake clock drive the Machine, and the Crt writes into that Machine's video memory.
struct CrtTest : ::testing::Test {
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    pc::Crt crt{m};

    // Every row gets its own letter ('A' for row 0) in attribute 0x1E, so
    // that any cell moved or blanked by mistake shows.
    void fill_screen()
    {
        for (int r = 0; r < m.screen_rows(); ++r)
            for (int c = 0; c < m.screen_columns(); ++c) {
                // Each cell is two bytes, character then attribute, stored row by row. For
                // example, row 1, column 2 on an 80-column screen starts at offset (80 + 2) * 2 =
                // 164.
                auto off = uint16_t((r * m.screen_columns() + c) * 2);
                m.mem().poke(m.screen_segment(), off, uint8_t('A' + r));
                m.mem().poke(m.screen_segment(), uint16_t(off + 1), 0x1E);
            }
    }
    static std::string row_of(char ch) { return std::string(80, ch); }
    // row and cols take 0-based absolute rows. Crt::window takes 1-based absolute coordinates, and
    // go_to takes 1-based coordinates relative to the window.
    std::string row(int r0) const { return pc::screen_row(m, r0); }
    // Columns [from, to) of a 0-based row.
    std::string cols(int r0, int from, int to) const
    {
        return row(r0).substr(size_t(from), size_t(to - from));
    }
};

TEST_F(CrtTest, StartsWithWholeScreenWindowAndGreyOnBlack)
{
    // Window edges are 1-based and inclusive, so the default screen spans 1..80 by 1..25.
    EXPECT_EQ(crt.window_left(), 1);
    EXPECT_EQ(crt.window_top(), 1);
    EXPECT_EQ(crt.window_right(), 80);
    EXPECT_EQ(crt.window_bottom(), 25);
    EXPECT_EQ(crt.text_attr(), 0x07);

    pc::HeadlessHost tall_host;
    // A machine set up with 50 rows gets a default window bottom of 50, so the initial window
    // follows the screen height.
    pc::Machine tall{tall_host, clock, {pc::Adapter::VGA, true, 50}};
    pc::Crt tall_crt{tall};
    EXPECT_EQ(tall_crt.window_bottom(), 50);
}

TEST_F(CrtTest, InvalidWindowIsIgnored)
{
    crt.window(5, 3, 40, 20);
    crt.go_to(2, 2);
    // Each tuple breaks exactly one rule: a left or top below 1, a right past 80, a bottom past
    // 25, or a right or bottom before its left or top. No call may change the window or move the
    // cursor.
    for (auto [x1, y1, x2, y2] : {std::tuple{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25},
                                   {1, 1, 80, 26}, {10, 1, 9, 25}, {1, 10, 80, 9}}) {
        crt.window(x1, y1, x2, y2);
        EXPECT_EQ(crt.window_left(), 5);
        EXPECT_EQ(crt.window_top(), 3);
        EXPECT_EQ(crt.window_right(), 40);
        EXPECT_EQ(crt.window_bottom(), 20);
    }
    // where_col and where_row are relative to the window, so they still read (2, 2) after the
    // rejected calls.
    EXPECT_EQ(crt.where_col(), 2);
    EXPECT_EQ(crt.where_row(), 2);
}

TEST_F(CrtTest, ClearWindowOfOneRowBlanksOnlyThatRowAndHomesCursor)
{
    fill_screen();
    crt.window(1, 3, 80, 3);
    crt.set_text_attr(0x70);
    crt.go_to(40, 1);
    crt.clear_window();

    EXPECT_EQ(row(1), row_of('B'));
    EXPECT_EQ(row(2), row_of(' '));
    EXPECT_EQ(row(3), row_of('D'));
    for (int c = 0; c < 80; ++c)
        EXPECT_EQ(pc::screen_attr(m, 2, c), 0x70) << "column " << c;
    // The machine cursor is absolute and 0-based. The window's home (1, 1) at column 1, row 3 is
    // therefore (0, 2).
    EXPECT_EQ(m.cursor_col(), 0);
    EXPECT_EQ(m.cursor_row(), 2);
}

TEST_F(CrtTest, ClearToEolStopsAtWindowRightEdgeAndKeepsCursor)
{
    fill_screen();
    crt.window(10, 5, 30, 10);
    // The attribute change after go_to shows that clear_to_eol uses the current attribute, not the
    // one set when the cursor moved.
    crt.go_to(5, 2); // absolute column 14, row 6 (1-based)
    crt.set_text_attr(0x4F);
    crt.clear_to_eol();

    EXPECT_EQ(cols(5, 0, 13), std::string(13, 'F'));
    // Cells from 0-based column 13 through 29 are cleared, stopping at the window's right edge
    // (1-based 30). That is 17 cells.
    EXPECT_EQ(cols(5, 13, 30), std::string(17, ' '));
    EXPECT_EQ(cols(5, 30, 80), std::string(50, 'F'));
    EXPECT_EQ(pc::screen_attr(m, 5, 13), 0x4F);
    EXPECT_EQ(pc::screen_attr(m, 5, 29), 0x4F);
    EXPECT_EQ(pc::screen_attr(m, 5, 30), 0x1E);
    EXPECT_EQ(row(4), row_of('E'));
    EXPECT_EQ(row(6), row_of('G'));
    EXPECT_EQ(crt.where_col(), 5);
    EXPECT_EQ(crt.where_row(), 2);
}

// The editor inserts and deletes text rows with the window ending at row
// 24 so that the status row stays where it is.
TEST_F(CrtTest, InsertRowInWindowEndingAtRow24LeavesStatusRow)
{
    fill_screen();
    crt.window(1, 1, 80, 24);
    crt.go_to(7, 3);
    crt.set_text_attr(0x17);
    // A blank row opens at window row 3 (0-based row 2) in attribute 0x17. The rows below move
    // down inside the window, and the window's last row (0-based 23) is pushed out.
    crt.insert_row();

    EXPECT_EQ(row(1), row_of('B'));
    EXPECT_EQ(row(2), row_of(' '));
    EXPECT_EQ(pc::screen_attr(m, 2, 0), 0x17);
    EXPECT_EQ(pc::screen_attr(m, 2, 79), 0x17);
    for (int r = 3; r < 24; ++r)
        EXPECT_EQ(row(r), row_of(char('A' + r - 1))) << "row " << r;
    EXPECT_EQ(row(24), row_of('Y')); // row 25, untouched
    EXPECT_EQ(crt.where_col(), 7);
    EXPECT_EQ(crt.where_row(), 3);
}

TEST_F(CrtTest, DeleteRowInWindowEndingAtRow24LeavesStatusRow)
{
    fill_screen();
    crt.window(1, 1, 80, 24);
    crt.go_to(1, 3);
    // Window row 3 is removed: the rows after it move up one and the window's last row is blanked.
    crt.delete_row();

    EXPECT_EQ(row(1), row_of('B'));
    for (int r = 2; r < 23; ++r)
        EXPECT_EQ(row(r), row_of(char('A' + r + 1))) << "row " << r;
    EXPECT_EQ(row(23), row_of(' '));
    // The blank row uses 0x07, the attribute the Crt starts with, since this test sets none.
    EXPECT_EQ(pc::screen_attr(m, 23, 0), 0x07);
    EXPECT_EQ(row(24), row_of('Y'));
    EXPECT_EQ(crt.where_row(), 3);
}

TEST_F(CrtTest, RowScrollsStayInsideANarrowWindow)
{
    fill_screen();
    // The window spans absolute columns 11..20 (0-based 10..19) and rows 3..6 (0-based 2..5). Both
    // scrolls must move only those cells.
    crt.window(11, 3, 20, 6);
    crt.go_to(1, 2);
    crt.delete_row();
    crt.go_to(1, 1);
    crt.insert_row();

    // Window rows C D E F lost D, then gained a blank on top; outside the
    // window's columns 10..19 (0-based) nothing moved.
    EXPECT_EQ(cols(2, 10, 20), std::string(10, ' '));
    EXPECT_EQ(cols(3, 10, 20), std::string(10, 'C'));
    EXPECT_EQ(cols(4, 10, 20), std::string(10, 'E'));
    EXPECT_EQ(cols(5, 10, 20), std::string(10, 'F'));
    for (int r = 2; r <= 5; ++r) {
        EXPECT_EQ(cols(r, 0, 10), std::string(10, char('A' + r)));
        EXPECT_EQ(cols(r, 20, 80), std::string(60, char('A' + r)));
    }
    EXPECT_EQ(row(6), row_of('G'));
}

TEST_F(CrtTest, WriteWrapsAtRightEdgeAndScrollsAtWindowBottom)
{
    fill_screen();
    // In 0-based terms the window is columns 2..6 and rows 1..3.
    crt.window(3, 2, 7, 4); // 5 columns by 3 rows
    crt.clear_window();
    crt.set_text_attr(0x2A);
    // Seventeen characters: "abcde", "fghij" and "klmno" fill the three rows. Putting 'o' in the
    // last cell scrolls once, leaving a blank bottom row in attribute 0x2A, and "pq" starts that
    // row.
    crt.write("abcdefghijklmnopq");

    // 15 cells fill the window; writing into its last cell scrolled once,
    // the rest lands on the bottom row.
    EXPECT_EQ(cols(1, 2, 7), "fghij");
    EXPECT_EQ(cols(2, 2, 7), "klmno");
    EXPECT_EQ(cols(3, 2, 7), "pq   ");
    EXPECT_EQ(pc::screen_attr(m, 3, 2), 0x2A);
    EXPECT_EQ(pc::screen_attr(m, 3, 4), 0x2A); // the row the scroll opened
    EXPECT_EQ(cols(1, 0, 2), "BB");
    EXPECT_EQ(cols(1, 7, 80), std::string(73, 'B'));
    EXPECT_EQ(row(0), row_of('A'));
    EXPECT_EQ(row(4), row_of('E'));
    // The cursor sits just after 'q', at window column 3, row 3. That is absolute 0-based column 2
    // + 2 = 4 and row 1 + 2 = 3.
    EXPECT_EQ(crt.where_col(), 3);
    EXPECT_EQ(crt.where_row(), 3);
    EXPECT_EQ(m.cursor_col(), 4);
    EXPECT_EQ(m.cursor_row(), 3);
}

TEST_F(CrtTest, ControlCharactersMoveTheCursorOrRing)
{
    crt.window(11, 1, 20, 2);
    crt.clear_window();
    // A backspace at the left edge leaves the cursor there. The second backspace steps back over
    // 'b' so 'X' overwrites it. BEL rings the host and takes no cell.
    crt.write("\bab\bX\a");
    EXPECT_EQ(cols(0, 10, 13), "aX ");
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(crt.where_col(), 3);

    crt.write("\nY"); // line feed keeps the column
    EXPECT_EQ(cols(1, 10, 14), "  Y ");
    crt.write("\rZ"); // carriage return goes to the left edge
    EXPECT_EQ(cols(1, 10, 14), "Z Y ");
    // A line feed on the window's bottom row scrolls the window up instead of moving down. The
    // column stays 2.
    crt.write("\n"); // at the bottom: the window scrolls
    EXPECT_EQ(cols(0, 10, 14), "Z Y ");
    EXPECT_EQ(cols(1, 10, 14), "    ");
    EXPECT_EQ(crt.where_col(), 2);
    EXPECT_EQ(crt.where_row(), 2);
}

TEST_F(CrtTest, EveryOtherByteIsWrittenAsACell)
{
    // The explicit length keeps the leading NUL from ending the string. NUL, 0x01, ESC, 0xFF and
    // tab are each stored as a glyph and advance one column, so five cells leave where_col at 6.
    crt.write(std::string_view("\x00\x01\x1B\xFF", 4));
    crt.write_char(9);
    EXPECT_EQ(pc::screen_char(m, 0, 0), 0x00);
    EXPECT_EQ(pc::screen_char(m, 0, 1), 0x01);
    EXPECT_EQ(pc::screen_char(m, 0, 2), 0x1B);
    EXPECT_EQ(pc::screen_char(m, 0, 3), 0xFF);
    EXPECT_EQ(pc::screen_char(m, 0, 4), 0x09);
    EXPECT_EQ(crt.where_col(), 6);
}

TEST_F(CrtTest, ColoursMakeTheAttribute)
{
    struct Case {
        uint8_t before;
        int fg, bg; // -1: not set
        uint8_t after;
    };
    // text_color puts fg mod 16 in the low nibble and sets bit 0x80 only when fg is 16 or more.
    // text_background puts bg mod 8 in bits 4..6. For example, 20 on 0x07 gives 4 plus blink,
    // which is 0x84.
    const Case cases[] = {
        {0x07, 20, -1, 0x84},   // 16 and above: modulo 16, blinking
        {0x17, 15, -1, 0x1F},   // background kept
        {0x9F, 14, -1, 0x1E},   // a plain colour ends blinking
        {0x8F, -1, 14, 0xEF},   // background modulo 8, blink and text kept
        {0x07, 15, 7, 0x7F},
        {0x07, 31, 1, 0x9F},
    };
    for (const auto& c : cases) {
        crt.set_text_attr(c.before);
        if (c.fg >= 0)
            crt.text_color(c.fg);
        if (c.bg >= 0)
            crt.text_background(c.bg);
        EXPECT_EQ(crt.text_attr(), c.after) << "fg " << c.fg << " bg " << c.bg;
    }
}

TEST_F(CrtTest, ExtendedKeyReadsAsZeroThenScanCode)
{
    // Key words carry the scan code in the high byte and the character in the low byte. 0x4800 has
    // character 0, so read_key returns 0 first and keeps 0x48 = 72 for the next call.
    host.type_word(0x4800); // Up
    host.type_text("a");
    EXPECT_EQ(crt.read_key(), 0);
    EXPECT_TRUE(crt.key_pressed());
    EXPECT_EQ(crt.read_key(), 72);
    EXPECT_EQ(crt.read_key(), 'a');
    EXPECT_FALSE(crt.key_pressed());
}

TEST_F(CrtTest, KeyPressedSeesPendingScanWithEmptyKeyboard)
{
    host.type_word(0x3B00); // F1
    EXPECT_EQ(crt.read_key(), 0);
    // The host queue is already empty, so the scan code is held inside the Crt, and key_pressed
    // must still report it.
    EXPECT_EQ(host.pending(), 0u);
    EXPECT_TRUE(crt.key_pressed());
    EXPECT_EQ(crt.read_key(), 59);
    EXPECT_FALSE(crt.key_pressed());
}

TEST_F(CrtTest, PlainAndCtrlBreakKeysReadAsOneCharacter)
{
    host.type_word(0x1E01); // Ctrl-A
    // An all-zero word reads as the single character 3, not as a 0 followed by a scan code.
    host.type_word(0x0000); // Ctrl-Break
    host.type_word(0x1C0D); // Enter
    EXPECT_EQ(crt.read_key(), 1);
    EXPECT_EQ(crt.read_key(), 3);
    EXPECT_EQ(crt.read_key(), 13);
    EXPECT_FALSE(crt.key_pressed());
}

TEST_F(CrtTest, GoToOutsideTheWindowIsIgnored)
{
    crt.window(10, 5, 30, 10); // 21 columns by 6 rows
    // (21, 6) is the window's bottom-right cell, absolute 0-based (29, 9).
    crt.go_to(21, 6);
    EXPECT_EQ(m.cursor_col(), 29);
    EXPECT_EQ(m.cursor_row(), 9);
    // Each position lies outside 1..21 by 1..6, so the cursor must stay at (21, 6).
    for (auto [col, row] : {std::pair{0, 1}, {1, 0}, {22, 1}, {1, 7}, {-3, 2}}) {
        crt.go_to(col, row);
        EXPECT_EQ(crt.where_col(), 21) << col << "," << row;
        EXPECT_EQ(crt.where_row(), 6) << col << "," << row;
    }
    crt.go_to(1, 1);
    EXPECT_EQ(m.cursor_col(), 9);
    EXPECT_EQ(m.cursor_row(), 4);
}

} // namespace
