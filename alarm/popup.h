// The Alt-B pop-up: a box over whatever runs that lists the day's alarms,
// omits one by its letter, scrolls, and takes one new alarm (time, event
// and the initials of an employee or department); X as the time offers to
// unload PINGAL.
#pragma once

#include <optional>
#include <string>

#include "alarm/procedure_context.h"

namespace pingal {

// The hot key: Alt (shift state 08h) with the B key (scan code 30h).
constexpr uint16_t POPUP_HOT_KEY = 0x0830;

// A list line: letter in 2 columns, three spaces, time in 6, two spaces,
// the event, and the tag ending in column 56.
std::string alarm_line(int slot, const Alarm& a, bool department_mode);

// The tag a typed value stands for: an entry's number or its initials give
// that entry's text, an empty value no tag; nullopt when the value names
// no entry (or an empty one), so the prompt is asked again.
std::optional<std::string> resolve_tag(const std::string& typed, const Abbreviations& entries);

// The procedure the manager runs for the hot key.
void popup_procedure(ProcedureContext& ctx);

} // namespace pingal
