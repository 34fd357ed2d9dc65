// The alarm screen: a box over whatever runs, listing the alarms that are
// due, with a double beep or the four-note chime; Esc deletes the due
// alarms, a digit 1 to 9 moves them that many minutes later.
#pragma once

#include <cstdint>
#include <string>

#include "alarm/procedure_context.h"

namespace pingal {

// Two short beeps at the beep frequency (silent at 18 Hz or less).
void double_beep(console::Console& con, uint16_t beep_frequency);
// C, E, D, G; the last note held 600 ms.
void chime(console::Console& con);

// The time a due alarm moves to when snoozed by minutes at now; minutes
// past 59 carry into the hour, so 23:55 + 9 gives 24:04.
int16_t snoozed_time(int16_t now, int minutes);

// One line of the due list: tag in 3 columns, time in 9, five spaces, event.
std::string due_line(const Alarm& a, bool department_mode);
// The alarm as a notification outside the box says it: "9:30A  Event (JD)".
std::string notice_text(const Alarm& a, bool department_mode);

// The procedure the manager runs when the tick routine found something due.
void alarm_procedure(ProcedureContext& ctx);

} // namespace pingal
