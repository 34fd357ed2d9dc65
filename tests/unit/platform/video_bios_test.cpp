// Video BIOS: scrolling and teletype output on the text screen.
#include <gtest/gtest.h>

#include "platform/host/headless.h"

namespace {

// Each test gets a fresh machine. host and clock are declared before m because members are built
// in declaration order, and m's initialiser uses both.
struct VideoBiosTest : ::testing::Test {
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};

    // Loads AX to DX and issues the video interrupt. Registers that are not passed keep the values
    // Regs is constructed with.
    void call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0)
    {
        pc::Regs r;
        r.ax = ax;
        r.bx = bx;
        r.cx = cx;
        r.dx = dx;
        m.int10(r);
    }
    void put_text(int row, const char* text)
    {
        // AH=02 positions the cursor. The row goes into DH, column 0 into DL, and BX=0 selects
        // page 0.
        call(0x0200, 0, 0, uint16_t(row << 8));
        for (const char* p = text; *p; ++p)
            call(uint16_t(0x0E00 | uint8_t(*p)));
    }
};

TEST_F(VideoBiosTest, PowersOnAsColourVgaInMode3)
{
    EXPECT_EQ(m.video_mode(), 3);
    EXPECT_EQ(m.screen_segment(), pc::SEG_COLOUR);
    EXPECT_EQ(m.screen_columns(), 80);
    EXPECT_EQ(m.screen_rows(), 25);
    // The cursor shape is read from the BIOS data area at segment 0x40, not from the machine
    // object.
    EXPECT_EQ(m.mem().peekw(0x40, pc::bda::CURSOR_TYPE), 0x0607);
}

TEST_F(VideoBiosTest, TeletypeWritesAdvancesAndScrollsAtBottom)
{
    put_text(0, "top");
    put_text(24, "bottom");
    call(0x0E0D);
    // CR first returns to column 0. The line feed on row 24 then moves "bottom" up to row 23,
    // blanks row 24 and pulls the empty row 1 into row 0, which erases "top".
    call(0x0E0A); // line feed on the last row scrolls the screen up
    EXPECT_EQ(pc::screen_row(m, 23).substr(0, 6), "bottom");
    EXPECT_EQ(pc::screen_row(m, 24), std::string(80, ' '));
    EXPECT_EQ(pc::screen_row(m, 0).substr(0, 3), "   ");
    EXPECT_EQ(m.cursor_row(), 24);
    EXPECT_EQ(m.cursor_col(), 0);
}

TEST_F(VideoBiosTest, TeletypeBellBeepsWithoutMovingTheCursor)
{
    // DX=0x0305 sets row 3, column 5. The bell that follows must leave both unchanged and write
    // nothing there.
    call(0x0200, 0, 0, 0x0305);
    call(0x0E07);
    EXPECT_EQ(host.bells(), 1);
    EXPECT_EQ(m.cursor_row(), 3);
    EXPECT_EQ(m.cursor_col(), 5);
    EXPECT_EQ(pc::screen_char(m, 3, 5), ' ');
}

TEST_F(VideoBiosTest, ScrollWindowUpAndDownFillsWithAttribute)
{
    for (int r = 0; r < 5; ++r)
        put_text(r, std::string(1, char('A' + r)).c_str());
    // Only rows 1 to 3 move. C and D each rise one row, row 3 is filled with blanks in attribute
    // 1Eh from BH, and rows 0 and 4 stay as they were.
    call(0x0601, 0x1E00, 0x0100, 0x0310); // up one line, rows 1-3, columns 0-16
    EXPECT_EQ(pc::screen_char(m, 0, 0), 'A');
    EXPECT_EQ(pc::screen_char(m, 1, 0), 'C');
    EXPECT_EQ(pc::screen_char(m, 2, 0), 'D');
    EXPECT_EQ(pc::screen_char(m, 3, 0), ' ');
    EXPECT_EQ(pc::screen_attr(m, 3, 0), 0x1E);
    EXPECT_EQ(pc::screen_char(m, 4, 0), 'E');
    // CX=0 and DX=0x184F span row 0, column 0 to row 24, column 79, so every cell is blanked.
    call(0x0700, 0x0700, 0x0000, 0x184F); // AL=0 clears the whole rectangle
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(pc::screen_row(m, r), std::string(80, ' ')) << "row " << r;
}

TEST_F(VideoBiosTest, WriteCellRepeatsWithoutMovingCursor)
{
    call(0x0200, 0, 0, 0x0A4E); // row 10, column 78
    // The three cells continue in screen order past column 79, so the third lands on row 11,
    // column 0. The cursor stays at column 78.
    call(0x0958, 0x0071, 3);    // 'X' three times, attribute 71h: wraps to row 11
    EXPECT_EQ(pc::screen_char(m, 10, 78), 'X');
    EXPECT_EQ(pc::screen_char(m, 10, 79), 'X');
    EXPECT_EQ(pc::screen_char(m, 11, 0), 'X');
    EXPECT_EQ(pc::screen_attr(m, 11, 0), 0x71);
    EXPECT_EQ(m.cursor_col(), 78);
    // AH=08 reads back the cell under the cursor, still at row 10, column 78: AL gets the
    // character and AH the attribute.
    pc::Regs r;
    r.ax = 0x0800;
    m.int10(r);
    EXPECT_EQ(r.al(), 'X');
    EXPECT_EQ(r.ah(), 0x71);
}

} // namespace

namespace {

TEST(VideoBiosMono, MonochromeAdapterShows25RowsInMode7)
{
    pc::HeadlessHost host(false);
    pc::FakeClock clock;
    pc::AdapterConfig mda;
    mda.kind = pc::Adapter::MDA;
    mda.mono = true;
    // With an MDA adapter set to mono, the machine starts in mode 7 and uses the monochrome
    // segment, yet keeps 25 rows.
    pc::Machine m{host, clock, mda};
    EXPECT_EQ(m.video_mode(), 7);
    EXPECT_EQ(m.screen_segment(), pc::SEG_MONO);
    EXPECT_EQ(m.screen_rows(), 25);
    pc::Regs r;
    r.ax = 0x0200;
    r.dx = 0x1800; // row 24
    m.int10(r);
    // Teletype at row 24, column 0 only advances to column 1; it does not scroll, because the
    // cursor is not at the end of the last row.
    r.ax = 0x0E41;
    m.int10(r);
    EXPECT_EQ(pc::screen_char(m, 24, 0), 'A');
    EXPECT_EQ(m.cursor_row(), 24);
    EXPECT_EQ(m.cursor_col(), 1);
}

} // namespace
