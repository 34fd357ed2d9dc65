// Times of day as the scheduler's files hold them: hours x 100 + minutes on
// a 24-hour clock, read from what the user typed in a time column.
#pragma once

#include <cstdint>
#include <string_view>

namespace orval {

// "10:30a" gives 1030, "1:30p" and "1:30" give 1330, "12:15am" gives 15;
// an empty or blank text gives 0. Without a or p, 1:00 to 6:59 count as
// afternoon. A text that is not a time gives 0.
int16_t ParseClockTime(std::string_view text);

} // namespace orval
