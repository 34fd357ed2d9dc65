// Converting RECUR.DAT lines by the columns of its heading row:
// "----FREQUENT OR RECURRING EVENT------ MO DA TIME- TIME TYP EMP   S M T W T F S"
#include "editor/recur_conversion.h"

#include "editor/clock_time.h"
#include "editor/engine.h"
#include "platform/records.h"

namespace orval {

namespace {

constexpr std::size_t WEEKDAY_FIRST = 66; // the "S" of Sunday
constexpr std::size_t WEEKDAY_LAST = 79;

uint8_t TypeLetter(std::string_view line)
{
    if (line.size() <= 56 || line[56] == ' ')
        return 'M';
    return uint8_t(UpperCase(line.substr(56, 1))[0]);
}

// Columns 60-63 name the employee by abbreviation or by number. An empty
// column equals any empty abbreviation, and a later entry wins.
int EmployeeNumber(std::string_view line, const EmployeeAbbreviations& employees)
{
    std::string who = WithoutBlanks(UpperCase(Columns(line, 60, 63)));
    if (const int j = employees.LastMatch(who); j > 0)
        who = std::to_string(j);
    return ReadIntOrZero(NumericCore(who));
}

// The first non-blank position of the weekday field decides: position p
// (column 65 + p) gives code p div 2 + 3 wrapped into 0-6, so a mark between
// two letters counts for the letter to its right. The mark is the digit
// typed there, or 9 for any other character.
void SetWeekday(std::string_view line, RecurIndexElement& e)
{
    for (std::size_t col = WEEKDAY_FIRST; col <= WEEKDAY_LAST && col <= line.size(); ++col) {
        const char c = line[col - 1];
        if (c == ' ')
            continue;
        int code = int(col - 65) / 2 + 3;
        if (code > 6)
            code -= 7;
        e.weekday_code = uint8_t(code);
        e.weekday_mark = (c >= '1' && c <= '9') ? uint8_t(c - '0') : uint8_t{9};
        return;
    }
}

} // namespace

RecurDafRecord RecurDafFor(std::string_view line)
{
    RecurDafRecord r{};
    pc::put_pstring(r, 0, 37, Columns(line, 1, 37));
    pc::put_i16(r, 38, line.size() > 44 ? ParseClockTime(Columns(line, 45, 50)) : int16_t{0});
    pc::put_i16(r, 40, line.size() > 50 ? ParseClockTime(Columns(line, 51, 56)) : int16_t{0});
    r[42] = TypeLetter(line);
    return r;
}

RecurIndexElement RecurIndexFor(std::string_view line, const EmployeeAbbreviations& employees)
{
    RecurIndexElement e;
    if (line.size() > 38)
        e.month = LowByte(ReadIntOrZero(Columns(line, 39, 40)));
    if (line.size() > 41)
        e.day = LowByte(ReadIntOrZero(Columns(line, 42, 43)));
    int employee = line.size() > 59 ? EmployeeNumber(line, employees) : 41;
    if (!line.empty() && line[0] == '!')
        employee += 64;
    e.employee = LowByte(employee);
    if (line.size() > 65)
        SetWeekday(line, e);
    return e;
}

RecurFiles ConvertRecur(std::span<const std::string> lines, const EmployeeAbbreviations& employees)
{
    RecurFiles out;
    out.dai.assign(RECUR_DAI_SIZE, 0);
    const std::size_t used = UsedLineCount(lines);
    out.daf.reserve(used * RECUR_DAF_SIZE);
    for (std::size_t i = 0; i < used; ++i) {
        const RecurDafRecord r = RecurDafFor(lines[i]);
        out.daf.insert(out.daf.end(), r.begin(), r.end());
        if (i >= RECUR_DAI_LINES)
            continue;
        const RecurIndexElement e = RecurIndexFor(lines[i], employees);
        out.dai[DAI_DAY + i] = e.day;
        out.dai[DAI_WEEKDAY_CODE + i] = e.weekday_code;
        out.dai[DAI_WEEKDAY_MARK + i] = e.weekday_mark;
        out.dai[DAI_MONTH + i] = e.month;
        out.dai[DAI_EMPLOYEE + i] = e.employee;
    }
    return out;
}

} // namespace orval
