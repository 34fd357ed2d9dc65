// PINGAL's --list, --add and --remove: the words they take, the pop-up's
// rules they keep, and what they print.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "alarm/alarm_cli.h"

namespace {

using namespace pingal;

// Keeps the strings alive and holds a char pointer to each one's buffer, the form
// parse_command_line takes. words is not changed after the pointers are taken, so they stay valid
// while the object lives.
struct Words {
    std::vector<std::string> words;
    std::vector<char*> ptrs;
    explicit Words(std::vector<std::string> w) : words(std::move(w))
    {
        for (auto& s : words)
            ptrs.push_back(s.data());
    }
};

// Words lives only inside this call, so tests read nothing from install_words except its size.
ParsedCommandLine parse(std::vector<std::string> w)
{
    Words words(std::move(w));
    ParsedCommandLine p = parse_command_line(words.ptrs);
    // The install words point into `words`: only their number is kept.
    p.install_words.resize(p.install_words.size(), nullptr);
    return p;
}

TEST(AlarmCommandLine, WordsBecomeCommands)
{
    auto list = parse({"--list", "--json"});
    ASSERT_TRUE(list.usage_error.empty()) << list.usage_error;
    ASSERT_TRUE(list.command);
    EXPECT_EQ(list.command->kind, AlarmCommand::Kind::List);
    EXPECT_TRUE(list.command->json);

    // The event word is kept as typed, quotes and $(...) included, and the tag is kept as its
    // word.
    auto add = parse({"--add", "2:30pm", "Call \"Bo\" $(touch X)", "--tag", "7"});
    ASSERT_TRUE(add.usage_error.empty()) << add.usage_error;
    EXPECT_EQ(add.command->kind, AlarmCommand::Kind::Add);
    EXPECT_EQ(add.command->time, "2:30pm");
    EXPECT_EQ(add.command->event, "Call \"Bo\" $(touch X)");
    EXPECT_EQ(add.command->tag, "7");

    auto remove = parse({"--remove", "c"});
    // The letter is stored upper-cased.
    EXPECT_EQ(remove.command->letter, 'C');

    // Installing: the chime words and the hosted command go on.
    auto install = parse({"--notify", "/bin/true", "half", "--", "sh", "--list"});
    // --notify takes the next word as its program. The four words after it are kept for
    // installing, and no command is made.
    ASSERT_TRUE(install.usage_error.empty()) << install.usage_error;
    EXPECT_FALSE(install.command);
    EXPECT_EQ(install.notify, "/bin/true");
    EXPECT_EQ(install.install_words.size(), 4u); // half -- sh --list
}

TEST(AlarmCommandLine, WrongWordsAreUsageErrors)
{
    const std::vector<std::vector<std::string>> cases = {
        {"--add", "9:30"},
        {"--add"},
        {"--remove", "AB"},
        {"--remove", "3"},
        {"--remove"},
        {"--list", "--add", "9:30", "x"},
        {"--json"},
        {"--tag", "JB", "--list"},
        {"--list", "hour"},
        {"--lsit"},
        {"--add", "9:30", "x", "--notify", "/bin/true"},
        {"--notify"},
        {"--notify="},
    };
    for (const auto& c : cases) {
        auto p = parse(c);
        // Each case is named by its first word and its word count, because the cases have no names
        // of their own.
        EXPECT_FALSE(p.usage_error.empty()) << c.front() << " ... (" << c.size() << " words)";
    }
}

// Every test starts with an empty table and the current time 10:00, written 1000.
struct Commands : ::testing::Test {
    AlarmRecord table;
    CommandSetting setting;

    Commands()
    {
        clear_alarms(table);
        setting.now = 1000;
    }
    CommandOutcome add(const std::string& time, const std::string& event,
                       std::optional<std::string> tag = std::nullopt)
    {
        AlarmCommand c;
        c.kind = AlarmCommand::Kind::Add;
        c.time = time;
        c.event = event;
        c.tag = std::move(tag);
        return run_alarm_command(c, table, setting);
    }
    CommandOutcome remove(char letter)
    {
        AlarmCommand c;
        c.kind = AlarmCommand::Kind::Remove;
        c.letter = letter;
        return run_alarm_command(c, table, setting);
    }
};

TEST_F(Commands, AddKeepsThePopupsRulesForTheTime)
{
    struct Case {
        const char* typed;
        int exit_code;
        int16_t stored; // slot 1's time afterwards
    };
    // Without a suffix, "1:30" is stored as 1330, while "1:30a" is refused as past. "10:00" equals
    // the current minute and is accepted.
    const Case cases[] = {
        {"10:30", 0, 1030}, {"1:30", 0, 1330},   {"2:15pm", 0, 1415}, {"11:59P", 0, 2359},
        {"10:00", 0, 1000}, // the current minute is not past
        {"9:59", 1, EMPTY_TIME}, {"1:30a", 1, EMPTY_TIME}, // past
        {"25:00", 1, EMPTY_TIME},  {"x", 1, EMPTY_TIME},     // no time of day
        {"10:30 in the evening", 1, EMPTY_TIME},
    };
    for (const Case& c : cases) {
        clear_alarms(table);
        CommandOutcome o = add(c.typed, "Event");
        EXPECT_EQ(o.exit_code, c.exit_code) << c.typed << ": " << o.err;
        EXPECT_EQ(o.changed, c.exit_code == 0) << c.typed;
        EXPECT_EQ(table.slot(1).time, c.stored) << c.typed;
        // A failure is one line that starts with "pingal: " and ends in its only newline.
        if (c.exit_code != 0) {
            EXPECT_EQ(o.err.rfind("pingal: ", 0), 0u) << o.err;
            EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << "one line: " << o.err;
        }
    }
}

TEST_F(Commands, AddRefusesEventsTheTableCannotHold)
{
    // Empty, multi-line, 41-character, non-code-page-437 and invalid UTF-8 events are all refused
    // and leave the table empty, while 40 characters is accepted below.
    EXPECT_EQ(add("11:00", "").exit_code, 1);
    EXPECT_EQ(add("11:00", "two\nlines").exit_code, 1);
    EXPECT_EQ(add("11:00", std::string(41, 'x')).exit_code, 1);
    EXPECT_EQ(add("11:00", "\xe2\x82\xac uro").exit_code, 1); // no euro sign in code page 437
    EXPECT_EQ(add("11:00", "\xff").exit_code, 1);             // not UTF-8
    EXPECT_EQ(table.slot(1).time, EMPTY_TIME);

    // Quotes and dollars are only characters; accents become code page 437.
    ASSERT_EQ(add("11:00", "Caf\xc3\xa9 \"$(touch X)\"").exit_code, 0);
    // The UTF-8 é becomes code page 437 byte 0x82.
    EXPECT_EQ(table.slot(1).event, "Caf\x82 \"$(touch X)\"");
    ASSERT_EQ(add("11:05", std::string(40, 'y')).exit_code, 0);
}

TEST_F(Commands, TagsByNumberOrInitials)
{
    EXPECT_EQ(add("11:00", "No staff", "JB").exit_code, 1); // no initials defined at all
    // abbreviations is indexed from 0, so tag "7" finds index 6, KLM, and "jb" matches JB whatever
    // its case.
    setting.abbreviations[1] = "JB";
    setting.abbreviations[6] = "KLM";
    ASSERT_EQ(add("11:00", "By number", "7").exit_code, 0);
    ASSERT_EQ(add("11:10", "By initials", "jb").exit_code, 0);
    EXPECT_EQ(table.slot(1).tag, "KLM");
    EXPECT_EQ(table.slot(2).tag, "JB");
    // "3" has no initials set, "ZZ" matches none and "21" is refused as well, and none of them
    // adds an alarm.
    for (const char* bad : {"3", "ZZ", "21"})
        EXPECT_EQ(add("11:20", "Bad tag", std::string(bad)).exit_code, 1) << bad;
    EXPECT_EQ(listed_count(table), 2);
}

TEST_F(Commands, TwentyAlarmsAndTheOverflowSlot)
{
    // Times typed without a colon, 1100 to 1119, are accepted and fill the twenty listed slots.
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(add(std::to_string(1100 + i), "alarm " + std::to_string(i)).exit_code, 0);
    // Later than all twenty: into the overflow slot, said so.
    CommandOutcome late = add("11:50", "late");
    // Going to the overflow slot still counts as success, with the notice in err.
    EXPECT_EQ(late.exit_code, 0);
    EXPECT_NE(late.err.find("overflow"), std::string::npos) << late.err;
    EXPECT_EQ(table.slot(21).event, "late");
    // An earlier one pushes the twentieth out and loses the overflow.
    CommandOutcome early = add("10:30", "early");
    // Both the move and the loss are reported in err, while the exit code stays 0.
    EXPECT_EQ(early.exit_code, 0);
    EXPECT_NE(early.err.find("\"alarm 19\" moved to the overflow slot"), std::string::npos)
        << early.err;
    EXPECT_NE(early.err.find("\"late\" was in the overflow slot and is lost"), std::string::npos)
        << early.err;
    EXPECT_EQ(table.slot(21).event, "alarm 19");
}

TEST_F(Commands, RemoveByTheLettersTheListShows)
{
    add("11:00", "first");
    add("12:00", "second");
    AlarmCommand list;
    list.kind = AlarmCommand::Kind::List;
    // Letters follow the slot order, with 11:00 shown as 11:00A and 12:00 as 12:00P.
    EXPECT_EQ(run_alarm_command(list, table, setting).out,
              " A   11:00A  first\n"
              " B   12:00P  second\n");

    EXPECT_EQ(remove('C').exit_code, 1);
    // Removing A shifts "second" up into slot 1 and empties slot 2, while C names no alarm and
    // fails.
    CommandOutcome o = remove('A');
    EXPECT_EQ(o.exit_code, 0);
    EXPECT_EQ(o.out, "Removed:  A   11:00A  first\n");
    EXPECT_EQ(table.slot(1).event, "second");
    EXPECT_EQ(table.slot(2).time, EMPTY_TIME);
}

TEST(AlarmList, TextShowsTagsAndJsonEscapesEverything)
{
    AlarmRecord t;
    clear_alarms(t);
    insert_alarm(t, 1, 930, "Say \"hi\"\\ \x82", "JB");
    insert_alarm(t, 2, 1415, "tab\there\nline", "");
    // The event is padded to 40 characters before the tag, and 0x82 is printed as the UTF-8 é.
    std::string text = list_text(t, false, true);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              " A    9:30A  Say \"hi\"\\ \xc3\xa9" + std::string(30, ' ') + "JB");
    // A control character in a table another program wrote stays on its line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);

    EXPECT_EQ(list_json(t, false, "resident"),
              "{\"source\": \"resident\", \"alarms\": [\n"
              "  {\"letter\": \"A\", \"time\": \"09:30\", \"shown\": \"9:30A\", "
              "\"event\": \"Say \\\"hi\\\"\\\\ \xc3\xa9\", \"tag\": \"JB\"},\n"
              "  {\"letter\": \"B\", \"time\": \"14:15\", \"shown\": \"2:15P\", "
              "\"event\": \"tab\\u0009here\\u000aline\", \"tag\": \"\"}\n"
              "]}\n");
    clear_alarms(t);
    // An empty table gives an empty array in JSON and no text at all.
    EXPECT_EQ(list_json(t, false, "file"), "{\"source\": \"file\", \"alarms\": []}\n");
    EXPECT_EQ(list_text(t, false, true), "");
}

} // namespace
