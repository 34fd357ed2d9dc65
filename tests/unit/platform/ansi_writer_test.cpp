// ANSI writer: the exact bytes sent for a frame, its changes and the cursor.
#include <gtest/gtest.h>

#include "platform/host/ansi_writer.h"

namespace {

using pc::AnsiWriter;
using pc::Cell;
using pc::CursorShape;
using pc::Frame;

const std::string CLEAR = "\x1b[0m\x1b[H\x1b[2J";

// A small screen of blanks in light grey on black with the cursor off, so
// that only the cells a test changes produce output.
Frame blank_frame(int rows = 2, int cols = 3)
{
    Frame f(rows, cols);
    f.cursor.visible = false;
    return f;
}

struct AnsiWriterTest : ::testing::Test {
    AnsiWriter writer{pc::DisplayStyle{true, true}};
    Frame frame = blank_frame();

    // Send the blank frame, so that the next render sends differences only.
    void settle() { writer.render(frame); }
};

TEST_F(AnsiWriterTest, FirstFrameClearsAndSendsEveryCell)
{
    std::string out = writer.render(frame);
    EXPECT_EQ(out, CLEAR + "\x1b[0;37;40m   \x1b[2;1H   \x1b[?25l");
}

TEST_F(AnsiWriterTest, UnchangedFrameSendsNothing)
{
    settle();
    EXPECT_EQ(writer.render(frame), "");
}

TEST_F(AnsiWriterTest, OnlyChangedCellsAreSent)
{
    settle();
    frame.at(1, 1) = Cell{'X', 0x1E};
    EXPECT_EQ(writer.render(frame), "\x1b[2;2H\x1b[0;93;44mX");
}

TEST_F(AnsiWriterTest, NeighbouringCellsShareOneMoveAndOneColour)
{
    settle();
    frame.at(0, 0) = Cell{'a', 0x4F};
    frame.at(0, 1) = Cell{'b', 0x4F};
    EXPECT_EQ(writer.render(frame), "\x1b[1;1H\x1b[0;97;41mab");
}

TEST_F(AnsiWriterTest, ColourIsNotRepeatedAcrossFrames)
{
    settle();
    frame.at(0, 0) = Cell{'a', 0x4F};
    writer.render(frame);
    frame.at(1, 2) = Cell{'b', 0x4F};
    EXPECT_EQ(writer.render(frame), "\x1b[2;3Hb");
}

TEST_F(AnsiWriterTest, AfterTheLastColumnTheCursorIsMovedExplicitly)
{
    settle();
    frame.at(0, 2) = Cell{'a', 0x07};
    frame.at(1, 0) = Cell{'b', 0x07};
    // The terminal's cursor waits to wrap after column 3: never rely on it.
    EXPECT_EQ(writer.render(frame), "\x1b[1;3Ha\x1b[2;1Hb");
}

TEST_F(AnsiWriterTest, InvalidateAndNewSizeRepaintEverything)
{
    settle();
    writer.invalidate();
    EXPECT_EQ(writer.render(frame).rfind(CLEAR, 0), 0u);
    Frame bigger = blank_frame(3, 3);
    std::string out = writer.render(bigger);
    EXPECT_EQ(out.rfind(CLEAR, 0), 0u);
    EXPECT_NE(out.find("\x1b[3;1H   "), std::string::npos);
}

TEST_F(AnsiWriterTest, CursorShapePlaceAndVisibility)
{
    settle();
    frame.cursor = {1, 2, true, CursorShape::Underline};
    EXPECT_EQ(writer.render(frame), "\x1b[3 q\x1b[2;3H\x1b[?25h");
    frame.cursor.col = 0;
    EXPECT_EQ(writer.render(frame), "\x1b[2;1H");
    frame.cursor.shape = CursorShape::Block;
    EXPECT_EQ(writer.render(frame), "\x1b[1 q");
    frame.cursor.visible = false;
    EXPECT_EQ(writer.render(frame), "\x1b[?25l");
    // Outside the frame (a terminal smaller than the screen): hidden.
    frame.cursor = {5, 0, true, CursorShape::Block};
    EXPECT_EQ(writer.render(frame), "");
}

TEST_F(AnsiWriterTest, CursorReturnsToItsPlaceAfterDrawing)
{
    frame.cursor = {0, 0, true, CursorShape::Underline};
    settle();
    frame.at(1, 1) = Cell{'z', 0x07};
    EXPECT_EQ(writer.render(frame), "\x1b[2;2Hz\x1b[1;1H");
}

struct SgrCase {
    uint8_t attr;
    const char* colour;
    const char* mono;
};

TEST(AnsiWriterSgr, PcAttributesInColourAndMonochrome)
{
    const SgrCase cases[] = {
        {0x07, "\x1b[0;37;40m", "\x1b[0m"},      // light grey on black / normal
        {0x01, "\x1b[0;34;40m", "\x1b[0;4m"},    // blue / underline
        {0x09, "\x1b[0;94;40m", "\x1b[0;1;4m"},  // light blue / bright underline
        {0x0F, "\x1b[0;97;40m", "\x1b[0;1m"},    // white / bright
        {0x06, "\x1b[0;33;40m", "\x1b[0m"},      // brown
        {0x03, "\x1b[0;36;40m", "\x1b[0m"},      // cyan
        {0x05, "\x1b[0;35;40m", "\x1b[0m"},      // magenta
        {0x70, "\x1b[0;30;47m", "\x1b[0;7m"},    // black on light grey / reverse
        {0xF0, "\x1b[0;30;47;5m", "\x1b[0;7;5m"}, // reverse, blinking
        {0x87, "\x1b[0;37;40;5m", "\x1b[0;5m"},  // blinking
        {0xCE, "\x1b[0;93;41;5m", "\x1b[0;1;5m"}, // yellow on red, blinking
        {0x2A, "\x1b[0;92;42m", "\x1b[0;1m"},    // light green on green
        {0x00, "\x1b[0;30;40m", "\x1b[0m"},      // black on black / invisible
    };
    AnsiWriter colour{pc::DisplayStyle{true, true}};
    AnsiWriter mono{pc::DisplayStyle{false, true}};
    for (const SgrCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "attr " << std::hex << int(c.attr));
        EXPECT_EQ(colour.sgr(c.attr), c.colour);
        EXPECT_EQ(mono.sgr(c.attr), c.mono);
    }
}

TEST(AnsiWriterGlyph, InvisibleMonochromeCellsShowBlank)
{
    AnsiWriter mono{pc::DisplayStyle{false, true}};
    for (int attr : {0x00, 0x08, 0x80, 0x88})
        EXPECT_EQ(mono.glyph(Cell{'X', uint8_t(attr)}), " ") << attr;
    EXPECT_EQ(mono.glyph(Cell{'X', 0x70}), "X");
}

TEST(AnsiWriterGlyph, Cp437AsUtf8OrAsciiByLocale)
{
    AnsiWriter utf8{pc::DisplayStyle{true, true}};
    AnsiWriter ascii{pc::DisplayStyle{true, false}};
    EXPECT_EQ(utf8.glyph(Cell{0xC4, 0x07}), "\u2500"); // horizontal box line
    EXPECT_EQ(utf8.glyph(Cell{0xE1, 0x07}), "\u00DF");
    EXPECT_EQ(ascii.glyph(Cell{0xC4, 0x07}), "-");
    EXPECT_EQ(utf8.glyph(Cell{0x00, 0x07}), " ");
    EXPECT_EQ(ascii.glyph(Cell{0x00, 0x07}), " ");
    EXPECT_EQ(ascii.glyph(Cell{'A', 0x07}), "A");
    // Control codes never reach an ASCII terminal as controls.
    for (int ch = 1; ch < 32; ++ch) {
        char c = ascii.glyph(Cell{uint8_t(ch), 0x07})[0];
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << ch;
    }
}

struct ShapeCase {
    uint8_t start, end;
    bool mode7;
    CursorShape shape;
};

TEST(CursorShapeFor, NormalCursorsUnderlineInsertAndBlockCursorsBlock)
{
    const ShapeCase cases[] = {
        {6, 7, false, CursorShape::Underline},  // normal
        {5, 7, false, CursorShape::Block},      // insert
        {0, 7, false, CursorShape::Block},      // block
        {11, 12, true, CursorShape::Underline}, // mode 7 normal
        {9, 12, true, CursorShape::Block},      // mode 7 insert
        {0, 12, true, CursorShape::Block},
    };
    for (const ShapeCase& c : cases)
        EXPECT_EQ(pc::cursor_shape_for(c.start, c.end, c.mode7), c.shape)
            << int(c.start) << "-" << int(c.end);
}

} // namespace
