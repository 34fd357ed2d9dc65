// How people read the numbers the scheduler's files hold: clock times,
// date stamps, weekday codes and PC colours.
#pragma once

#include <string>

namespace qvdump {

// hours * 100 + minutes as a 12-hour clock time with its mark: 930 gives
// "9:30A", 0 gives "12:00A". Empty when the number is no time of day.
std::string clock_time(long t);

// A date stamp (day 1 is 1 January 1960) as "1988-03-01, Tuesday".
std::string stamp_date(long stamp);

// The weekday a RECUR.DAI weekday code stands for (3 is Sunday, 0 Thursday);
// empty for codes that name no weekday.
std::string weekday_of_code(long code);

// A PC text colour 0-15 (16 and above: the same colour, blinking).
std::string colour_name(long colour);

} // namespace qvdump
