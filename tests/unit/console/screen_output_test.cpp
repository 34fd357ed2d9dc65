// Direct output, the window and its scrolling, colours and map_color,
// frames, saved regions and the cursor, read back from video memory, the
// BIOS data area and the CRT controller.
#include <gtest/gtest.h>

#include "console_rig.h"

namespace {

using console_test::Rig;

struct Output : ::testing::Test {
    Rig rig;
    console::Console& con = rig.start();
};

TEST_F(Output, WriteAtWrapsToNextRowAndLeavesCursor)
{
    // write_at takes row then column. "ABCD" from column 79 of row 3 wraps, so "CD" starts row 4.
    // The empty string at row 10 writes nothing. The cursor stays at (5, 5).
    con.move_cursor_abs(5, 5);
    con.write_at("ABCD", 3, 79, 0x1E);
    con.write_at("", 10, 1, 0x70);
    EXPECT_EQ(rig.row(3).substr(78), "AB");
    EXPECT_EQ(rig.row(4).substr(0, 3), "CD ");
    EXPECT_EQ(rig.attr(4, 2), 0x1E);
    EXPECT_EQ(rig.attr(10, 1), 0x07);
    EXPECT_EQ(con.where_xy_abs(), 0x0505);
}

TEST_F(Output, CharsAttributesAndReadBackTouchOnlyTheirHalf)
{
    // write_chars_at replaces only characters, keeping 0x17. set_attributes_at changes only the
    // attributes of columns 3 to 5 of row 2, leaving 'o' at column 5. read_screen_text reads five
    // characters from row 2, column 1.
    con.write_at("hello", 2, 1, 0x17);
    con.write_chars_at("HE", 2, 1);
    con.set_attributes_at(3, 2, 3, 0x4F);
    EXPECT_EQ(con.read_screen_text(5, 2, 1), "HEllo");
    EXPECT_EQ(rig.attr(2, 1), 0x17);
    EXPECT_EQ(rig.attr(2, 3), 0x4F);
    EXPECT_EQ(rig.attr(2, 5), 0x4F);
    EXPECT_EQ(rig.ch(2, 5), 'o');
}

TEST_F(Output, WriteInWindowIsRelativeAndMapsColour)
{
    // Positions are taken relative to the window's corner at (11, 6), so row 1, column 1 is screen
    // row 6, column 11. With map_colors off the attribute is stored unchanged.
    con.set_window(11, 6, 30, 10);
    con.options().map_colors = false;
    con.write_at_in_window("x", 1, 1, 0x1E);
    // Window row 5, column 25 maps to screen row 10, column 35, past the window's right edge at
    // column 30.
    con.write_at_in_window("y", 5, 25, 0x1E); // not clipped to the window
    EXPECT_EQ(rig.ch(6, 11), 'x');
    EXPECT_EQ(rig.attr(6, 11), 0x1E);
    EXPECT_EQ(rig.ch(10, 35), 'y');
}

TEST_F(Output, MoveScreenWordsHandlesOverlapBothWays)
{
    con.write_at("0123456789", 1, 1, 0x07);
    // Offsets are in bytes, so 4 is two cells. Copying five words rightward over themselves must
    // go from the far end, or "01" would repeat across the range.
    con.move_screen_words({0xB800, 0}, {0xB800, 4}, 5);  // two cells right
    EXPECT_EQ(rig.row(1).substr(0, 10), "0101234789");
    // Moving left copies "01234" from cells 2 to 6 onto cells 0 to 4, leaving "34789" behind.
    con.move_screen_words({0xB800, 4}, {0xB800, 0}, 5);  // and back left
    EXPECT_EQ(rig.row(1).substr(0, 10), "0123434789");
}

TEST(OutputCga, SnowSafeWritesLandInTheRightCells)
{
    Rig rig({pc::Adapter::CGA});
    auto& con = rig.start();
    // On a plain CGA snow checking is on, so writes, attribute changes, reads and the region save
    // and restore all go through the snow-checking path.
    ASSERT_TRUE(con.state().check_snow);
    con.write_at("snow", 1, 1, 0x1F);
    con.set_attributes_at(1, 1, 1, 0x70);
    EXPECT_EQ(con.read_screen_text(4, 1, 1), "snow");
    EXPECT_EQ(rig.attr(1, 1), 0x70);
    EXPECT_EQ(rig.attr(1, 4), 0x1F);
    console::RegionBuffer buf;
    ASSERT_TRUE(con.save_region(1, 1, 4, 1, true, buf));
    con.write_at("xxxx", 1, 1, 0x07);
    con.restore_region(1, 1, 4, 1, true, buf);
    EXPECT_EQ(rig.row(1).substr(0, 5), "snow ");
}

// --- window ---

struct SetWindowCase {
    // One set_window call with 1-based corners, and whether it should be accepted.
    int x1, y1, x2, y2;
    bool taken;
};

TEST_F(Output, SetWindowIgnoresInvalidCorners)
{
    const SetWindowCase cases[] = {
        {1, 1, 80, 25, true},  {5, 3, 5, 3, true},   {0, 1, 10, 10, false},
        {1, 0, 10, 10, false}, {10, 1, 9, 10, false}, {1, 10, 10, 9, false},
        {1, 1, 81, 25, false}, {1, 1, 80, 26, false},
    };
    // Corners must lie within 1..80 and 1..25 with x1 <= x2 and y1 <= y2. A rejected call leaves
    // the 2,2 to 3,3 window, stored zero-based as min x 1 and max y 2.
    for (const auto& c : cases) {
        con.set_window(2, 2, 3, 3);
        con.set_window(c.x1, c.y1, c.x2, c.y2);
        const auto& s = con.state();
        if (c.taken) {
            EXPECT_EQ(s.window_min.x, c.x1 - 1);
            EXPECT_EQ(s.window_max.y, c.y2 - 1);
            // An accepted window is stored zero-based, and the cursor goes to its top-left corner,
            // reported 1-based as row << 8 | column.
            EXPECT_EQ(con.where_xy_abs(), (c.y1 << 8) | c.x1);
        } else {
            EXPECT_EQ(s.window_min.x, 1) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
            EXPECT_EQ(s.window_max.y, 2);
        }
    }
}

class Scrolling : public ::testing::TestWithParam<bool> {
protected:
    // Each case runs with BIOS scrolling on and off. fill_rows fills every row with one letter, A
    // for row 1, as the expectations show. Cleared cells get attribute 0x1F.
    void SetUp() override
    {
        rig.fill_rows();
        con.options().bios_scroll = GetParam();
        con.state().current_attr = 0x1F;
    }
    Rig rig;
    console::Console& con = rig.start();
};

TEST_P(Scrolling, ClearWindowOfOneRowClearsJustThatRowAndHomes)
{
    con.set_window(5, 10, 20, 10);
    con.move_cursor(6, 1);
    con.clear_window();
    // Only columns 5 to 20 of row 10 are blanked. Columns 4 and 21 keep 'J', and rows 9 and 11 are
    // untouched.
    EXPECT_EQ(rig.row(10).substr(3, 18), "J" + std::string(16, ' ') + "J");
    EXPECT_EQ(rig.attr(10, 5), 0x1F);
    EXPECT_EQ(rig.row(9).substr(4, 1), "I");
    EXPECT_EQ(rig.row(11).substr(4, 1), "K");
    EXPECT_EQ(con.where_x(), 1);
    EXPECT_EQ(con.where_y(), 1);
    // The cursor goes home to window (1, 1), which is absolute column 5 of row 10.
    EXPECT_EQ(con.where_xy_abs(), (10 << 8) | 5);
}

TEST_P(Scrolling, ClearToEolStopsAtWindowEdge)
{
    con.set_window(5, 3, 10, 6);
    con.move_cursor(3, 2);
    con.clear_to_eol();
    // From window column 3 of row 2 (absolute column 7 of row 4), blanks run to the window edge at
    // column 10. Column 11 keeps 'D', and the cursor column does not change.
    EXPECT_EQ(rig.row(4).substr(4, 7), "DD    D");
    EXPECT_EQ(con.where_x(), 3);
}

TEST_P(Scrolling, InsertAndDeleteLineWorkFromCursorRowInWindow)
{
    con.set_window(1, 3, 80, 6); // rows C D E F
    con.move_cursor(1, 2);       // on D
    // Inserting at D pushes D and E down and drops F off the window bottom at row 6. Row 7 with G
    // is outside and untouched.
    con.insert_line();
    EXPECT_EQ(rig.column(1, 3, 7), "C DEG");
    con.delete_line();
    // Two deletes remove the blank row and D, pulling E up and leaving two blank rows at the
    // window bottom.
    con.delete_line();
    EXPECT_EQ(rig.column(1, 3, 7), "CE  G");
    EXPECT_EQ(rig.attr(6, 1), 0x1F);
}

TEST_P(Scrolling, ScrollRectangleByLinesOrClearWhenZeroOrTooMany)
{
    // Arguments are x1, y1, x2, y2, lines. Scrolling columns 2 to 3 of rows 1 to 4 up by one moves
    // B, C, D up and blanks row 4. Column 1, column 4 and row 5 are unchanged.
    con.scroll_window_up(2, 1, 3, 4, 1);
    EXPECT_EQ(rig.column(2, 1, 5), "BCD E");
    EXPECT_EQ(rig.column(1, 1, 2) + rig.column(4, 1, 2), "ABAB");
    con.scroll_window_down(2, 1, 3, 4, 2);
    EXPECT_EQ(rig.column(3, 1, 4), "  BC");
    // A line count of 0, or one of 4 or more (here 9) for this four-row rectangle, blanks the
    // whole rectangle instead of scrolling.
    for (int lines : {0, 9}) {
        rig.fill_rows();
        con.scroll_window_up(2, 1, 3, 4, lines);
        EXPECT_EQ(rig.row(4).substr(0, 4), "D  D") << lines;
    }
}

INSTANTIATE_TEST_SUITE_P(BiosAndDirect, Scrolling, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "bios" : "direct"; });

// --- colours ---

TEST_F(Output, TextColourAndBackgroundKeepTheOtherHalf)
{
    con.state().current_attr = 0x1E;
    // 20 is 16 + 4, so the foreground becomes 4 with the blink bit 0x80. The background 0x10 is
    // kept, giving 0x94.
    con.set_text_color(20);
    EXPECT_EQ(con.state().current_attr, 0x10 | 4 | 128);
    con.set_text_color(7);
    EXPECT_EQ(con.state().current_attr, 0x17);
    // Only the low three bits count: 13 gives background 5, so 0x17 becomes 0x57.
    con.set_text_background(13); // only 0-7
    EXPECT_EQ(con.state().current_attr, 0x57);
    con.high_video();
    EXPECT_EQ(con.state().current_attr, 0x5F);
    con.state().current_attr |= 0x80;
    // low_video clears the intensity bit and the blink bit added just before it, so 0xDF becomes
    // 0x57.
    con.low_video();
    EXPECT_EQ(con.state().current_attr, 0x57);
    con.norm_video();
    EXPECT_EQ(con.state().current_attr, con.state().normal_attr);
}

// Expected map_color result for an attribute in a given text mode.
struct MapCase {
    uint8_t mode;
    uint8_t in, out;
};

TEST(MapColor, FollowsModeAndMonochromeRules)
{
    // In mode 7, 0x4E becomes 0x70 and 0x87 becomes 0xF0. Mode 3 passes attributes through. Mode 2
    // turns 0x4A into 0x77.
    const MapCase cases[] = {
        {7, 30, 15},   {7, 78, 112},   {7, 112, 112}, {7, 7, 7},     {7, 0, 0},
        {7, 135, 240}, {7, 0x1F, 0x0F}, {7, 0x71, 0x70}, {3, 30, 30}, {3, 135, 135},
        {2, 30, 0x1F}, {2, 0x4A, 0x77}, {0, 0x02, 0x07},
    };
    for (const auto& c : cases) {
        // Mode 7 cases start on a mono VGA. The others start on a colour VGA and then switch mode.
        Rig rig({pc::Adapter::VGA, true, 25, c.mode == 7});
        auto& con = rig.start();
        if (c.mode != 7)
            con.set_text_mode(c.mode);
        EXPECT_EQ(con.map_color(c.in), c.out) << "mode " << int(c.mode) << " attr " << int(c.in);
    }
}

TEST(MapColor, OffPassesAttributeThrough)
{
    Rig rig({pc::Adapter::MDA});
    auto& con = rig.start();
    // With mapping off, even the mono adapter keeps 78 in map_color and in write_at_in_window.
    con.options().map_colors = false;
    EXPECT_EQ(con.map_color(78), 78);
    con.write_at_in_window("m", 1, 1, 78);
    EXPECT_EQ(rig.attr(1, 1), 78);
}

// --- frames and regions ---

TEST_F(Output, FrameDrawsEdgesAndCentredTitleLeavingInside)
{
    rig.fill_rows();
    // The frame spans columns 3 to 12, leaving eight inner cells on the top row. "Hi" takes two,
    // with three border cells on each side, so it starts at column 7 in the title attribute 0x70.
    con.draw_frame(3, 2, 12, 5, 0x1F, 0x70, "Hi");
    EXPECT_EQ(rig.row(2).substr(2, 10), "\xD5\xCD\xCD\xCDHi\xCD\xCD\xCD\xB8");
    EXPECT_EQ(rig.row(3).substr(2, 10), "\xB3" "CCCCCCCC\xB3");
    EXPECT_EQ(rig.row(5).substr(2, 10), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBE");
    EXPECT_EQ(rig.attr(2, 7), 0x70);
    EXPECT_EQ(rig.attr(2, 6), 0x1F);
    // The inside of the frame keeps the filled letters and their 0x07 attribute.
    EXPECT_EQ(rig.attr(3, 4), 0x07);
}

TEST_F(Output, FrameCutsLongTitleAndWidthTwoIsCorners)
{
    // A six-wide frame has four inner cells, so the title is cut to "ABCD". A two-wide frame is
    // only corners and shows no title.
    con.draw_frame(1, 1, 6, 3, 0x07, 0x07, "ABCDEFGH");
    EXPECT_EQ(rig.row(1).substr(0, 7), "\xD5" "ABCD\xB8 ");
    con.draw_frame(10, 1, 11, 2, 0x07, 0x07, "T");
    EXPECT_EQ(rig.row(1).substr(9, 3), "\xD5\xB8 ");
    EXPECT_EQ(rig.row(2).substr(9, 3), "\xD4\xBE ");
}

TEST_F(Output, SavedRegionIsRowsOfCharAttrPairsAndComesBack)
{
    con.write_at("ab", 2, 3, 0x1E);
    con.write_at("cd", 3, 3, 0x2F);
    console::RegionBuffer buf;
    // save_region takes columns 3 to 4 of rows 2 to 3 as row-by-row character and attribute pairs.
    ASSERT_TRUE(con.save_region(3, 2, 4, 3, true, buf));
    EXPECT_EQ(buf, (console::RegionBuffer{'a', 0x1E, 'b', 0x1E, 'c', 0x2F, 'd', 0x2F}));
    con.draw_frame(1, 1, 10, 5, 0x07, 0x07, "");
    con.write_at("zzzz", 3, 2, 0x07);
    // Restoring puts back only that 2 x 2 block, so the 'z' cells beside it stay. The buffer is
    // left empty afterwards.
    con.restore_region(3, 2, 4, 3, true, buf);
    EXPECT_EQ(rig.row(2).substr(2, 2), "ab");
    EXPECT_EQ(rig.row(3).substr(1, 4), "zcdz");
    EXPECT_EQ(rig.attr(3, 4), 0x2F);
    EXPECT_TRUE(buf.empty());
}

TEST_F(Output, SaveRegionWithoutHeapFailsAndKeepsBuffer)
{
    con.options().heap_free = 10;
    console::RegionBuffer buf{1, 2, 3};
    // Three columns by two rows is six cells, which is 12 bytes. A budget of 10 fails and leaves
    // the old buffer untouched.
    EXPECT_FALSE(con.save_region(1, 1, 3, 2, true, buf)); // 12 bytes
    EXPECT_EQ(buf, (console::RegionBuffer{1, 2, 3}));
    con.options().heap_free = 12;
    EXPECT_TRUE(con.save_region(1, 1, 3, 2, true, buf));
    EXPECT_EQ(buf.size(), 12u);
    con.restore_region(1, 1, 3, 2, true, buf);
    // After the save and restore, heap_free is 12 again, as it was before the pair.
    EXPECT_EQ(con.options().heap_free, 12u);
}

// --- cursor ---

TEST_F(Output, CursorGoesToBiosDataAndCrtController)
{
    con.set_window(11, 6, 30, 10);
    // Window position (3, 2) is absolute column 13, row 7. The BIOS data word and the CRT
    // controller hold it zero-based as (6 << 8) | 12.
    con.move_cursor(3, 2);
    EXPECT_EQ(rig.m.mem().peekw(pc::SEG_BIOS_DATA, pc::bda::CURSOR_POS), (6 << 8) | 12);
    EXPECT_EQ(rig.m.cursor_col(), 12);
    EXPECT_EQ(rig.m.cursor_row(), 6);
    EXPECT_EQ(con.where_x(), 3);
    EXPECT_EQ(con.where_y(), 2);
    EXPECT_EQ(con.where_x_abs(), 13);
    EXPECT_EQ(con.where_y_abs(), 7);
    // The window is 20 columns by 5 rows. Column 21, row 6 and column 0 are all outside it, and
    // each such move leaves the cursor where it was.
    con.move_cursor(21, 1); // outside: ignored
    con.move_cursor(1, 6);
    con.move_cursor(0, 1);
    EXPECT_EQ(con.where_xy_abs(), (7 << 8) | 13);
}

TEST_F(Output, CursorThroughBiosWhenNotDirect)
{
    con.state().direct_video = false;
    // Without direct video the cursor is set through the BIOS. The machine still reports it
    // zero-based as 39, 11.
    con.move_cursor_abs(40, 12);
    EXPECT_EQ(rig.m.cursor_col(), 39);
    EXPECT_EQ(rig.m.cursor_row(), 11);
    EXPECT_EQ(con.where_xy_abs(), (12 << 8) | 40);
}

// Expected cursor shape words for normal, insert and block cursors on one adapter setup.
struct ShapeCase {
    pc::AdapterConfig adapter;
    uint16_t normal, insert, block;
};

TEST(CursorShape, FollowsFontAndMode)
{
    // The 25-row colour VGA uses 0x0607, 0x0507 and 0x0007. Mono uses 0x0B0C, 0x090C and 0x000C.
    // The 8x8-font setups use 0x0507, 0x0307 and 0x0007. Hidden is 0x2000 in every case.
    const ShapeCase cases[] = {
        {{pc::Adapter::VGA}, 0x0607, 0x0507, 0x0007},
        {{pc::Adapter::VGA, true, 25, true}, 0x0B0C, 0x090C, 0x000C},
        {{pc::Adapter::VGA, true, 50}, 0x0507, 0x0307, 0x0007},
        {{pc::Adapter::EGA, true, 43}, 0x0507, 0x0307, 0x0007},
    };
    for (const auto& c : cases) {
        Rig rig(c.adapter);
        auto& con = rig.start();
        con.normal_cursor();
        EXPECT_EQ(con.cursor_shape_word(), c.normal);
        con.insert_cursor();
        EXPECT_EQ(con.cursor_shape_word(), c.insert);
        con.block_cursor();
        EXPECT_EQ(con.cursor_shape_word(), c.block);
        con.hidden_cursor();
        EXPECT_EQ(con.cursor_shape_word(), 0x2000);
        EXPECT_FALSE(rig.m.cursor_visible());
    }
}

TEST_F(Output, CursorStateSavesAndRestoresPositionAndShape)
{
    con.move_cursor_abs(7, 9);
    con.insert_cursor();
    uint16_t pos = 0, shape = 0;
    // The position comes back as row << 8 | column in the same 1-based terms as move_cursor_abs.
    con.save_cursor_state(pos, shape);
    EXPECT_EQ(pos, (9 << 8) | 7);
    con.hidden_cursor();
    con.move_cursor_abs(1, 1);
    con.restore_cursor_state(pos, shape);
    EXPECT_EQ(con.where_xy_abs(), (9 << 8) | 7);
    EXPECT_EQ(con.cursor_start_line(), 5);
    EXPECT_EQ(con.cursor_end_line(), 7);
    con.write_at("Q", 9, 7, 0x07);
    // char_at_cursor reads the character at the restored position, row 9, column 7.
    EXPECT_EQ(con.char_at_cursor(), 'Q');
}

} // namespace
