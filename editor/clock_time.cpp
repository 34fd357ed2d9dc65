// Reading a typed time of day into the 16-bit hours x 100 + minutes form.
#include "editor/clock_time.h"

#include <string>

#include "editor/conversion_common.h"
#include "editor/engine.h"

namespace orval {

namespace {

std::string WithoutTrailingBlanks(std::string_view text)
{
    std::string t(text);
    // The first character stays even when it is a blank.
    while (t.size() > 1 && t.back() == ' ')
        t.pop_back();
    return t;
}

// Colons from the second character on go; the character after a removed
// colon is not looked at, so of two adjacent colons only the first goes.
void RemoveColons(std::string& t)
{
    std::size_t i = 1;
    while (i < t.size()) {
        if (t[i] == ':')
            t.erase(i, 1);
        ++i;
    }
}

char LastUpper(const std::string& t)
{
    return t.empty() ? '\0' : UpperCase(std::string_view(t).substr(t.size() - 1))[0];
}

int TimeNumber(std::string_view text)
{
    return ReadIntOrZero(NumericCore(text));
}

} // namespace

int16_t ParseClockTime(std::string_view text)
{
    std::string t = WithoutTrailingBlanks(text);
    RemoveColons(t);
    if (LastUpper(t) == 'M')
        t.pop_back();

    int v = TimeNumber(t);
    const char suffix = LastUpper(t);
    if (suffix == 'A' || suffix == 'P') {
        v = TimeNumber(std::string_view(t).substr(0, t.size() - 1));
        if (suffix == 'P' && v < 1200)
            v += 1200;
        if (suffix == 'A' && v > 1159)
            v -= 1200;
    } else if (v > 99 && v < 700) {
        v += 1200; // 1:00 to 6:59 without a.m. or p.m. is an afternoon time
    }
    return int16_t(v);
}

} // namespace orval
