// The Alt-B pop-up: the alarm list with omit and scroll, the new-alarm
// prompts, and the question that unloads PINGAL.
#include "alarm/popup.h"

#include <cctype>

#include "alarm/alarm_box.h"
#include "alarm/clock_watch.h"

namespace pingal {

namespace {

// Attribute bytes for the frame, the title, the hints, the blinking signs, the prompts and plain
// text; TEXT_ATTR is also the colour popup_procedure sets first.
constexpr uint8_t FRAME_ATTR = 0x0F;
constexpr uint8_t TITLE_ATTR = 0x70;
constexpr uint8_t HINT_ATTR = 0x70;
constexpr uint8_t BLINK_ATTR = 0xF0;
constexpr uint8_t PROMPT_ATTR = 0x0F;
constexpr uint8_t TEXT_ATTR = 0x07;

// Keys as the list sees them after toupper; KEY_UP and KEY_DOWN are what check_special_key makes
// of the arrow scan codes.
constexpr uint8_t KEY_ENTER = 13;
constexpr uint8_t KEY_ESC = 27;
constexpr uint8_t KEY_UP = 5;    // what the Up arrow becomes in the list
constexpr uint8_t KEY_DOWN = 24; // and the Down arrow
constexpr uint8_t SCAN_ALT_X = 45;
constexpr uint8_t SCAN_UP = 72;
constexpr uint8_t SCAN_DOWN = 80;
// Rows 1 to 4 of the window hold alarm lines and row 5 holds the prompt.
constexpr int VISIBLE_ALARMS = 4;

const std::string ENTER_SIGN = "<\xC4\xD9";
const std::string SCROLL_SIGN = "\x18\x19";
// Drawn over the bottom frame row from column 20, where the hints stand, to wipe them out.
const std::string SEPARATOR(42, '\xCD');

// Pads on the left only; a text as wide as width or wider comes back whole, never cut.
std::string right_aligned(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool is_digit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

// With no abbreviation set, ask_tag shows no prompt and gives an empty tag.
bool any_abbreviation(const Abbreviations& entries)
{
    for (const auto& e : entries)
        if (!e.empty())
            return true;
    return false;
}

// One run of the pop-up's dialogue, with what its steps share.
class Dialogue {
public:
    explicit Dialogue(ProcedureContext& ctx) : ctx_(ctx), s_(ctx.state), con_(ctx.con) {}

    void run();

private:
    void alarm_list();
    void list_alarms();
    void show_hints();
    void read_list_key();
    void check_special_key();
    void scroll(uint8_t key);
    void offer_omit(int slot);
    void show_alarm_line(int slot);
    void new_alarm();
    bool pause(const std::string& prompt);
    std::optional<std::string> ask_tag(bool& escaped);
    void confirm_unload();
    SaveResult save();

    ProcedureContext& ctx_;
    PingalState& s_;
    console::Console& con_;
    // Whether enter_home_dir succeeded; it is passed to every save_table call.
    bool in_home_ = false;
    int count_ = 0;
    // The slot shown on the bottom alarm row. The full list scrolls up to its last line, so with
    // six alarms rows 1 to 4 show C to F and shown_ starts at 6.
    int shown_ = 0;
};

// Only Enter or a digit that ends the list leads on to the new-alarm prompt; a digit becomes the
// first character of the time. The mirror is updated last, so other programs see the final table.
void Dialogue::run()
{
    in_home_ = enter_home_dir(s_);
    alarm_list();
    con_.write_at(SEPARATOR, 15, 20, FRAME_ATTR); // the hints disappear
    if (s_.last_key == KEY_ENTER || is_digit(s_.last_key)) {
        s_.prefill = s_.last_key == KEY_ENTER ? "" : std::string(1, char(s_.last_key));
        new_alarm();
    }
    leave_home_dir(s_);
    copy_to_mirror(s_.block, ctx_.far);
}

SaveResult Dialogue::save()
{
    return save_table(ctx_, in_home_);
}

// The list is drawn again after each omit; with no alarms it goes straight to the new-alarm
// prompt. Any other accepted key saves the table, updates the mirror and clears the window.
void Dialogue::alarm_list()
{
    for (;;) {
        list_alarms();
        if (count_ == 0) {
            s_.last_key = KEY_ENTER; // straight to the new-alarm prompt
            return;
        }
        read_list_key();
        uint8_t key = s_.last_key;
        // Letter A stands for slot 1, so key - '@' is the slot number the line shows.
        if (key >= 'A' && key < 'A' + count_) {
            offer_omit(key - '@');
            continue; // the whole list is drawn again
        }
        save();
        copy_to_mirror(s_.block, ctx_.far);
        con_.clear_window();
        return;
    }
}

void Dialogue::list_alarms()
{
    refresh_table(ctx_); // another program may have changed it meanwhile
    con_.write_at(SEPARATOR, 15, 20, FRAME_ATTR);
    con_.clear_window();
    con_.set_text_color(TEXT_ATTR);
    count_ = 0;
    // Only the first LISTED_SLOTS slots are listed, one per line; the window scrolls up as lines
    // pass its bottom row.
    for (int i = 1; i <= LISTED_SLOTS; ++i) {
        if (s_.table().slot(i).empty())
            continue;
        show_alarm_line(i);
        con_.output().write("\r\n");
        ++count_;
    }
    con_.output().flush();
    shown_ = count_;
}

void Dialogue::show_hints()
{
    // More alarms than alarm rows adds the scroll hint next to the Enter hint.
    if (count_ > VISIBLE_ALARMS) {
        con_.write_at(" " + ENTER_SIGN + "= enter a new alarm    " + SCROLL_SIGN + " = scroll ", 15,
                      21, HINT_ATTR);
        con_.write_at(ENTER_SIGN, 15, 22, BLINK_ATTR);
        con_.write_at(SCROLL_SIGN, 15, 48, BLINK_ATTR);
    } else {
        con_.write_at(" " + ENTER_SIGN + "= enter a new alarm ", 15, 28, HINT_ATTR);
        con_.write_at(ENTER_SIGN, 15, 29, BLINK_ATTR);
    }
    con_.set_text_color(15);
    // A line scrolled down onto the prompt's row would show past its end.
    con_.move_cursor(1, 5);
    con_.clear_to_eol();
    con_.output().write("To omit an alarm, enter its corresponding letter: ");
    con_.output().flush();
}

// Waits for a key the list acts on; Up and Down scroll and wait again.
void Dialogue::read_list_key()
{
    for (;;) {
        show_hints();
        uint8_t key = 0;
        // Keys are read until one the list acts on arrives: Enter, a digit, Esc, '@' up to the
        // last letter, or an arrow; any other key is ignored.
        do {
            s_.last_key = uint8_t(std::toupper(con_.read_key()));
            check_special_key();
            key = s_.last_key;
        } while (!(key == KEY_ENTER || is_digit(key) || key == KEY_ESC
                   || (key >= '@' && key <= '@' + count_) || key == KEY_UP || key == KEY_DOWN));
        // Every accepted key but an arrow ends the wait; an arrow scrolls, and the hints are drawn
        // again.
        if (key != KEY_UP && key != KEY_DOWN)
            return;
        scroll(key);
    }
}

void Dialogue::check_special_key()
{
    // A key counts as special only when it was read as 0 and another key is waiting; that second
    // read gives its scan code.
    if (s_.last_key != 0 || !con_.key_pressed())
        return;
    s_.last_key = con_.read_key(); // the scan code, judged as a character
    // Alt-X asks whether to unload; the arrows become KEY_UP and KEY_DOWN, and any other scan code
    // stays as it was read.
    if (s_.last_key == SCAN_ALT_X)
        confirm_unload();
    else if (s_.last_key == SCAN_UP)
        s_.last_key = KEY_UP;
    else if (s_.last_key == SCAN_DOWN)
        s_.last_key = KEY_DOWN;
}

void Dialogue::scroll(uint8_t key)
{
    // Up inserts a line at the top and draws the alarm above the top one; with six alarms and
    // shown_ 6, slot 2 appears and shown_ becomes 5.
    if (key == KEY_UP && shown_ > VISIBLE_ALARMS) {
        con_.move_cursor(1, 1);
        con_.insert_line();
        show_alarm_line(shown_ - VISIBLE_ALARMS);
        --shown_;
    } else if (key == KEY_DOWN && shown_ < count_) {
        con_.move_cursor(1, 1);
        con_.delete_line();
        con_.move_cursor(1, 4);
        ++shown_;
        show_alarm_line(shown_);
    }
}

void Dialogue::offer_omit(int slot)
{
    // The question goes on the window's last row, where the prompt stood.
    con_.move_cursor_abs(12, 14);
    con_.clear_to_eol();
    // Copied before the question is asked, so that the removal below matches on the alarm itself
    // rather than on the slot number.
    const Alarm asked = s_.table().slot(slot);
    std::string question = "Omit \"" + asked.event + "\"? ";
    if (!ctx_.fields.ask_yes_no(question, 14, 12, PROMPT_ATTR, 0))
        return;
    // The alarm the user was asked about, wherever it stands now.
    change_table(ctx_, [&asked](AlarmRecord& r) {
        // All SLOT_COUNT slots are searched; the first equal alarm is removed, and when none is
        // equal the table stays as it is.
        for (int i = 1; i <= SLOT_COUNT; ++i)
            if (r.slot(i) == asked) {
                remove_alarm(r, i);
                return;
            }
    });
}

void Dialogue::show_alarm_line(int slot)
{
    con_.set_text_color(TEXT_ATTR);
    con_.clear_to_eol();
    con_.output().write(alarm_line(slot, s_.table().slot(slot), s_.department_mode));
    con_.output().flush();
    con_.set_text_color(TEXT_ATTR);
}

// A message that waits for Enter or Esc; true when left with Esc.
bool Dialogue::pause(const std::string& prompt)
{
    // An edit field of width 0 serves as the wait; nothing typed is kept.
    con_.clear_window();
    bool escaped = false;
    std::string none;
    ctx_.fields.edit_field(prompt, 12, 18, 0, PROMPT_ATTR, TEXT_ATTR, TEXT_ATTR, escaped, none);
    return escaped;
}

void Dialogue::new_alarm()
{
    console::FieldEntry& fields = ctx_.fields;
    bool escaped = false;
    int16_t t = 0;
    std::optional<int> slot;
    std::string text;
    // Asks again after each refused time unless the refusal is left with Esc; X unloads and an
    // empty entry leaves the prompt.
    for (;;) {
        con_.clear_window();
        text.clear();
        fields.edit_field("New alarm time: " + s_.prefill, 11, 18, 6, PROMPT_ATTR, TEXT_ATTR,
                          TEXT_ATTR, escaped, text);
        text = s_.prefill + text; // a digit typed in the list cannot be edited
        if (upper(text) == "X") {
            confirm_unload();
            return;
        }
        if (text.empty())
            return;
        t = parse_alarm_time(text, s_.department_mode);
        // A time parsed as 0 is not looked up; otherwise find_insert_slot gives where it would go,
        // or nothing.
        slot = t == 0 ? std::nullopt : find_insert_slot(s_.table(), t);
        // Times before the minute the pop-up opened are refused: at 14:05 (popup_now 1405), a time
        // parsed as 1330 is in the past.
        if (t < s_.popup_now) {
            if (pause(text + " is in the past -- press a key"))
                return;
        } else if (!slot) {
            // Past the day or no time at all: say so rather than claim it set.
            if (pause(text + " is not a time of day -- press a key"))
                return;
        } else {
            break;
        }
        // After a refusal the digit carried from the list is dropped, so the next entry starts
        // empty.
        s_.prefill.clear();
    }

    std::string event;
    fields.edit_field("Event: ", 12, 18, 37, PROMPT_ATTR, TEXT_ATTR, TEXT_ATTR, escaped, event);
    if (escaped)
        return;
    // An empty event gets a message, and the pop-up ends without asking again.
    if (event.empty()) {
        pause("An alarm must have an Event -- press a key");
        return;
    }
    // tag is empty-handed only when Esc was pressed, and that case returns here.
    auto tag = ask_tag(escaped);
    if (escaped)
        return;

    change_table(ctx_, [&](AlarmRecord& r) {
        // The slot is looked up again inside the change, since other programs may have changed the
        // table after the time was checked; when no slot is left, no alarm is added.
        if (auto at = find_insert_slot(r, t))
            insert_alarm(r, *at, t, event, tag.value_or(""));
    });
    con_.clear_window();
    con_.write_at("Alarm set", 13, 35, PROMPT_ATTR);
    // The alarm stays and rings all the same; the user learns that the
    // file does not have it yet.
    if (save() == SaveResult::Failed)
        con_.write_at("ALARM.DAT could not be written", 14, 25, PROMPT_ATTR);
    con_.delay_ms(1000); // long enough to be read before the box closes
}

std::optional<std::string> Dialogue::ask_tag(bool& escaped)
{
    escaped = false;
    // With no abbreviations the tag is empty and no prompt is shown.
    if (!any_abbreviation(s_.employee_abbreviations))
        return std::string();
    // The prompt comes back after each entry resolve_tag refuses; Esc gives nothing and leaves
    // escaped set.
    for (;;) {
        std::string value;
        ctx_.fields.edit_field(s_.tag_label + ": ", 13, 18, 3, PROMPT_ATTR, TEXT_ATTR, TEXT_ATTR,
                               escaped, value);
        if (escaped)
            return std::nullopt;
        if (auto tag = resolve_tag(value, s_.employee_abbreviations))
            return tag;
    }
}

void Dialogue::confirm_unload()
{
    con_.clear_window();
    if (!ctx_.fields.ask_yes_no("Do you want to completely remove Pingal from memory?", 12, 12,
                                PROMPT_ATTR, 0)) {
        // A no sets Esc, so the list and the new-alarm prompt stop without acting.
        s_.last_key = KEY_ESC;
        return;
    }
    // A successful unload also sets Esc so that the dialogue closes; a refused one shows a message
    // with a bell, waits two seconds and leaves last_key as it was.
    if (ctx_.manager.unload_program()) {
        s_.last_key = KEY_ESC;
        return;
    }
    con_.write_at("\x07Not safe to disable Pingal right now", 13, 12, PROMPT_ATTR);
    con_.delay_ms(2000);
}

void alarm_dialogue(ProcedureContext& ctx)
{
    Dialogue(ctx).run();
}

} // namespace

// For slot 3 and the event "Lunch": " C", three spaces, the time right-aligned in 6, two spaces,
// "Lunch", then the tag right-aligned in 38 columns, so tags of events under 43 characters all end
// at the same column.
std::string alarm_line(int slot, const Alarm& a, bool department_mode)
{
    // An event of 43 characters or more leaves the tag no padding, so the tag follows the event
    // directly.
    std::size_t tag_width = a.event.size() < 43 ? 43 - a.event.size() : 0;
    return right_aligned(std::string(1, char('@' + slot)), 2) + "   "
           + right_aligned(format_alarm_time(a.time, department_mode), 6) + "  " + a.event
           + right_aligned(a.tag, tag_width);
}

// The typed text is upper-cased, and empty means no tag. When its first three characters equal an
// entry, it becomes that entry's 1-based number; the number must then name a non-empty entry among
// the first ABBREVIATION_COUNT, or nothing is returned.
std::optional<std::string> resolve_tag(const std::string& typed, const Abbreviations& entries)
{
    std::string value = upper(typed);
    if (value.empty())
        return std::string();
    for (std::size_t j = 0; j < entries.size(); ++j)
        if (value.substr(0, 3) == entries[j])
            value = std::to_string(j + 1); // a later equal entry wins
    int n = number_of(digits_only(value));
    if (n < 1 || n > ABBREVIATION_COUNT || entries[std::size_t(n - 1)].empty())
        return std::nullopt;
    return entries[std::size_t(n - 1)];
}

// Saves the cursor and the screen under the box, draws the framed box with the time, runs the
// dialogue inside it, then restores the screen area and the cursor.
void popup_procedure(ProcedureContext& ctx)
{
    PingalState& s = ctx.state;
    console::Console& con = ctx.con;
    // The alarm box holds the shared save area while it rings: the hot
    // key is dropped rather than let the two boxes overwrite each other.
    if (s.ringing)
        return;
    con.redetect_video();
    ScopedFlag active(s.popup_active);
    // A screen on which the box does not fit gets a double beep and no box.
    if (!box_fits(con)) {
        double_beep(con, s.beep_frequency);
        return;
    }

    uint16_t cursor_pos = 0;
    uint16_t cursor_shape = 0;
    con.save_cursor_state(cursor_pos, cursor_shape);
    con.save_region(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, false, s.box_save_area);
    sync_tick_counter(con.machine());
    con.state().current_attr = TEXT_ATTR;
    pc::LocalTime now = con.machine().clock().now();
    // Hours x 100 + minutes, so 14:05 becomes 1405; it is used in the title and to refuse past
    // times.
    s.popup_now = int16_t(now.hour * 100 + now.minute);

    con.set_window(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    con.clear_window();
    con.draw_frame(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, FRAME_ATTR, TITLE_ATTR,
                   " TIME: " + format_alarm_time(s.popup_now, s.department_mode) + " ");
    con.write_at(" Pingal (tm) ", BOX_TOP, 12, FRAME_ATTR);
    // The window covers rows 10 to 14 and columns 12 to 69 inside the frame; the list's rows and
    // move_cursor positions are counted from it.
    con.set_window(12, 10, 69, 14);
    alarm_dialogue(ctx);

    // The same rectangle and save buffer as the save above, so exactly the covered screen comes
    // back.
    con.restore_region(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, false, s.box_save_area);
    con.restore_cursor_state(cursor_pos, cursor_shape);
}

} // namespace pingal
