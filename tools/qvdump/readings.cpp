// Readings of clock times, date stamps, weekday codes and colours.
#include "tools/qvdump/readings.h"

#include <array>
#include <cstdio>

namespace qvdump {

namespace {

// Days from 1970-01-01 to a civil date, and back, on the proleptic
// Gregorian calendar (the well-known era-based algorithm).
long days_from_civil(long y, long m, long d)
{
    // Counts years from March, so a leap day falls at the end of the year. Trace for 1960-01-01: y
    // becomes 1959, era 4, yoe 359, doy 306, doe 131427, giving -3653, which is 3653 days (ten
    // years with three leap days) before 1970.
    y -= m <= 2;
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    long y, m, d;
};

Civil civil_from_days(long z)
{
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    long d = doy - (153 * mp + 2) / 5 + 1;
    long m = mp + (mp < 10 ? 3 : -9);
    // Adds one to the year for January and February, because yoe counts years that begin in March.
    return {yoe + era * 400 + (m <= 2), m, d};
}

constexpr std::array<const char*, 7> DAY_NAMES = {
    "Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};

} // namespace

std::string clock_time(long t)
{
    // 2400 and anything with minutes above 59 give an empty string. Traces: 1230 gives "12:30P",
    // 1305 gives "1:05P", and 45 gives "12:45A".
    if (t < 0 || t > 2359 || t % 100 > 59)
        return {};
    char mark = t > 1159 ? 'P' : 'A';
    if (t > 1259)
        t -= 1200;
    if (t < 100)
        t += 1200;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%ld:%02ld%c", t / 100, t % 100, mark);
    return buf;
}

std::string stamp_date(long stamp)
{
    // Stamp 1 gives -3653, which is 1960-01-01. C++ % keeps the sign, so -3653 % 7 is -6; adding 7
    // and taking % 7 again gives 1, which is Friday.
    long days = days_from_civil(1960, 1, 1) + stamp - 1;
    Civil c = civil_from_days(days);
    // 1970-01-01 was a Thursday, the first of DAY_NAMES.
    long weekday = ((days % 7) + 7) % 7;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04ld-%02ld-%02ld, %s", c.y, c.m, c.d,
                  DAY_NAMES[static_cast<std::size_t>(weekday)]);
    return buf;
}

std::string weekday_of_code(long code)
{
    // The codes run Thursday 0 to Wednesday 6, as DAY_NAMES does.
    if (code < 0 || code > 6)
        return {};
    return DAY_NAMES[static_cast<std::size_t>(code)];
}

std::string colour_name(long colour)
{
    static constexpr std::array<const char*, 16> NAMES = {
        "black",     "blue",       "green",       "cyan",      "red",         "magenta",
        "brown",     "light grey", "dark grey",   "light blue", "light green", "light cyan",
        "light red", "light magenta", "yellow",   "white"};
    // Colours 16 to 31 reuse the name of colour % 16: 20 gives "red, blinking".
    if (colour < 0 || colour > 31)
        return {};
    std::string name = NAMES[static_cast<std::size_t>(colour % 16)];
    return colour > 15 ? name + ", blinking" : name;
}

} // namespace qvdump
