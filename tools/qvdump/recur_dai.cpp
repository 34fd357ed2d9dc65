// RECUR.DAI: one 1000-byte record of five 200-byte arrays; element k of
// each belongs to line k of RECUR.DAT. Shown line by line, the five
// elements of a line together.
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/readings.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 1000;
constexpr std::size_t LINES = 200;
constexpr long NO_WEEKDAY = 9;
constexpr long NO_EMPLOYEE = 41;
constexpr long BANG_MARK = 64;

Field weekday_code(Field f)
{
    if (is_missing(f))
        return f;
    long code = number_of(f);
    std::string day = weekday_of_code(code);
    f.shown = code == NO_WEEKDAY ? "no weekday marked" : day.empty() ? "no such code" : day;
    return f;
}

Field employee_code(Field f)
{
    if (is_missing(f))
        return f;
    long code = number_of(f);
    std::string prefix;
    if (code >= BANG_MARK) {
        code -= BANG_MARK;
        prefix = "64 for a leading \"!\" + " + std::to_string(code);
    }
    if (code == NO_EMPLOYEE)
        f.shown = prefix.empty() ? "no employee column" : prefix + ", no employee column";
    else
        f.shown = prefix;
    return f;
}

} // namespace

Dump decode_recur_dai(std::span<const uint8_t> bytes)
{
    Dump d{"RECUR.DAI", "day, weekday, month and employee of each line of RECUR.DAT",
           bytes.size(), {}, {}};
    check_single_record(d, RECORD_SIZE);
    for (std::size_t k = 0; k < LINES; ++k) {
        RecordReader r(bytes, k);
        Record rec{"line " + std::to_string(k + 1),
                   k,
                   {r.byte("day of month", 0), weekday_code(r.byte("weekday code", 200)),
                    r.byte("weekday mark", 400), r.byte("month", 600),
                    employee_code(r.byte("employee code", 800))},
                   false};
        if (number_of(rec.fields[2]) == 0 && !is_missing(rec.fields[2]))
            rec.fields[2].shown = "none";
        // A converted line always has a weekday code or an employee code;
        // all zeros is a line the save never reached.
        rec.unused = true;
        for (const Field& f : rec.fields)
            rec.unused = rec.unused && number_of(f) == 0;
        d.records.push_back(std::move(rec));
    }
    return d;
}

} // namespace qvdump
