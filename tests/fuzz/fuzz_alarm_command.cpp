// PINGAL's --list, --add and --remove from arbitrary command lines: words
// separated by NUL, commands by SOH, run one after another on one table.
// Whatever the words, the table keeps its order and its field sizes, a
// refusal is one line, and the JSON list holds no raw control character.
#include <string>
#include <vector>

#include "alarm/alarm_cli.h"
#include "alarm/outside_text.h"
#include "check.h"

namespace {

std::vector<std::string> split(std::string_view text, char at)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == at) {
            parts.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

void check_table(const pingal::AlarmRecord& r)
{
    for (int i = 1; i <= pingal::SLOT_COUNT; ++i) {
        const pingal::Alarm& a = r.slot(i);
        fuzz::check(a.event.size() <= pingal::EVENT_MAX, "event longer than its field");
        fuzz::check(a.tag.size() <= pingal::TAG_MAX, "tag longer than its field");
        if (i > 1)
            fuzz::check(r.slot(i - 1).time <= a.time, "slots out of order");
    }
}

void check_json(const std::string& json)
{
    fuzz::check(json.starts_with("{\"source\": ") && json.ends_with("]}\n"), "JSON not closed");
    for (std::size_t i = 0; i + 1 < json.size(); ++i) {
        auto c = static_cast<unsigned char>(json[i]);
        fuzz::check(c >= 0x20 || c == '\n', "raw control character in the JSON");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    pingal::AlarmRecord table;
    pingal::clear_alarms(table);
    pingal::CommandSetting setting;
    setting.now = 800;
    setting.abbreviations[0] = "JB";
    setting.abbreviations[6] = "KLM";
    for (const std::string& line : split(fuzz::as_text(data, size), '\x01')) {
        std::vector<std::string> words = split(line, '\0');
        std::vector<char*> args;
        for (auto& w : words)
            args.push_back(w.data());
        pingal::ParsedCommandLine p = pingal::parse_command_line(args);
        if (!p.usage_error.empty() || !p.command)
            continue;
        pingal::CommandOutcome o = pingal::run_alarm_command(*p.command, table, setting);
        fuzz::check(o.exit_code == 0 || o.exit_code == 1, "exit code other than 0 or 1");
        if (o.exit_code == 1)
            fuzz::check(!o.changed && o.err.find('\n') == o.err.size() - 1, "refusal not one line");
        if (auto cp = pingal::from_outside(line))
            fuzz::check(cp->size() <= line.size(), "code page text longer than its UTF-8");
        check_table(table);
        check_json(pingal::list_json(table, false, "file"));
    }
    return 0;
}
