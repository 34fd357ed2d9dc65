// Start-up and detection: adapter kind, row count and 8x8 flag, snow
// checking per adapter and ROM signature, the attribute and cursor type
// taken at start-up, and mode and font changes.
#include <gtest/gtest.h>

#include "console_rig.h"

namespace {

using console::DisplayKind;
using console_test::Rig;
using pc::Adapter;

// One expected detection result: the zero-based last row (rows minus one), whether the 8x8 font
// flag is in video_mode, whether snow checking is on, and the text segment.
struct DetectCase {
    const char* name;
    pc::AdapterConfig adapter;
    DisplayKind kind;
    int last_row;
    bool font8x8;
    bool check_snow;
    uint16_t segment;
};

// Only the 43- and 50-row cases set the font flag. The mono configurations use segment 0xB000 and
// the rest 0xB800. Snow checking is on only for the plain CGA and the inactive colour EGA. The two
// CGA rows with an extra flag set turn it off.
const DetectCase DETECT_CASES[] = {
    {"vga25", {Adapter::VGA}, DisplayKind::Vga, 24, false, false, 0xB800},
    {"vga43", {Adapter::VGA, true, 43}, DisplayKind::Vga, 42, true, false, 0xB800},
    {"vga50", {Adapter::VGA, true, 50}, DisplayKind::Vga, 49, true, false, 0xB800},
    {"ega43", {Adapter::EGA, true, 43}, DisplayKind::Ega, 42, true, false, 0xB800},
    {"vga_mono", {Adapter::VGA, true, 25, true}, DisplayKind::Vga, 24, false, false, 0xB000},
    {"mda", {Adapter::MDA}, DisplayKind::Mono, 24, false, false, 0xB000},
    {"cga", {Adapter::CGA}, DisplayKind::Cga, 24, false, true, 0xB800},
    {"cga_compaq", {Adapter::CGA, true, 25, false, true}, DisplayKind::Cga, 24, false, false,
     0xB800},
    {"cga_zenith", {Adapter::CGA, true, 25, false, false, true}, DisplayKind::Cga, 24, false,
     false, 0xB800},
    {"mcga", {Adapter::MCGA}, DisplayKind::Mcga, 24, false, false, 0xB800},
    // An EGA or VGA that does not drive the screen: the other adapter is used.
    {"ega_inactive_colour", {Adapter::EGA, false}, DisplayKind::Cga, 24, false, true, 0xB800},
    {"ega_inactive_mono", {Adapter::EGA, false, 25, true}, DisplayKind::Mono, 24, false, false,
     0xB000},
    {"vga_inactive", {Adapter::VGA, false}, DisplayKind::Vga, 24, false, false, 0xB800},
};

class DetectTest : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTest, FindsAdapterRowsAndSnow)
{
    const DetectCase& c = GetParam();
    Rig rig(c.adapter);
    // An inactive card must not lend its row count to the screen in use.
    if (!c.adapter.active)
        rig.m.mem().poke(pc::SEG_BIOS_DATA, pc::bda::ROWS_MINUS_1, 42);
    const auto& s = rig.start().state();
    EXPECT_EQ(s.display_kind, c.kind);
    EXPECT_EQ(s.last_row, c.last_row);
    EXPECT_EQ((s.video_mode & console::FONT8X8_FLAG) != 0, c.font8x8);
    EXPECT_EQ(s.check_snow, c.check_snow);
    EXPECT_EQ(s.video_segment, c.segment);
    // Detection also sets the window to the whole screen: x up to 79 and y up to the last row.
    EXPECT_EQ(s.window_max.y, c.last_row);
    EXPECT_EQ(s.window_max.x, 79);
}

INSTANTIATE_TEST_SUITE_P(Adapters, DetectTest, ::testing::ValuesIn(DETECT_CASES),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Detect, RomSignatureMustMatchExactly)
{
    Rig rig({Adapter::CGA});
    const char sig[] = "Compaq";
    // Six bytes are written at 0xFFFE:000A through 000F. They are not accepted as a matching
    // signature, so the machine is not snow-free and snow checking stays on.
    for (int i = 0; i < 6; ++i)
        rig.m.mem().poke(0xFFFE, uint16_t(0x0A + i), uint8_t(sig[i]));
    auto& con = rig.start();
    EXPECT_FALSE(con.state().snow_free_machine);
    EXPECT_TRUE(con.state().check_snow);
}

TEST(Detect, RowCountsOtherThan43Or50LeaveTheFontFlagClear)
{
    Rig rig({Adapter::VGA});
    auto& con = rig.start();
    // 27 in the BIOS rows byte means 28 rows. Redetection takes that row count but sets no 8x8
    // flag.
    rig.m.mem().poke(pc::SEG_BIOS_DATA, pc::bda::ROWS_MINUS_1, 27);
    con.redetect_video();
    EXPECT_EQ(con.state().last_row, 27);
    EXPECT_FALSE(con.font8x8_active());
}

TEST(Detect, RedetectOverridesCheckSnowAndResetsWindow)
{
    Rig rig({Adapter::VGA});
    auto& con = rig.start();
    con.state().check_snow = true;
    con.set_window(10, 5, 20, 8);
    // Redetection recomputes check_snow (off on a VGA) and resets the window to the full 80 x 25
    // screen.
    con.redetect_video();
    EXPECT_FALSE(con.state().check_snow);
    EXPECT_EQ(con.state().window_min.x, 0);
    EXPECT_EQ(con.state().window_min.y, 0);
    EXPECT_EQ(con.state().window_max.y, 24);
}

TEST(Detect, GraphicsModeIsNotTextAndPageMovesSegment)
{
    Rig rig;
    auto& con = rig.start();
    // Page 1 starts 0x1000 bytes further on, which is 0x100 paragraphs, so the segment becomes
    // 0xB900.
    con.set_active_page(1);
    EXPECT_EQ(con.state().active_page, 1);
    EXPECT_EQ(con.state().video_segment, 0xB800 + 0x1000 / 16);
    pc::Regs r;
    r.ax = 0x0013; // 320x200 graphics
    // Switching to mode 0x13 through INT 10h behind the console's back is still seen by
    // current_mode, and text_mode_ok goes false.
    rig.m.int10(r);
    EXPECT_EQ(con.current_mode(), 0x13);
    EXPECT_FALSE(con.state().text_mode_ok);
}

TEST(Startup, TakesAttributeUnderCursorWithoutBlink)
{
    Rig rig;
    // Offset 1 is the attribute byte of the top-left cell, where the cursor sits at start-up.
    // Dropping bit 7 turns 0x9E into 0x1E for both current and normal attribute.
    rig.m.mem().poke(0xB800, 1, 0x9E); // blinking yellow on blue at the cursor
    auto& con = rig.start();
    EXPECT_EQ(con.state().current_attr, 0x1E);
    EXPECT_EQ(con.state().normal_attr, 0x1E);
    EXPECT_TRUE(con.state().check_break);
    EXPECT_FALSE(con.state().check_eof);
    EXPECT_TRUE(con.state().direct_video);
}

// The cursor-type word in the BIOS data area before start-up, and the word start-up should leave
// there, on a mono or colour VGA.
struct CursorTypeCase {
    bool mono;
    uint16_t before, after;
};

TEST(Startup, RepairsCursorTypeInBiosData)
{
    // A mono 0x0607 becomes 0x0B0C, and 0x0067 becomes 0x0607 on both kinds. 0x0607 on colour and
    // 0x0B0C on mono stay as they are.
    const CursorTypeCase cases[] = {
        {true, 0x0607, 0x0B0C}, {false, 0x0067, 0x0607}, {false, 0x0607, 0x0607},
        {true, 0x0067, 0x0607}, {true, 0x0B0C, 0x0B0C},
    };
    for (const auto& c : cases) {
        Rig rig({Adapter::VGA, true, 25, c.mono});
        rig.m.mem().pokew(pc::SEG_BIOS_DATA, pc::bda::CURSOR_TYPE, c.before);
        rig.start();
        EXPECT_EQ(rig.m.mem().peekw(pc::SEG_BIOS_DATA, pc::bda::CURSOR_TYPE), c.after)
            << std::hex << c.before << " mono " << c.mono;
    }
}

TEST(Modes, EightByEightFontOnVgaGivesFiftyRowsAndBack)
{
    Rig rig({Adapter::VGA});
    auto& con = rig.start();
    // Adding 256 to mode 3 asks for the 8x8 font. The VGA gives 50 rows, sets bit 0 of the EGA
    // info byte, uses cursor 0x0507 and stretches the window to row 49.
    con.set_text_mode(3 + 256);
    EXPECT_EQ(con.state().last_row, 49);
    EXPECT_TRUE(con.font8x8_active());
    EXPECT_EQ(rig.m.mem().peek(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO) & 1, 1);
    EXPECT_EQ(con.cursor_shape_word(), 0x0507);
    EXPECT_EQ(con.state().window_max.y, 49);

    con.set_text_mode(3);
    EXPECT_EQ(con.state().last_row, 24);
    EXPECT_FALSE(con.font8x8_active());
    EXPECT_EQ(rig.m.mem().peek(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO) & 1, 0);
}

TEST(Modes, FontSelectionIsIgnoredBelowEga)
{
    Rig rig({Adapter::CGA});
    auto& con = rig.start();
    // On a CGA the request changes neither the row count nor the 0x0607 cursor.
    con.select_font8x8(true);
    EXPECT_EQ(con.state().last_row, 24);
    EXPECT_EQ(con.cursor_shape_word(), 0x0607);
}

} // namespace
