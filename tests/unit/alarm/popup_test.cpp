// The Alt-B pop-up on a headless PC: the list and its scrolling, omitting,
// the new-alarm prompts and their messages, tags, and unloading.
#include <gtest/gtest.h>

#include "alarm/alarm_box.h"
#include "alarm/popup.h"
#include "platform/host/headless.h"
#include "unit/alarm/pingal_fixture.h"

namespace {

using namespace pingal;
using test_support::PingalFixture;

// Each key word holds a scan code in its high byte and zero in its low byte; host.type_word queues
// it whole, and the pop-up handles it as an extended key rather than as a typed character.
constexpr uint16_t KEY_UP = 0x4800;
constexpr uint16_t KEY_DOWN = 0x5000;
constexpr uint16_t KEY_F6 = 0x4000;
constexpr uint16_t KEY_F7 = 0x4100;
constexpr uint16_t KEY_ALT_X = 0x2D00;

// These are the three characters the hint line draws ahead of "= enter a new alarm"; the list
// tests check that their cells carry a different attribute from the rest of the hint.
const std::string ENTER_SIGN = "<\xC4\xD9";

// Every test starts at 10:00, so 9:30 counts as past while 10:00 and 11:00 do not.
struct Popup : PingalFixture {
    Popup() { set_time(10, 0); }

    // Runs the pop-up until it waits for a key the script does not have.
    void run_to_key_wait(const std::string& keys = "")
    {
        // The headless host throws InputExhausted when the pop-up asks for a key the script lacks,
        // which leaves the screen as drawn for the checks; popup_active must still be false after
        // that exit.
        host.type_text(keys);
        EXPECT_THROW(popup_procedure(ctx), pc::InputExhausted);
        EXPECT_FALSE(s.popup_active);
    }
    void run_with_keys(const std::string& keys)
    {
        // Here the procedure must return by itself and use up every queued key; a key left over
        // means it ended sooner than the script expects.
        host.type_text(keys);
        popup_procedure(ctx);
        EXPECT_EQ(host.pending(), 0u);
    }
    void six_alarms()
    {
        // These are six alarms in rising time order, two more than the four list rows, so the list
        // opens scrolled.
        for (int i = 1; i <= 6; ++i)
            add(int16_t(1000 + 10 * i), "event " + std::to_string(i));
    }
    // The event shown on a window row of the list.
    std::string listed_event(int r) const { return window_row(r).substr(13, 7); }
    // The read result is dereferenced, so the test assumes ALARM.DAT was written.
    AlarmRecord saved_record() const { return *read_alarm_file(); }
};

TEST_F(Popup, EmptyTableGoesStraightToTheTimePrompt)
{
    run_to_key_wait();
    expect_text(9, 33, " TIME: 10:00A ");
    EXPECT_EQ(attr_at(9, 33), 0x70);
    expect_text(9, 12, " Pingal (tm) ");
    expect_text(11, 18, "New alarm time: ");
    EXPECT_EQ(attr_at(11, 18), 0x0F);
    // Row 15 still shows the border characters from column 20 on, so no hint line was drawn for an
    // empty table.
    EXPECT_EQ(text_at(15, 20, 42), std::string(42, '\xCD')); // no hints
    EXPECT_EQ(window_row(1), std::string(58, ' '));
}

TEST_F(Popup, ListLinesAndHints)
{
    add(930, "Dentist", "JB");
    add(1345, std::string(40, 'e'), "KLM");
    run_to_key_wait();
    // A row is 13 columns of letter and time, then the event padded to 40, then the tag
    // right-aligned in 3 and two blanks: 13 + 40 + 5 = 58, the window width.
    EXPECT_EQ(window_row(1), " A    9:30A  Dentist" + std::string(33, ' ') + " JB  ");
    EXPECT_EQ(window_row(2), " B    1:45P  " + std::string(40, 'e') + "KLM  ");
    EXPECT_EQ(attr_at(10, 13), 0x07);
    EXPECT_EQ(window_row(5).substr(0, 50), "To omit an alarm, enter its corresponding letter: ");
    EXPECT_EQ(attr_at(14, 12), 0x0F);
    // With one hint the line starts at column 28; once the scroll hint is added it starts at
    // column 21.
    expect_text(15, 28, " " + ENTER_SIGN + "= enter a new alarm ");
    EXPECT_EQ(attr_at(15, 28), 0x70);
    EXPECT_EQ(attr_at(15, 29), 0xF0);
    EXPECT_EQ(attr_at(15, 31), 0xF0);
    EXPECT_EQ(attr_at(15, 32), 0x70);
}

TEST_F(Popup, SixAlarmsShowTheLastFourAndScroll)
{
    six_alarms();
    run_to_key_wait();
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(listed_event(r), "event " + std::to_string(r + 2)) << r;
    // Columns 48 and 49 are the two arrow characters, which share the highlight of the enter sign
    // at columns 22 to 24; the blank at column 50 is back to the hint's own attribute.
    expect_text(15, 21, " " + ENTER_SIGN + "= enter a new alarm    \x18\x19 = scroll ");
    EXPECT_EQ(attr_at(15, 22), 0xF0);
    EXPECT_EQ(attr_at(15, 48), 0xF0);
    EXPECT_EQ(attr_at(15, 49), 0xF0);
    EXPECT_EQ(attr_at(15, 50), 0x70);

    // Each run starts again at the last four, alarms 3 to 6; the Down does nothing, and two Ups
    // reach alarms 1 to 4.
    host.type_word(KEY_DOWN); // already at the end: nothing moves
    host.type_word(KEY_UP);
    host.type_word(KEY_UP);
    run_to_key_wait();
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(listed_event(r), "event " + std::to_string(r)) << r;
    // The omit prompt is 50 characters, padded with 8 blanks to the 58-column row.
    EXPECT_EQ(window_row(5), "To omit an alarm, enter its corresponding letter: "
                                 + std::string(8, ' '));

    // Again from alarms 3 to 6: two Ups reach 1 to 4, the third does nothing, and Down leaves 2 to
    // 5.
    host.type_word(KEY_UP);
    host.type_word(KEY_UP);
    host.type_word(KEY_UP); // at the top: nothing moves
    host.type_word(KEY_DOWN);
    run_to_key_wait();
    for (int r = 1; r <= 4; ++r)
        EXPECT_EQ(listed_event(r), "event " + std::to_string(r + 1)) << r;
}

TEST_F(Popup, LowerCaseLetterOmitsAfterYesAndOthersAreIgnored)
{
    add(900, "Standup");
    add(1200, "Lunch");
    add(1500, "Review");
    // With three alarms, 'd' through 'h' name no listed alarm and '-' is not a letter.
    run_to_key_wait("d-h");
    EXPECT_EQ(window_row(1).substr(13, 7), "Standup"); // none of them acted

    run_to_key_wait("b");
    expect_text(14, 12, "Omit \"Lunch\"? ");
    EXPECT_EQ(attr_at(14, 12), 0x0F);

    // b asks, n keeps Lunch, b asks again, y omits it and Esc leaves; the later alarms close up,
    // so Review moves from C to B.
    run_with_keys("bnby\x1b");
    EXPECT_EQ(s.table().slot(1).event, "Standup");
    EXPECT_EQ(s.table().slot(2).event, "Review");
    EXPECT_TRUE(s.table().slot(3).empty());
    EXPECT_EQ(saved_record(), s.table());
    EXPECT_EQ(far.writes.size(), 2u); // leaving the list, and the pop-up
}

TEST_F(Popup, ExtendedKeysCountAsTheirScanCodeCharacter)
{
    add(900, "Standup");
    add(1200, "Lunch");
    host.type_word(KEY_F7); // scan 65: "A"
    host.type_text("y");
    host.type_word(KEY_F6); // scan 64: leaves the list like Esc
    // Nothing else is queued, so the procedure must end on F6; omitting A moves Lunch into slot 1.
    popup_procedure(ctx);
    EXPECT_EQ(s.table().slot(1).event, "Lunch");
    EXPECT_EQ(listed_count(s.table()), 1);
}

TEST_F(Popup, DigitInTheListStartsTheTime)
{
    add(1500, "Review");
    // At 8:00, 9 is still ahead, so the digit is kept as the start of the time.
    set_time(8, 0);
    run_to_key_wait("9");
    expect_text(11, 18, "New alarm time: 9");

    // Cleared so that only the writes of this run are counted.
    far.writes.clear();
    // The digit 9 typed in the list and ":30" make 9:30, which sorts ahead of Review's 15:00 and
    // so takes slot 1.
    run_with_keys("9:30\rDentist\r");
    EXPECT_EQ(s.table().slot(1), (Alarm{930, "Dentist", ""}));
    EXPECT_EQ(s.table().slot(2).event, "Review");
    EXPECT_EQ(saved_record(), s.table());
    EXPECT_EQ(saved_record().date_stamp, 24453);
    EXPECT_TRUE(host.was_shown("Alarm set", 13, 35));
    EXPECT_EQ(far.writes.size(), 2u);
}

TEST_F(Popup, EscAfterADigitLeavesTheDigitAsTheTime)
{
    add(1500, "Review");
    // Esc submits the field as it stands, and 9 alone is read as a time before the fixture's
    // 10:00.
    run_to_key_wait("9\x1b");
    expect_text(12, 18, "9 is in the past -- press a key");
}

TEST_F(Popup, PastTimeAsksAgainWithoutTheDigit)
{
    run_to_key_wait("9:30\r");
    expect_text(12, 18, "9:30 is in the past -- press a key");
    EXPECT_EQ(attr_at(12, 18), 0x0F);

    // Enter at the message returns to the prompt with the field empty.
    run_to_key_wait("9:30\r\r");
    expect_text(11, 18, "New alarm time:  ");

    run_with_keys("9:30\r\x1b"); // Esc at the message ends the pop-up
    EXPECT_EQ(listed_count(s.table()), 0);
}

TEST_F(Popup, CurrentMinuteIsNotInThePast)
{
    // 10:00a equals the fixture's clock minute and is stored as 1000.
    run_with_keys("10:00a\rNow\r");
    EXPECT_EQ(s.table().slot(1).time, 1000);
}

TEST_F(Popup, TimeOutsideTheDayIsNotClaimedSet)
{
    run_to_key_wait("25:00\r");
    expect_text(12, 18, "25:00 is not a time of day -- press a key");
    // Enter on the time, Enter on the message, then Enter on the empty prompt ends the pop-up with
    // nothing stored.
    run_with_keys("25:00\r\r\r");
    EXPECT_EQ(listed_count(s.table()), 0);
    EXPECT_FALSE(host.was_shown("Alarm set", 13, 35));
}

TEST_F(Popup, MissingEventIsRefused)
{
    run_to_key_wait("11:00\r");
    expect_text(12, 18, "Event: ");
    run_to_key_wait("11:00\r\r");
    expect_text(12, 18, "An alarm must have an Event -- press a key");
    // A time, then an empty Event, then the message dismissed: the procedure returns with no alarm
    // stored.
    run_with_keys("11:00\r\r\r");
    EXPECT_EQ(listed_count(s.table()), 0);
}

TEST(ResolveTag, ByNumberOrInitials)
{
    Abbreviations entries{};
    entries[1] = "JB";
    entries[6] = "KLM";
    entries[8] = "JB"; // a later equal entry wins
    // Numbers count from 1, so "7" is entries[6] and "2" is entries[1]; "3" names an empty entry,
    // "0" and "21" are out of range, case is ignored, longer text starting with a stored entry
    // still matches it, and an empty tag stays empty.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"7", "KLM"},     {"klm", "KLM"},   {"KLMN", "KLM"},  {"jb", "JB"},
        {"", ""},         {"3", std::nullopt}, {"21", std::nullopt}, {"0", std::nullopt},
        {"xyz", std::nullopt}, {"2", "JB"},
    };
    for (const auto& [typed, want] : cases)
        EXPECT_EQ(resolve_tag(typed, entries), want) << '"' << typed << '"';
}

TEST_F(Popup, TagTypedAsNumberOrInitialsStoresTheInitials)
{
    s.employee_abbreviations[6] = "KLM";
    s.employee_abbreviations[1] = "JB";
    run_to_key_wait("11:00\rCall\r");
    expect_text(13, 18, "Employee: ");

    // 99 names no entry, so the tag prompt asks again and 7 resolves to KLM.
    run_with_keys("11:00\rCall\r99\r7\r");
    EXPECT_EQ(s.table().slot(1).tag, "KLM");
    // The leading Enter in the list starts a new alarm, as the hint line offers.
    run_with_keys("\r11:30\rVisit\rjb\r");
    EXPECT_EQ(s.table().slot(2).tag, "JB");
    run_with_keys("\r12:00\rLunch\r\r");
    EXPECT_EQ(s.table().slot(3).tag, "");
}

TEST_F(Popup, UnloadWithXAsksAndCallsTheManager)
{
    run_to_key_wait("x\r");
    expect_text(12, 12, "Do you want to completely remove Pingal from memory?");

    // Both lower- and upper-case X reach the question; n leaves the manager uncalled.
    run_with_keys("x\rn");
    EXPECT_EQ(manager.unload_calls, 0);
    run_with_keys("X\ry");
    EXPECT_EQ(manager.unload_calls, 1);

    manager.unload_succeeds = false;
    run_with_keys("x\ry");
    EXPECT_EQ(manager.unload_calls, 2);
    // When the manager refuses, the pop-up shows the message after a bell character.
    EXPECT_TRUE(host.was_shown("\x07Not safe to disable Pingal right now", 13, 12));
}

TEST_F(Popup, AltXInTheListWaitsOnWhenUnloadIsNotSafe)
{
    add(1200, "Lunch");
    manager.unload_succeeds = false;
    host.type_word(KEY_ALT_X);
    // Alt-X in the list goes straight to the question; after a refused unload the pop-up stays
    // open, waiting for a key.
    run_to_key_wait("y");
    expect_text(13, 12, "\x07Not safe to disable Pingal right now");
    EXPECT_EQ(manager.unload_calls, 1);

    host.type_word(KEY_ALT_X);
    run_with_keys("y\x1b");
    EXPECT_EQ(s.table().slot(1).event, "Lunch");
}

TEST_F(Popup, ScreenAndCursorComeBackExactly)
{
    add(1200, "Lunch");
    // Adding an alarm from the list must leave every screen byte, and the cursor's position and
    // shape, as they were.
    auto before = screen_bytes();
    uint16_t pos = 0, shape = 0;
    con.save_cursor_state(pos, shape);
    run_with_keys("\r11:00\rCall\r");
    EXPECT_EQ(screen_bytes(), before);
    uint16_t pos_after = 0, shape_after = 0;
    con.save_cursor_state(pos_after, shape_after);
    EXPECT_EQ(pos_after, pos);
    EXPECT_EQ(shape_after, shape);
}

TEST_F(Popup, NarrowScreenOnlyBeepsTwice)
{
    pc::Regs r;
    r.ax = 0x0001; // 40 x 25
    // The 40-column mode is too narrow for the pop-up, so it draws nothing and only sounds its
    // beeps, which the host records as four tones.
    m.int10(r);
    fill_screen();
    auto before = screen_bytes();
    popup_procedure(ctx);
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_EQ(host.tones().size(), 4u);
    EXPECT_FALSE(s.popup_active);
}

TEST_F(Popup, HotKeyWhileTheAlarmRingsIsDropped)
{
    add(1000, "Dentist");
    auto before = screen_bytes();
    // While an alarm rings, the hot key is ignored: nothing is drawn and no tone sounds.
    s.ringing = true;
    popup_procedure(ctx);
    EXPECT_EQ(screen_bytes(), before);
    EXPECT_TRUE(host.tones().empty());
}

TEST_F(Popup, OpenPopupKeepsTheTickRoutineQuiet)
{
    add(1000, "Dentist");
    // A last check one minute before the 10:00 alarm makes the next tick due to request a ring.
    s.last_check = 959;
    bool requested = false;
    host.type_text("\x1b");
    // The idle hook runs a tick each time the pop-up waits for a key, so that tick sees the pop-up
    // open.
    m.set_idle_hook([&] {
        tick_routine(s, m, manager);
        requested = requested || !manager.requests.empty();
    });
    popup_procedure(ctx);
    EXPECT_FALSE(requested);
    // Once the pop-up is closed, a single tick makes exactly the one ring request.
    tick_routine(s, m, manager);
    EXPECT_EQ(manager.requests.size(), 1u);
}

} // namespace
