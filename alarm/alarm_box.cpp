// The alarm screen, its sounds, and what Esc or a digit does to the due
// alarms.
#include "alarm/alarm_box.h"

#include <algorithm>
#include <vector>

#include "alarm/clock_watch.h"

namespace pingal {

namespace {

constexpr uint8_t FRAME_ATTR = 0x0F;
constexpr uint8_t TITLE_ATTR = 0x70;
constexpr uint8_t HINT_ATTR = 0x70;
constexpr uint8_t BLINK_ATTR = 0xF0;
constexpr uint8_t TEXT_ATTR = 0x07;
constexpr uint8_t BRIGHT_ATTR = 0x0F;
// Each pass of the key wait presents the screen and then waits up to this long for input, so the
// display keeps being updated while no key has come.
constexpr int KEY_POLL_MS = 55;

// Pads on the left with spaces up to width; a text already that wide or wider comes back whole,
// not cut. Example: "JD" at width 3 gives " JD".
std::string right_aligned(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Times are hours x 100 + minutes, so an alarm at 930 is due from now = 930 on; an alarm at the
// very minute counts as due.
bool is_due(const Alarm& a, int16_t now)
{
    return a.time <= now;
}

// The screen under the box is saved before anything is drawn, so the restore_region call at the
// end of alarm_procedure puts back what the box covered. The window spans the whole box for
// clearing and for the frame, whose title carries now's time. It is then narrowed to columns 12 to
// 69 and rows 10 to 14, where list_due writes.
void open_box(console::Console& con, std::vector<uint8_t>& save_area, int16_t now,
              bool department_mode)
{
    con.save_region(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, false, save_area);
    con.hidden_cursor();
    con.state().current_attr = TEXT_ATTR;
    con.set_window(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    con.clear_window();
    con.draw_frame(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, FRAME_ATTR, TITLE_ATTR,
                   " " + format_alarm_time(now, department_mode) + " ALARM ");
    con.write_at(" Pingal (tm) ", BOX_TOP, 12, FRAME_ATTR);
    con.set_window(12, 10, 69, 14);
}

// Copies, in slot order, every listed slot whose time is not after now; slots past LISTED_SLOTS
// are never taken. These copies are what apply_answer later matches against the table.
std::vector<Alarm> due_alarms(const AlarmRecord& r, int16_t now)
{
    std::vector<Alarm> due;
    for (int i = 1; i <= LISTED_SLOTS; ++i)
        if (is_due(r.slot(i), now))
            due.push_back(r.slot(i));
    return due;
}

// Each line begins with a line break. The flush puts the lines on screen before the sound and the
// wait for a key.
void list_due(ProcedureContext& ctx, const std::vector<Alarm>& due)
{
    for (const Alarm& a : due)
        ctx.con.output().write("\r\n" + due_line(a, ctx.state.department_mode));
    ctx.con.output().flush();
}

// Beyond the box: the user may be looking elsewhere. A pure chime is not
// an alarm.
void tell_elsewhere(ProcedureContext& ctx, const std::vector<Alarm>& due)
{
    // Without a notifier nothing is sent; with one, each due alarm is sent once, in slot order.
    if (!ctx.notifier)
        return;
    for (const Alarm& a : due)
        ctx.notifier->alarm_rang(a);
}

// With alarms due, the hint row is written whole and then ESC and 1..9 are written over themselves
// in BLINK_ATTR. Column 16 is one past the hint's leading space at 15, and 1..9 starts 18
// characters into the hint, at 33. Without due alarms the box is a time check, centred on column
// 40: "Hourly time check" has 17 characters and so starts at 40 - 8 = 32.
void show_hints(ProcedureContext& ctx, bool alarms_due)
{
    console::Console& con = ctx.con;
    if (alarms_due) {
        con.write_at(" ESC = delete     1..9 = beep again in 1-9 minutes ", BOX_BOTTOM, 15,
                     HINT_ATTR);
        con.write_at("ESC", BOX_BOTTOM, 16, BLINK_ATTR);
        con.write_at("1..9", BOX_BOTTOM, 33, BLINK_ATTR);
        return;
    }
    std::string msg =
        ctx.state.half_hourly_chime ? "Half-hourly time check" : "Hourly time check";
    con.write_at(msg, 12, 40 - int(msg.size()) / 2, TEXT_ATTR);
    con.write_at(" press ESC ", BOX_BOTTOM, 35, HINT_ATTR);
}

// Esc or a digit 1 to 9; every other key is dropped. The second half of an
// extended key counts as the character of its scan code.
uint8_t wait_for_answer(console::Console& con)
{
    pc::Machine& m = con.machine();
    for (;;) {
        // While no key waits, each pass presents the screen and waits for input, so the function
        // returns only once an accepted key has been read.
        while (!con.key_pressed()) {
            m.present();
            m.host().wait_input(m, KEY_POLL_MS);
        }
        uint8_t key = con.read_key();
        if (key == 27 || (key >= '1' && key <= '9'))
            return key;
    }
}

void ring_sound(console::Console& con, const PingalState& s, bool chimed)
{
    if (chimed)
        chime(con);
    else
        double_beep(con, s.beep_frequency);
}

// The answer applies to the alarms the box listed, wherever they stand in
// the table now: one another program added meanwhile was not seen.
void apply_answer(AlarmRecord& r, int16_t now, uint8_t key, std::vector<Alarm> listed)
{
    // i advances only when slot i is left alone or snoozed. Esc removes the slot, which shifts the
    // next alarm into slot i, so i stays put and that alarm is checked too. Each match is erased
    // from listed, so equal alarms are answered only as often as the box listed them. listed is
    // taken by value, so the caller's due list is untouched. Example: now 958, key '3': a listed
    // alarm at 955 moves to snoozed_time(958, 3) = 1001.
    int i = 1;
    while (i <= LISTED_SLOTS) {
        auto seen = std::find(listed.begin(), listed.end(), r.slot(i));
        if (seen == listed.end() || !is_due(r.slot(i), now)) {
            ++i;
            continue;
        }
        listed.erase(seen);
        if (key == 27) {
            remove_alarm(r, i); // the next alarm moves into slot i
            continue;
        }
        r.slot(i).time = snoozed_time(now, key - '0');
        ++i;
    }
}

} // namespace

// Two rounds of 150 ms of tone and 25 ms of silence, about 350 ms in all.
void double_beep(console::Console& con, uint16_t beep_frequency)
{
    for (int n = 0; n < 2; ++n) {
        con.sound(beep_frequency);
        con.delay_ms(150);
        con.no_sound();
        con.delay_ms(25);
    }
}

// The notes follow each other without a pause, 200 ms each; the 400 ms delay runs before no_sound,
// so the last note keeps sounding.
void chime(console::Console& con)
{
    for (int hz : {523, 659, 587, 392}) {
        con.sound(uint16_t(hz));
        con.delay_ms(200);
    }
    con.delay_ms(400);
    con.no_sound();
}

int16_t snoozed_time(int16_t now, int minutes)
{
    // A carry adds 40, turning 60 minutes into one hour: 958 + 3 = 961, and 61 >= 60, so the
    // result is 1001. With the 1 to 9 minutes the box passes, a single carry is enough.
    int t = now + minutes;
    if (t % 100 >= 60)
        t += 100 - 60;
    return int16_t(t);
}

std::string due_line(const Alarm& a, bool department_mode)
{
    // Example: tag "JD" at 930 outside department mode gives " JD", then "9:30A" padded to "
    // 9:30A", then five spaces and the event.
    return right_aligned(a.tag, 3) + right_aligned(format_alarm_time(a.time, department_mode), 9)
           + "     " + a.event;
}

std::string notice_text(const Alarm& a, bool department_mode)
{
    std::string text = format_alarm_time(a.time, department_mode) + "  " + a.event;
    // The tag and its parentheses are left off when the tag is empty.
    if (!a.tag.empty())
        text += " (" + a.tag + ")";
    return text;
}

void alarm_procedure(ProcedureContext& ctx)
{
    PingalState& s = ctx.state;
    console::Console& con = ctx.con;
    ScopedFlag ringing(s.ringing);
    // now is read once and used for the last check, the due list, the title, the snooze times and
    // the answer, so a minute that turns while the box waits changes none of them.
    int16_t now = s.clock_now.alarm_time();
    s.last_check = now;
    bool chimed = chime_due(s, s.clock_now);

    refresh_table(ctx);
    // The due list is taken from s.table() after refresh_table, so it reflects the table as
    // refresh_table leaves it.
    std::vector<Alarm> due = due_alarms(s.table(), now);

    // box_fits is asked after the video is detected again, so the test uses the current mode.
    con.redetect_video();
    if (!box_fits(con)) {
        // Nothing can be shown or answered: sound only, and leave the
        // alarms for the next minute's screen rather than lose them.
        ring_sound(con, s, chimed);
        tell_elsewhere(ctx, due);
        return;
    }

    uint16_t cursor_pos = 0;
    uint16_t cursor_shape = 0;
    // The cursor is saved before open_box hides it, and it is restored only after the screen
    // region, as the very last step.
    con.save_cursor_state(cursor_pos, cursor_shape);
    open_box(con, s.box_save_area, now, s.department_mode);
    // The due lines and the notifications go out before the sound, so they are up while the chime
    // or the beeps play.
    list_due(ctx, due);
    tell_elsewhere(ctx, due);
    ring_sound(con, s, chimed);
    show_hints(ctx, !due.empty());

    uint8_t key = wait_for_answer(con);
    // After the key, the inner window is cleared and a notice is shown while change_table applies
    // the answer and the table is saved. The box stays up until all of that is done. With nothing
    // due, apply_answer finds no slot to change.
    con.clear_window();
    con.write_at("clearing old alarms...", 13, 30, BRIGHT_ATTR);
    change_table(ctx, [&](AlarmRecord& r) { apply_answer(r, now, key, due); });

    // in_home tells save_table whether enter_home_dir succeeded, and leave_home_dir is called
    // either way. The mirror copy is made only after the change and the save.
    bool in_home = enter_home_dir(s);
    save_table(ctx, in_home);
    leave_home_dir(s);
    copy_to_mirror(s.block, ctx.far);

    con.restore_region(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, false, s.box_save_area);
    con.restore_cursor_state(cursor_pos, cursor_shape);
}

} // namespace pingal
