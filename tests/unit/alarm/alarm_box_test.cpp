// The alarm screen on a headless PC: the box, the due list, sounds, and
// what Esc or a digit leaves in the table, ALARM.DAT and the mirror.
#include <gtest/gtest.h>

#include "alarm/alarm_box.h"
#include "platform/host/headless.h"
#include "unit/alarm/pingal_fixture.h"

namespace {

using namespace pingal;
using test_support::PingalFixture;

// Ties the alarm procedure to the headless PC of PingalFixture. run_to_key_wait leaves the box on
// screen for inspection, while run_with_keys supplies the answer and lets the procedure finish.
struct AlarmBox : PingalFixture {
    // Runs the procedure until it waits for a key that never comes, so the
    // box can be looked at.
    void run_to_key_wait()
    {
        // InputExhausted stops the procedure at its key wait, and ringing must already be false by
        // then.
        EXPECT_THROW(alarm_procedure(ctx), pc::InputExhausted);
        EXPECT_FALSE(s.ringing);
    }
    void run_with_keys(const std::string& keys)
    {
        host.type_text(keys);
        alarm_procedure(ctx);
    }
    AlarmRecord saved_record() const { return *read_alarm_file(); }
};

TEST_F(AlarmBox, TwoDueAlarmsShowInOneBoxWithDoubleBeepAndHints)
{
    add(1000, "Dentist", "JB");
    add(1015, "Call the bank");
    add(1100, "Not yet");
    // At 10:15 the 10:00 and 10:15 alarms are due and the 11:00 one is not.
    set_time(10, 15);
    run_to_key_wait();

    // Frame, title with the time, the name on the top edge.
    EXPECT_EQ(text_at(9, 10, 1), "\xD5");
    EXPECT_EQ(text_at(15, 70, 1), "\xBE");
    EXPECT_EQ(text_at(9, 33, 14), " 10:15A ALARM ");
    EXPECT_EQ(attr_at(9, 33), 0x70);
    EXPECT_EQ(text_at(9, 12, 13), " Pingal (tm) ");
    EXPECT_EQ(attr_at(9, 12), 0x0F);
    EXPECT_EQ(attr_at(10, 10), 0x0F);

    // The due alarms from window row 2; the later one is not listed.
    EXPECT_EQ(window_row(1), std::string(58, ' '));
    EXPECT_EQ(window_row(2), " JB   10:00A     Dentist" + std::string(34, ' '));
    EXPECT_EQ(window_row(3), "      10:15A     Call the bank" + std::string(28, ' '));
    EXPECT_EQ(window_row(4), std::string(58, ' '));
    EXPECT_EQ(attr_at(11, 13), 0x07);

    // ESC sits at columns 16-18 and 1..9 at columns 33-36, and only those carry the 0xF0 highlight
    // in the 0x70 hint line.
    EXPECT_EQ(text_at(15, 15, 51), " ESC = delete     1..9 = beep again in 1-9 minutes ");
    EXPECT_EQ(attr_at(15, 15), 0x70);
    EXPECT_EQ(attr_at(15, 16), 0xF0);
    EXPECT_EQ(attr_at(15, 18), 0xF0);
    EXPECT_EQ(attr_at(15, 19), 0x70);
    EXPECT_EQ(attr_at(15, 33), 0xF0);
    EXPECT_EQ(attr_at(15, 36), 0xF0);
    EXPECT_EQ(attr_at(15, 37), 0x70);

    // Two beeps of 150 ms with 25 ms between them: on at 0, off at 150, on at 175, off at 325.
    unsigned hz = speaker_hz(3000);
    expect_tones({{hz, 0}, {0, 150}, {hz, 175}, {0, 325}});
    EXPECT_EQ(s.last_check, 1015);
}

TEST_F(AlarmBox, EscDeletesEveryDueAlarmSavesMirrorsAndRestoresTheScreen)
{
    add(1000, "Dentist", "JB");
    add(1015, "Call the bank");
    add(1100, "Not yet");
    set_time(10, 15);
    auto before = screen_bytes();
    uint16_t pos = 0, shape = 0;
    con.save_cursor_state(pos, shape);

    // The x and Enter do nothing and are used up before Esc. Esc empties both due slots and moves
    // "Not yet" up to slot 1.
    run_with_keys("x\r\x1b");

    EXPECT_EQ(s.table().slot(1).event, "Not yet");
    EXPECT_TRUE(s.table().slot(2).empty());
    EXPECT_EQ(saved_record(), s.table());
    EXPECT_EQ(saved_record().date_stamp, 24453);
    // There is one write to the mirror, and its byte 19 holds the low byte of 1100, the time now
    // in slot 1.
    ASSERT_EQ(far.writes.size(), 1u);
    EXPECT_EQ(far.writes[0].bytes[17 + 2], 1100 & 0xFF);
    // The screen cells and the cursor position and shape come back as they were before the box.
    EXPECT_EQ(screen_bytes(), before);
    uint16_t pos_after = 0, shape_after = 0;
    con.save_cursor_state(pos_after, shape_after);
    EXPECT_EQ(pos_after, pos);
    EXPECT_EQ(shape_after, shape);
    EXPECT_EQ(host.pending(), 0u);
}

TEST(SnoozedTime, MinutesCarryIntoTheHour)
{
    // Minutes past 59 carry into the hour, and 2355 plus 9 minutes gives 2404 without wrapping to
    // the next day.
    EXPECT_EQ(snoozed_time(1015, 5), 1020);
    EXPECT_EQ(snoozed_time(1058, 3), 1101);
    EXPECT_EQ(snoozed_time(1259, 1), 1300);
    EXPECT_EQ(snoozed_time(2355, 9), 2404);
}

TEST_F(AlarmBox, DigitMovesDueAlarmsInPlaceAndAt2355ByNinePastTheDay)
{
    add(2350, "Lock up");
    add(2355, "Last train");
    set_time(23, 55);
    run_with_keys("9");
    EXPECT_EQ(s.table().slot(1), (Alarm{2404, "Lock up", ""}));
    EXPECT_EQ(s.table().slot(2), (Alarm{2404, "Last train", ""}));
    EXPECT_EQ(saved_record().slot(2).time, 2404);

    // Never due again that day.
    s.last_check = 2355;
    // With last_check at 2355 and the clock at 23:59:50, 2404 is never reached, so the tick asks
    // for nothing.
    set_time(23, 59, 50);
    manager.requests.clear();
    tick_routine(s, m, manager);
    EXPECT_TRUE(manager.requests.empty());
}

TEST_F(AlarmBox, ExtendedKeyCountsAsItsScanCodeCharacter)
{
    add(1000, "Dentist");
    add(1200, "Lunch");
    set_time(10, 0);
    // The scan code is taken as the character, so 10:00 moves by one minute to 1001, while 12:00,
    // which is not due, keeps its time.
    host.type_word(0x1E00); // Alt-A: scan 30 is no answer
    host.type_word(0x3100); // Alt-N: scan 49 is "1"
    alarm_procedure(ctx);
    EXPECT_EQ(s.table().slot(1).time, 1001);
    EXPECT_EQ(s.table().slot(2).time, 1200);
}

TEST_F(AlarmBox, PureChimeShowsTheTimeCheckAndAcceptsADigit)
{
    add(1500, "Later");
    struct Case {
        bool half;
        int minute;
        const char* msg;
        int col;
    };
    // With nothing due at 14:00 or 14:30, only the time check shows, and the half-hourly text also
    // appears at minute 0.
    const Case cases[] = {
        {false, 0, "Hourly time check", 32},
        {true, 0, "Half-hourly time check", 29},
        {true, 30, "Half-hourly time check", 29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.msg + std::string(" at minute ") + std::to_string(c.minute));
        s.hourly_chime = true;
        s.half_hourly_chime = c.half;
        set_time(14, c.minute);
        run_to_key_wait();
        EXPECT_EQ(text_at(12, c.col, std::string(c.msg).size()), c.msg);
        EXPECT_EQ(attr_at(12, c.col), 0x07);
        EXPECT_EQ(text_at(15, 35, 11), " press ESC ");
        EXPECT_EQ(attr_at(15, 35), 0x70);
        EXPECT_EQ(text_at(15, 15, 5), "\xCD\xCD\xCD\xCD\xCD"); // no alarm hints
        EXPECT_EQ(window_row(2), std::string(58, ' '));
        // A digit ends the chime too, and the 15:00 alarm keeps its time.
        run_with_keys("5");
        EXPECT_EQ(s.table().slot(1).time, 1500);
    }
}

TEST_F(AlarmBox, ChimeIsFourNotesWithTheLastHeld)
{
    s.hourly_chime = true;
    set_time(9, 0);
    run_with_keys("\x1b");
    // Four notes start 200 ms apart, and the last one is held from 600 to 1200 ms.
    expect_tones({{speaker_hz(523), 0},
                  {speaker_hz(659), 200},
                  {speaker_hz(587), 400},
                  {speaker_hz(392), 600},
                  {0, 1200}});
}

TEST_F(AlarmBox, HourlyChimeWithADueAlarmChimesAndShowsTheAlarm)
{
    s.hourly_chime = true;
    add(900, "Staff meeting", "KLM");
    set_time(9, 0);
    run_to_key_wait();
    EXPECT_EQ(window_row(2).substr(0, 30), "KLM    9:00A     Staff meeting");
    EXPECT_EQ(text_at(15, 16, 3), "ESC");
    EXPECT_EQ(host.tones().front().hz, speaker_hz(523));
    // With an alarm due, the time-check text is not written.
    EXPECT_EQ(text_at(12, 32, 17), std::string(17, ' '));
}

TEST_F(AlarmBox, SixDueAlarmsScrollTheFirstOutOfSight)
{
    for (int i = 1; i <= 6; ++i)
        add(int16_t(900 + i), "event " + std::to_string(i));
    set_time(10, 0);
    run_to_key_wait();
    // Six due alarms scroll the list up one row from its start at window row 2, so event 1 is gone
    // and rows 1-5 show events 2-6.
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(window_row(r).substr(17, 7), "event " + std::to_string(r + 1)) << r;
}

TEST_F(AlarmBox, SilentPitchStillWaits)
{
    add(1000, "Quiet");
    // A pitch of 18 gives no tone, but the beep timing is still waited out.
    s.beep_frequency = 18;
    set_time(10, 0);
    uint64_t start = clock.monotonic_ms();
    run_with_keys("\x1b");
    EXPECT_TRUE(host.tones().empty());
    EXPECT_GE(clock.monotonic_ms() - start, 300u); // 2 x (150 + 25) ms, give or take a tick
}

TEST_F(AlarmBox, HomeThatCannotBeEnteredWritesNoFileButStillMirrors)
{
    add(1000, "Dentist");
    set_time(10, 0);
    // home_dir names a directory that does not exist. ALARM.DAT in the current directory is left
    // alone and the current directory stays the same, while the table is still cleared and
    // mirrored once.
    s.home_dir = (dir.path() / "gone").string();
    std::filesystem::create_directory("elsewhere");
    std::filesystem::current_path("elsewhere");
    create_alarm_file(AlarmRecord{});
    auto untouched = read_alarm_file();

    run_with_keys("\x1b");
    EXPECT_EQ(read_alarm_file(), untouched); // the interrupted program's directory
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "elsewhere");
    EXPECT_EQ(far.writes.size(), 1u);
    EXPECT_TRUE(s.table().slot(1).empty());
}

TEST_F(AlarmBox, ScreenTooNarrowOnlyBeepsAndKeepsTheAlarms)
{
    add(1000, "Dentist");
    set_time(10, 0);
    pc::Regs r;
    r.ax = 0x0001; // 40 x 25 colour text
    m.int10(r);
    fill_screen();
    auto before = screen_bytes();
    // In 40 columns no box is drawn. The screen stays the same, the two beeps still sound as four
    // tone changes, the alarm keeps its time, last_check moves to 1000 and nothing goes to the
    // mirror.
    alarm_procedure(ctx);
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_EQ(host.tones().size(), 4u);
    EXPECT_EQ(s.table().slot(1).time, 1000);
    EXPECT_EQ(s.last_check, 1000);
    EXPECT_TRUE(far.writes.empty());
}

// Beyond the box: each alarm that rings, and never a pure chime; also when
// the box cannot be shown.
TEST_F(AlarmBox, EveryRingingAlarmIsToldElsewhereButNotAChime)
{
    RecordingNotifier told;
    ctx.notifier = &told;
    s.hourly_chime = true;
    set_time(9, 0);
    run_with_keys("\x1b");
    // A pure chime tells the notifier nothing.
    EXPECT_TRUE(told.rang.empty());

    add(900, "Staff meeting", "KLM");
    add(901, "Not yet");
    set_time(9, 0);
    run_with_keys("\x1b");
    // Only the 9:00 alarm was due, so it is told once, shown with its time, its event and its tag
    // in brackets.
    ASSERT_EQ(told.rang.size(), 1u);
    EXPECT_EQ(told.rang[0], (Alarm{900, "Staff meeting", "KLM"}));
    EXPECT_EQ(notice_text(told.rang[0], false), "9:00A  Staff meeting (KLM)");

    pc::Regs r;
    r.ax = 0x0001; // 40 x 25: no box, sound only
    m.int10(r);
    set_time(9, 1);
    // At 9:01 in 40 columns, with no box, "Not yet" is still told.
    alarm_procedure(ctx);
    ASSERT_EQ(told.rang.size(), 2u);
    EXPECT_EQ(told.rang[1].event, "Not yet");
}

} // namespace
