// PINGAL's command line beyond installing: the day's alarms listed, added
// and removed from a script or a cron job without a pop-up, by the pop-up's
// own rules. The words are read here and the table is changed here; where
// the table lives (a resident PINGAL's shared block, or ALARM.DAT) is the
// caller's business.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "alarm/alarm_files.h"
#include "alarm/alarm_table.h"

namespace pingal {

struct AlarmCommand {
    enum class Kind { List, Add, Remove };
    Kind kind = Kind::List;
    bool json = false;           // --list --json
    std::string time;            // --add
    std::string event;           // --add, as typed (UTF-8)
    std::optional<std::string> tag;
    char letter = 0;             // --remove, upper case
};

// What the words before "--" ask for.
struct ParsedCommandLine {
    std::optional<AlarmCommand> command; // none: install
    std::optional<std::string> notify;   // --notify CMD at install
    std::vector<char*> install_words;    // chime word, pitch, "--" and after
    std::string usage_error;             // not empty: exit code 2
};
ParsedCommandLine parse_command_line(std::span<char* const> args);

// The outcome of a command: exit code 0 done, 1 refused, and the lines
// for standard output and standard error.
struct CommandOutcome {
    int exit_code = 0;
    std::string out;
    std::string err;
    bool changed = false; // the table was changed and must be stored
};

struct CommandSetting {
    int16_t now = 0; // hours x 100 + minutes
    bool department_mode = false;
    bool utf8 = true;
    Abbreviations abbreviations{};
    const char* source = "file"; // "resident" or "file", for --json
};

// Runs a command on the table of today's alarms.
CommandOutcome run_alarm_command(const AlarmCommand& c, AlarmRecord& table,
                                 const CommandSetting& setting);

// The listed alarms, one line each as the pop-up shows them.
std::string list_text(const AlarmRecord& table, bool department_mode, bool utf8);
std::string list_json(const AlarmRecord& table, bool department_mode, const char* source);

} // namespace pingal
