// Typed times of day to hours x 100 + minutes.
#include <gtest/gtest.h>

#include <string>

#include "editor/clock_time.h"

namespace {

struct TimeCase {
    std::string text;
    int expected;
};

TEST(ParseClockTimeTest, ReadsTypedTimes)
{
    const TimeCase cases[] = {
        {"10:30a", 1030},
        {"1:30p", 1330},
        {"1:30", 1330}, // 1:00 to 6:59 alone is afternoon
        {"12:15am", 15},
        {"9:00", 900},
        {"12:00p", 1200},
        {"12:30a", 30},
        {"11:59a", 1159},
        {"6:59", 1859},
        {"7:00", 700},
        {"0:59", 59},
        {"12:30", 1230},
        {"0:30", 30},
        {"9:00pm", 2100},
        {"9:00 P", 2100},
        {"7:00p", 1900},
        {"10:30A   ", 1030},
        {"3:00P", 1500},
        {":930", 930},  // a colon in the first place stays and is stripped as a non-digit
        {"10::30", 0},  // only the first of two adjacent colons goes: not a number
        {"", 0},
        {"      ", 0},
        {"M", 0},
        {"noon", 0},
        {"99999", 0},   // beyond a 16-bit integer: not a time
    };
    for (const auto& c : cases)
        EXPECT_EQ(orval::ParseClockTime(c.text), c.expected) << '"' << c.text << '"';
}

} // namespace
