// The --list, --add and --remove commands: their words, their rules (the
// pop-up's, refused where the pop-up would refuse) and their output.
#include "alarm/alarm_cli.h"

#include <cctype>
#include <cstdio>

#include "alarm/outside_text.h"
#include "alarm/popup.h"

namespace pingal {

namespace {

// parse_alarm_time reads only the first 7 characters, so a longer word would be judged on a cut
// piece; it is refused whole instead.
constexpr std::size_t TIME_TYPED_MAX = 7; // the pop-up's six and a digit typed in the list

// Only trailing spaces go; tabs and other blanks stay.
std::string trimmed_right(std::string text)
{
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The user's words in a message: on one line, whatever they hold.
std::string quoted(std::string_view text)
{
    // Bytes of 0x80 and up pass unchanged, so UTF-8 text stays readable; each control byte or DEL
    // becomes one '?'.
    std::string out = "\"";
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    return out + "\"";
}

std::string json_string(std::string_view utf8)
{
    std::string out = "\"";
    for (char c : utf8) {
        auto ch = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (ch < 0x20 || ch == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(ch));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool has_control(std::string_view text)
{
    // Tests the same bytes that quoted replaces: below 0x20, or DEL.
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

CommandOutcome refused(std::string why)
{
    // A refusal writes nothing to standard output, leaves changed false and exits with 1.
    return {1, "", "pingal: " + why + "\n", false};
}

std::string shown_line(int slot, const Alarm& a, const CommandSetting& s)
{
    // The text from alarm_line loses its trailing spaces before it is converted for display.
    return to_display(trimmed_right(alarm_line(slot, a, s.department_mode)), s.utf8);
}

CommandOutcome add(const AlarmCommand& c, AlarmRecord& r, const CommandSetting& s)
{
    // The checks run in order and the first failure is reported: the time's length, a time that
    // parses to 0, a time before now (the present minute is allowed), no slot with a later time,
    // then the event, then the tag. Nothing touches the table until all of them have passed.
    if (c.time.size() > TIME_TYPED_MAX)
        return refused(quoted(c.time) + " is not a time of day");
    int16_t t = parse_alarm_time(c.time, s.department_mode);
    auto slot = t == 0 ? std::nullopt : find_insert_slot(r, t);
    if (t == 0) // never stored, as in the pop-up
        return refused(quoted(c.time) + " is not a time of day");
    if (t < s.now)
        return refused(quoted(c.time) + " is in the past");
    if (!slot)
        return refused(quoted(c.time) + " is not a time of day");

    // The event is tested for control characters as typed, then converted with from_outside. The
    // length limit applies to the converted text, not to the UTF-8 bytes given.
    if (c.event.empty())
        return refused("an alarm must have an event");
    if (has_control(c.event))
        return refused("the event must be one line without control characters");
    auto event = from_outside(c.event);
    if (!event)
        return refused("the event holds characters the alarm table cannot keep");
    if (event->size() > EVENT_MAX)
        return refused("the event is longer than " + std::to_string(EVENT_MAX) + " characters");

    std::string tag;
    // An empty --tag value means no tag. A tag is looked up only when at least one abbreviation is
    // set, so an all-empty list gets its own message instead of a failed lookup.
    if (c.tag && !c.tag->empty()) {
        bool any = false;
        for (const auto& e : s.abbreviations)
            any = any || !e.empty();
        if (!any)
            return refused("no employee initials are set in Q-V-RATE.DAT, so there is no tag "
                           + quoted(*c.tag));
        auto resolved = resolve_tag(*c.tag, s.abbreviations);
        if (!resolved)
            return refused(quoted(*c.tag) + " is no employee's number or initials");
        tag = *resolved;
    }

    CommandOutcome o;
    // The overflow slot is copied before insert_alarm shifts the slots, because the shift
    // overwrites whatever it held.
    Alarm lost = r.slot(SLOT_COUNT);
    insert_alarm(r, *slot, t, *event, tag);
    o.changed = true;
    // An alarm inserted into the overflow slot is kept and the table counts as changed, but
    // nothing goes to standard output; only the warning is given, and the exit code is 0.
    if (*slot == SLOT_COUNT) {
        o.err += "pingal: 20 alarms are set: the new one waits in the overflow slot and is not "
                 "listed or rung until one of them is removed\n";
        return o;
    }
    o.out = "Alarm set: " + shown_line(*slot, r.slot(*slot), s) + "\n";
    // After the shift, the overflow slot holds what the slot before it held; if it is not empty,
    // an alarm was pushed out of the listed slots.
    const Alarm& pushed = r.slot(SLOT_COUNT);
    if (!pushed.empty())
        o.err += "pingal: " + quoted(to_display(pushed.event, s.utf8))
                 + " moved to the overflow slot: it is not listed or rung until an alarm is "
                   "removed\n";
    if (!lost.empty())
        o.err += "pingal: " + quoted(to_display(lost.event, s.utf8))
                 + " was in the overflow slot and is lost\n";
    return o;
}

CommandOutcome remove(const AlarmCommand& c, AlarmRecord& r, const CommandSetting& s)
{
    // Letters name slots, as the pop-up's list has them.
    int slot = c.letter - '@';
    // '@' is the character before 'A', so letter A names slot 1 and B slot 2. Letters beyond
    // LISTED_SLOTS, or letters naming an empty slot, are refused.
    if (slot < 1 || slot > LISTED_SLOTS || r.slot(slot).empty())
        return refused(std::string("there is no alarm ") + c.letter);
    CommandOutcome o;
    // The line is built before remove_alarm, which shifts the later alarms up into this slot.
    o.out = "Removed: " + shown_line(slot, r.slot(slot), s) + "\n";
    remove_alarm(r, slot);
    o.changed = true;
    return o;
}

// The next word after an option, or a usage error.
bool take_value(std::span<char* const> args, std::size_t& i, std::string& value,
                std::string& error, const char* what)
{
    // A following "--" is not taken as the value. On success i moves onto the value, so the
    // caller's loop steps past it; on failure i stays on the option, and the error names it.
    if (i + 1 >= args.size() || std::string_view(args[i + 1]) == "--") {
        error = std::string(args[i]) + " needs " + what; // one of our own words
        return false;
    }
    value = args[++i];
    return true;
}

void set_command(ParsedCommandLine& p, AlarmCommand::Kind kind, std::string_view word)
{
    // A second command word records a usage error unless one is already set, and the new command
    // replaces the old one; the error stops the parse at the next loop test.
    if (p.command && p.usage_error.empty())
        p.usage_error = std::string(word) + " does not go with another command";
    p.command = AlarmCommand{};
    p.command->kind = kind;
}

} // namespace

ParsedCommandLine parse_command_line(std::span<char* const> args)
{
    ParsedCommandLine p;
    bool json = false;
    std::optional<std::string> tag;
    std::size_t i = 0;
    // Words are read until "--" or the first usage error. A break leaves i on "--" itself, so "--"
    // and every word after it go to install_words. Words that do not start with "--" go there as
    // well.
    for (; i < args.size() && p.usage_error.empty(); ++i) {
        std::string_view a = args[i];
        if (a == "--")
            break;
        if (a == "--list") {
            set_command(p, AlarmCommand::Kind::List, a);
        } else if (a == "--json") {
            json = true;
        } else if (a == "--add") {
            set_command(p, AlarmCommand::Kind::Add, a);
            // --add takes two words, the time and then the event; the event is taken only when the
            // time was.
            if (take_value(args, i, p.command->time, p.usage_error, "a TIME and an EVENT"))
                take_value(args, i, p.command->event, p.usage_error, "an EVENT after the time");
        } else if (a == "--tag") {
            std::string value;
            if (take_value(args, i, value, p.usage_error, "a TAG"))
                tag = value;
        } else if (a == "--remove") {
            set_command(p, AlarmCommand::Kind::Remove, a);
            std::string letter;
            if (!take_value(args, i, letter, p.usage_error, "a LETTER"))
                break;
            // The letter must be a single alphabetic character and is stored upper case, so "b"
            // names the same alarm as "B".
            if (letter.size() != 1 || !std::isalpha(static_cast<unsigned char>(letter[0])))
                p.usage_error = "--remove needs the LETTER of an alarm, as --list shows it";
            else
                p.command->letter = char(std::toupper(static_cast<unsigned char>(letter[0])));
        } else if (a == "--notify") {
            std::string value;
            if (take_value(args, i, value, p.usage_error, "a COMMAND"))
                p.notify = value;
        } else if (a.starts_with("--notify=")) {
            // 9 is the length of "--notify=", so the rest of the word is the command; an empty
            // rest is refused below.
            p.notify = std::string(a.substr(9));
        } else if (a.starts_with("--")) {
            p.usage_error = "unknown option " + quoted(a);
        } else {
            p.install_words.push_back(args[i]);
        }
    }
    for (; i < args.size(); ++i)
        p.install_words.push_back(args[i]);
    if (!p.usage_error.empty())
        return p;

    using Kind = AlarmCommand::Kind;
    // These checks come after all words are read, because --json and --tag may stand before or
    // after their command; the first one that matches gives the error. Only afterwards are json
    // and tag put into the command, since set_command starts each command anew.
    if (json && !(p.command && p.command->kind == Kind::List))
        p.usage_error = "--json goes with --list";
    else if (tag && !(p.command && p.command->kind == Kind::Add))
        p.usage_error = "--tag goes with --add";
    else if (p.command && p.notify)
        p.usage_error = "--notify is given when PINGAL is installed";
    else if (p.command && !p.install_words.empty())
        p.usage_error = "unexpected word " + quoted(p.install_words.front()) + " after the command";
    else if (p.notify && p.notify->empty())
        p.usage_error = "--notify needs a COMMAND";
    if (p.command) {
        p.command->json = json;
        p.command->tag = tag;
    }
    return p;
}

CommandOutcome run_alarm_command(const AlarmCommand& c, AlarmRecord& table,
                                 const CommandSetting& setting)
{
    switch (c.kind) {
    case AlarmCommand::Kind::Add:
        return add(c, table, setting);
    case AlarmCommand::Kind::Remove:
        return remove(c, table, setting);
    case AlarmCommand::Kind::List:
        // List falls out of the switch into the listing below.
        break;
    }
    CommandOutcome o;
    // The JSON listing carries setting.source; the text listing honours setting.utf8 instead.
    o.out = c.json ? list_json(table, setting.department_mode, setting.source)
                   : list_text(table, setting.department_mode, setting.utf8);
    return o;
}

std::string list_text(const AlarmRecord& table, bool department_mode, bool utf8)
{
    std::string out;
    // This CommandSetting only carries the two display choices into shown_line. Each non-empty
    // listed slot is passed along with its own number.
    CommandSetting s;
    s.department_mode = department_mode;
    s.utf8 = utf8;
    for (int i = 1; i <= LISTED_SLOTS; ++i)
        if (!table.slot(i).empty())
            out += shown_line(i, table.slot(i), s) + "\n";
    return out;
}

std::string list_json(const AlarmRecord& table, bool department_mode, const char* source)
{
    // Each alarm's letter is '@' + i, so slot 1 gives "A", the same letter remove reads back.
    // first decides whether a comma goes before an entry. With no alarms and the default source,
    // the result is {"source": "file", "alarms": []}. Event and tag go through to_outside with
    // true before escaping, and the time is given both as clock_text and in its displayed form.
    std::string out = "{\"source\": " + json_string(source) + ", \"alarms\": [";
    bool first = true;
    for (int i = 1; i <= LISTED_SLOTS; ++i) {
        const Alarm& a = table.slot(i);
        if (a.empty())
            continue;
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"letter\": " + json_string(std::string(1, char('@' + i)))
               + ", \"time\": " + json_string(clock_text(a.time))
               + ", \"shown\": " + json_string(format_alarm_time(a.time, department_mode))
               + ", \"event\": " + json_string(to_outside(a.event, true))
               + ", \"tag\": " + json_string(to_outside(a.tag, true)) + "}";
    }
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace pingal
