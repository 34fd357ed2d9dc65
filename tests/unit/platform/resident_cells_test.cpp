// The child's cells as a resident procedure reads them (CP437 and PC
// attributes) and as the repaint sends them back (SGR and UTF-8), and the
// hosted video memory that shows one and collects the other.
#include <gtest/gtest.h>

#include "platform/resident/hosted_video.h"
#include "platform/resident/screen_tracker.h"
#include "platform/resident/tracked_cell.h"

namespace {

using pc::resident::HostedVideo;
using pc::resident::ScreenTracker;

struct AttrCase {
    const char* name;
    std::string sgr;
    uint8_t colour_attr;
    uint8_t mono_attr;
};

TEST(TrackedCell, ColoursBecomeTheNearestPcAttribute)
{
    const AttrCase cases[] = {
        {"defaults", "", 0x07, 0x07},
        {"red on blue", "\x1b[31;44m", 0x14, 0x07},
        {"bright yellow", "\x1b[93m", 0x0E, 0x07},
        {"bold red brightens", "\x1b[1;31m", 0x0C, 0x0F},
        {"reverse swaps", "\x1b[7;32m", 0x20, 0x70},
        {"blink", "\x1b[5;36m", 0x83, 0x87},
        {"underline on mono", "\x1b[4m", 0x07, 0x01},
        {"256-colour pure blue", "\x1b[38;5;21m", 0x01, 0x07},
        {"truecolour brown", "\x1b[38;2;170;85;0m", 0x06, 0x07},
        {"bright background loses intensity", "\x1b[104m", 0x17, 0x07},
    };
    for (const AttrCase& c : cases) {
        ScreenTracker t(2, 4);
        t.feed(c.sgr + "A");
        auto s = t.snapshot();
        EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).attr, c.colour_attr) << c.name;
        EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), false).attr, c.mono_attr) << c.name;
        EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).ch, 'A') << c.name;
    }
}

TEST(TrackedCell, CharactersBecomeCodePage437)
{
    ScreenTracker t(1, 8);
    t.feed("\xe2\x94\x80\xc3\xa9\xe4\xb8\xad");
    auto s = t.snapshot();
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 0), true).ch, 0xC4); // box line
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 1), true).ch, 0x82); // e acute
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 2), true).ch, '?');  // no CP437 form
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 3), true).ch, ' ');  // its right half
    EXPECT_EQ(pc::resident::pc_cell(s.at(0, 5), true).ch, ' ');  // never written
}

TEST(TrackedCell, SgrAndTextRecreateTheCell)
{
    ScreenTracker t(1, 4);
    t.feed("\x1b[1;4;38;5;200;48;2;1;2;3mx\x1b[0;95;41m\xe2\x94\x80");
    auto s = t.snapshot();
    EXPECT_EQ(pc::resident::cell_sgr(s.at(0, 0)), "\x1b[0;1;4;38;5;200;48;2;1;2;3m");
    EXPECT_EQ(pc::resident::cell_sgr(s.at(0, 1)), "\x1b[0;95;41m");
    EXPECT_EQ(pc::resident::cell_utf8(s.at(0, 1)), "\xe2\x94\x80");
    EXPECT_EQ(s.pen_sgr, "\x1b[0;95;41m");
}

TEST(ScreenTracker, TakesLargeBatchesAndCharactersSplitAcrossThem)
{
    ScreenTracker t(3, 10);
    t.feed(std::string(8u << 20, 'a')); // one long run of text
    t.feed("\x1b[H\xe4");
    t.feed("\xb8\xad");
    auto s = t.snapshot();
    EXPECT_EQ(s.at(0, 0).chars[0], 0x4E2Du);
    EXPECT_EQ(s.at(1, 9).chars[0], uint32_t('a'));
}

TEST(ScreenTracker, ReportsModesAndThePendingWrap)
{
    ScreenTracker t(3, 5);
    auto plain = t.snapshot();
    EXPECT_FALSE(plain.modes.origin);
    EXPECT_FALSE(plain.modes.app_cursor_keys);
    EXPECT_TRUE(plain.modes.cursor_visible);
    EXPECT_FALSE(plain.pending_wrap);

    t.feed("\x1b[?1h\x1b[?6h\x1b[?25l\x1b[2;1Habcde");
    auto s = t.snapshot();
    EXPECT_TRUE(s.modes.origin);
    EXPECT_TRUE(s.modes.app_cursor_keys);
    EXPECT_FALSE(s.modes.cursor_visible);
    EXPECT_TRUE(s.pending_wrap);
    EXPECT_EQ(s.cursor_col, 4);

    t.feed("\x1b[1;5H"); // moved onto the last column: nothing pending
    EXPECT_FALSE(t.snapshot().pending_wrap);
    t.feed("\x1b[?7lxy"); // no autowrap: nothing ever pending
    EXPECT_FALSE(t.snapshot().pending_wrap);
}

TEST(ScreenTracker, CursorStaysOnTheScreenAfterAnEmptyC1String)
{
    // U+009D is OSC; libvterm then reports the cursor in column -1.
    ScreenTracker t(25, 80);
    t.feed("\xc2\x9d\x07");
    auto s = t.snapshot();
    EXPECT_EQ(s.cursor_row, 0);
    EXPECT_EQ(s.cursor_col, 0);
}

TEST(HostedVideo, ReadsTheBaseAndWritesTheOverlay)
{
    HostedVideo v;
    v.set_geometry(2, 3);
    v.set_base({{'a', 0x07}, {'b', 0x1F}, {'c', 0x07}, {'d', 0x07}, {'e', 0x07}, {'f', 0x70}});
    const uint32_t colour = 0x8000; // B800:0000
    EXPECT_EQ(v.read(colour + 2), 'b');
    EXPECT_EQ(v.read(colour + 3), 0x1F);
    EXPECT_EQ(v.read(0 + 10), 'f'); // the mono window shows the same screen
    EXPECT_TRUE(v.covered_rect().empty());

    v.write(colour + 9, 0x4E); // attribute only: keeps the character
    EXPECT_EQ(v.read(colour + 8), 'e');
    EXPECT_EQ(v.read(colour + 9), 0x4E);
    EXPECT_TRUE(v.covered(1, 1));
    EXPECT_FALSE(v.covered(1, 0));
    auto changed = v.take_changed();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].row, 1);
    EXPECT_EQ(changed[0].col, 1);
    v.write(colour + 9, 0x4E); // the same value again: nothing to send
    EXPECT_TRUE(v.take_changed().empty());

    v.write(colour + 0, 'X');
    auto rect = v.covered_rect();
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.bottom, 1);
    EXPECT_EQ(rect.right, 1);

    v.write(colour + 100, 0x55); // beyond the screen: plain memory
    EXPECT_EQ(v.read(colour + 100), 0x55);

    v.clear_overlay();
    EXPECT_EQ(v.read(colour + 0), 'a');
    EXPECT_EQ(v.read(colour + 9), 0x07);
}

} // namespace
