// Keys with idle calls and extended-key halves, Ctrl-Break noted and acted
// on, the calibrated delay and the speaker.
#include <gtest/gtest.h>

#include "console_rig.h"

namespace {

using console_test::Rig;

struct Keys : ::testing::Test {
    Rig rig;
    console::Console& con = rig.start();
};

// The arrow word 0x4800 is returned as 0 first. Its scan code 72 is then held by the console, not
// the machine's buffer, so key_pressed stays true until that half is read.
TEST_F(Keys, ArrowComesAsZeroThenScanCode)
{
    rig.host.type_word(0x4800);
    EXPECT_EQ(con.read_key(), 0);
    EXPECT_TRUE(rig.m.keys().empty());
    EXPECT_TRUE(con.key_pressed());
    EXPECT_EQ(con.read_key(), 72);
    EXPECT_FALSE(con.key_pressed());
}

TEST_F(Keys, WaitingCallsDosIdleAndEndsWhenScriptRunsOut)
{
    int idles = 0;
    // The idle hook runs at least once even though a key is already queued. More idle calls come
    // while read_key waits on an empty script, until InputExhausted ends the wait.
    rig.m.set_idle_hook([&] { ++idles; });
    rig.host.type_text("a");
    EXPECT_EQ(con.read_key_word(), 0x1E61);
    EXPECT_GE(idles, 1);
    EXPECT_THROW(con.read_key(), pc::InputExhausted);
    EXPECT_GT(idles, 1);
}

TEST_F(Keys, PeekLeavesKeyAndShiftFlagsComeFromBios)
{
    // An empty keyboard leaves key untouched. Peeking a queued key copies it without removing it,
    // as the later read_key_word returns the same word.
    uint16_t key = 0xABCD;
    EXPECT_FALSE(con.peek_key(key));
    EXPECT_EQ(key, 0xABCD);
    rig.host.type_word(0x1F13, pc::shift::CTRL);
    EXPECT_TRUE(con.peek_key(key));
    EXPECT_EQ(key, 0x1F13);
    EXPECT_EQ(con.shift_flags(), pc::shift::CTRL);
    EXPECT_EQ(con.read_key_word(), 0x1F13);
}

TEST_F(Keys, BreakWhileCheckingIsOffClearsPendingAndWordZeroIsStillAKey)
{
    // Noting a break while check_break is on sets it pending. With check_break off, the same call
    // clears it.
    con.on_ctrl_break();
    EXPECT_TRUE(con.break_pending());
    con.state().check_break = false;
    con.on_ctrl_break();
    EXPECT_FALSE(con.break_pending());
    // Through read_key, a zero word yields 3 and leaves no second half. read_key_word returns the
    // raw 0x0000.
    rig.host.type_word(0x0000);
    EXPECT_EQ(con.read_key(), 3);
    EXPECT_FALSE(con.key_pressed()); // no scan code half is left over
    rig.host.type_word(0x0000);
    EXPECT_EQ(con.read_key_word(), 0x0000);
}

TEST_F(Keys, PendingBreakEndsAtNextReadKeyAfterEmptyingKeyboard)
{
    con.move_cursor_abs(1, 3);
    // The pending break discards the queued "xyz" and writes "^C" at column 1 of row 3. The cursor
    // moves to column 1 of row 4 and CtrlCExit is thrown, with break_pending still true
    // afterwards.
    rig.host.type_text("xyz");
    con.on_ctrl_break();
    EXPECT_THROW(con.read_key(), console::CtrlCExit);
    EXPECT_EQ(rig.row(3).substr(0, 3), "^C ");
    EXPECT_EQ(con.where_xy_abs(), (4 << 8) | 1);
    EXPECT_FALSE(con.key_pressed());
    EXPECT_TRUE(con.break_pending());
    // read_key_word never acts on a break.
    rig.host.type_text("q");
    EXPECT_EQ(con.read_key_word() & 0xFF, 'q');
}

TEST_F(Keys, ExitHandlerForgetsBreakAndUninstallsHandler)
{
    // After the exit chain runs, the pending break is gone and a later on_ctrl_break no longer
    // sets it.
    con.on_ctrl_break();
    rig.m.run_exit_chain();
    EXPECT_FALSE(con.break_pending());
    con.on_ctrl_break();
    EXPECT_FALSE(con.break_pending());
}

TEST(KeysLifetime, ExitChainRunsSafelyAfterConsoleIsGone)
{
    Rig rig;
    rig.start();
    // The console is destroyed before the exit chain runs, and the chain must still complete.
    rig.con.reset();
    rig.m.run_exit_chain();
    SUCCEED();
}

// --- timing and speaker ---

TEST_F(Keys, DelayIsCalibratedOnTicksAndWaitsAboutTheTime)
{
    // One tick is about 55 ms; a run of 55 iterations takes one modelled ms.
    EXPECT_GE(con.delay_count(), 50);
    // The bounds check a calibration near one count per modelled millisecond step, as described
    // above.
    EXPECT_LE(con.delay_count(), 60);
    uint64_t t0 = rig.clock.monotonic_ms();
    con.delay_ms(1000);
    uint64_t spent = rig.clock.monotonic_ms() - t0;
    // A 1000 ms delay must take 900 to 1100 ms of modelled time, and a zero delay takes none.
    EXPECT_GE(spent, 900u);
    EXPECT_LE(spent, 1100u);
    t0 = rig.clock.monotonic_ms();
    con.delay_ms(0);
    EXPECT_EQ(rig.clock.monotonic_ms(), t0);
}

TEST_F(Keys, SoundProgramsDivisorAndGate)
{
    // 18 Hz records no tone. Its divisor, 1193180 / 18 = 66287, would not fit in 16 bits.
    con.sound(18);
    EXPECT_TRUE(rig.host.tones().empty());
    con.sound(1000); // divisor 1193
    ASSERT_EQ(rig.host.tones().size(), 1u);
    // 1193180 / 1193 = 1000 in integer division. Bits 0 and 1 of port 0x61 both set is the open
    // speaker gate.
    EXPECT_EQ(rig.host.tones().back().hz, 1193180u / 1193);
    EXPECT_EQ(rig.m.in(0x61) & 3, 3);
    con.sound(440); // divisor 2711, gate already open
    // 1193180 / 440 = 2711, and 1193180 / 2711 = 440.
    EXPECT_EQ(rig.host.tones().back().hz, 1193180u / 2711);
    con.no_sound();
    // no_sound records a 0 Hz tone and clears both gate bits.
    EXPECT_EQ(rig.host.tones().back().hz, 0u);
    EXPECT_EQ(rig.m.in(0x61) & 3, 0);
}

} // namespace
