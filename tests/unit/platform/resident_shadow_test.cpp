// What the tracker keeps beside libvterm: renditions it does not model,
// character sets across a cursor restore, insert mode, the old alternate
// screen and a reversed screen, all seen through the snapshot the restore
// works from.
#include <gtest/gtest.h>

#include "platform/resident/screen_tracker.h"
#include "platform/resident/tracked_cell.h"

namespace {

using pc::resident::ScreenSnapshot;
using pc::resident::ScreenTracker;

// The cell's tag picks its entry in the snapshot's extras table, so the rendition text is built
// from the cell's own attributes plus whatever the tracker keeps for it outside the cell.
std::string sgr_of(const ScreenSnapshot& s, int row, int col)
{
    const auto& cell = s.at(row, col);
    return pc::resident::cell_sgr(cell, s.extras[cell.tag]);
}

// Every column goes through cell_utf8, including ones never written, so callers take a substr to
// compare only the written prefix.
std::string row_text(const ScreenSnapshot& s, int row)
{
    std::string out;
    for (int c = 0; c < s.cols; ++c)
        out += pc::resident::cell_utf8(s.at(row, c));
    return out;
}

// Each expected string starts with 0, so it resets before it sets. Example: "1;2m" then "22m"
// turns bold and dim on, then 22 clears both, leaving only "\x1b[0m". The "many at once" case
// shows the order: the attributes libvterm models come first, then colours, and the kept extras
// 2;6;8;53 come last.
TEST(TerminalShadow, RenditionsLibvtermDropsComeBackWithTheCell)
{
    struct Case {
        const char* name;
        std::string sgr;
        std::string expected;
    };
    const Case cases[] = {
        {"dim", "\x1b[2m", "\x1b[0;2m"},
        {"dim ends with 22", "\x1b[1;2m\x1b[22m", "\x1b[0m"},
        {"conceal and overline", "\x1b[8;53m", "\x1b[0;8;53m"},
        {"rapid blink", "\x1b[6m", "\x1b[0;6m"},
        {"curly underline", "\x1b[4:3m", "\x1b[0;4;4:3m"},
        {"dotted then plain underline", "\x1b[4:4m\x1b[4m", "\x1b[0;4m"},
        {"underline colour, semicolons", "\x1b[4;58;5;196m", "\x1b[0;4;58;5;196m"},
        {"underline colour, colons", "\x1b[4;58:2::1:2:3m", "\x1b[0;4;58:2::1:2:3m"},
        {"underline colour ends with 59", "\x1b[4;58;5;196m\x1b[59m", "\x1b[0;4m"},
        {"true colour, colon form", "\x1b[38:2::255:100:0m", "\x1b[0;38;2;255;100;0m"},
        {"true colour, colon form without space", "\x1b[48:2:1:2:3m", "\x1b[0;48;2;1;2;3m"},
        {"low colour as 38;5;N", "\x1b[38;5;1;48;5;12m", "\x1b[0;38;5;1;48;5;12m"},
        {"low colour as 38:5:N", "\x1b[38:5:3m", "\x1b[0;38;5;3m"},
        {"31 after 38;5;1", "\x1b[38;5;1m\x1b[31m", "\x1b[0;31m"},
        {"reset drops everything", "\x1b[2;8;58;5;9;38;5;4m\x1b[m\x1b[1m", "\x1b[0;1m"},
        {"fonts are not kept", "\x1b[12m", "\x1b[0m"},
        {"sixteen arguments after extras", "\x1b[2m\x1b[0;1;3;4;5;7;9;38;2;1;2;3;48;5;4;21m",
         "\x1b[0;1;3;21;5;7;9;38;2;1;2;3;48;5;4m"},
        {"many at once", "\x1b[1;2;3;4;5;6;7;8;9;53;38;2;1;2;3m",
         "\x1b[0;1;3;4;5;7;9;38;2;1;2;3;2;6;8;53m"},
    };
    // Each case checks the cell's rendition, that the character is still 'A', and that the pen
    // ends with the same rendition. It then feeds the same bytes again one at a time.
    for (const Case& c : cases) {
        ScreenTracker t(2, 4);
        t.feed(c.sgr + "A");
        auto s = t.snapshot();
        EXPECT_EQ(sgr_of(s, 0, 0), c.expected) << c.name;
        EXPECT_EQ(s.at(0, 0).chars[0], uint32_t('A')) << c.name;
        EXPECT_EQ(s.pen_sgr, c.expected) << c.name;
        // The same bytes one at a time.
        ScreenTracker slow(2, 4);
        for (char ch : c.sgr + "A")
            slow.feed(std::string(1, ch));
        EXPECT_EQ(sgr_of(slow.snapshot(), 0, 0), c.expected) << c.name << ", byte by byte";
    }
}

TEST(TerminalShadow, ControlsInsideARewrittenSequenceAreCarriedOut)
{
    ScreenTracker t(3, 4);
    // The line feed inside the unfinished CSI is acted on at once and the sequence goes on as
    // "31;2m". So X lands on row 1, column 0, in red and dim.
    t.feed("\x1b[3\n1;2mX");
    auto s = t.snapshot();
    EXPECT_EQ(s.at(1, 0).chars[0], uint32_t('X'));
    EXPECT_EQ(sgr_of(s, 1, 0), "\x1b[0;31;2m");
}

TEST(TerminalShadow, EachCellKeepsItsOwnExtrasWhenMoreThanNineAreUsed)
{
    // Twelve underline colours, one a row on a three-row screen: the rows
    // that scrolled away give their numbers back.
    ScreenTracker t(3, 8);
    for (int i = 0; i < 12; ++i)
        t.feed("\r\n\x1b[4;58;5;" + std::to_string(100 + i) + "mU" + std::to_string(i) + "\x1b[0m");
    auto s = t.snapshot();
    // Columns 0 to 2 hold "U11" and the reset comes after it, so column 3 carries no rendition.
    EXPECT_EQ(sgr_of(s, 0, 0), "\x1b[0;4;58;5;109m");
    EXPECT_EQ(sgr_of(s, 1, 0), "\x1b[0;4;58;5;110m");
    EXPECT_EQ(sgr_of(s, 2, 0), "\x1b[0;4;58;5;111m");
    EXPECT_EQ(sgr_of(s, 2, 3), "\x1b[0m");
}

TEST(TerminalShadow, CharacterSetsComeBackWithTheCursor)
{
    // Line drawing in G1 shifted in, saved, shifted out, restored.
    const char* restores[] = {"\x1b" "8", "\x1b[u", "\x1b[?1048l"};
    const char* saves[] = {"\x1b" "7", "\x1b[s", "\x1b[?1048h"};
    // Trace: G1 is designated as line drawing and SO shifts it in, so "qq" is drawn at columns 0
    // and 1. The save happens, SI shifts G0 back and "qq" is plain at columns 2 and 3. The restore
    // brings back the cursor at column 2 and GL=G1, so the last "qq" overwrites them as line
    // drawing.
    for (int i = 0; i < 3; ++i) {
        ScreenTracker t(2, 8);
        t.feed(std::string("\x1b)0\x0eqq") + saves[i] + "\x0fqq" + restores[i] + "qq");
        auto s = t.snapshot();
        // Each drawn 'q' is three UTF-8 bytes, so 12 bytes means all four cells are line drawing.
        EXPECT_EQ(row_text(s, 0).substr(0, 12), "\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80")
            << restores[i] + 1;
        EXPECT_EQ(s.charsets.g1, '0');
        EXPECT_EQ(s.charsets.gl, 1);
    }
}

TEST(TerminalShadow, ModesLibvtermDoesNotReport)
{
    ScreenTracker t(3, 10);
    t.feed("main");
    auto plain = t.snapshot();
    EXPECT_FALSE(plain.modes.insert);
    EXPECT_FALSE(plain.modes.reverse_screen);
    EXPECT_FALSE(plain.modes.alt_screen);

    // After "main" the cursor is at column 4. Mode 47 does not move it, so the reversed R lands at
    // (0,4) on the alternate screen.
    t.feed("\x1b[4;20h\x1b[?5h\x1b[?47h\x1b[7mR");
    auto s = t.snapshot();
    EXPECT_TRUE(s.modes.insert);
    EXPECT_TRUE(s.modes.reverse_screen);
    EXPECT_TRUE(s.modes.alt_screen);
    EXPECT_TRUE(s.at(0, 4).reverse) << "reverse as the child wrote it";
    // The reverse-screen mode is only recorded; it is not folded into the cells.
    EXPECT_FALSE(s.at(0, 5).reverse);

    t.feed("\x1b[?47l\x1b[4l\x1b[?5l");
    auto back = t.snapshot();
    EXPECT_FALSE(back.modes.insert);
    EXPECT_FALSE(back.modes.alt_screen);
    // Leaving mode 47 shows the main screen again with the text written before it.
    EXPECT_EQ(row_text(back, 0).substr(0, 4), "main");

    t.feed("\x1b[4h\x1b" "c");
    EXPECT_FALSE(t.snapshot().modes.insert) << "a full reset ends insert mode";
}

} // namespace
