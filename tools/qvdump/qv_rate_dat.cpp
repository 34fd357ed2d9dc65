// Q-V-RATE.DAT: the scheduler's settings record. Only the fields ORVAL and
// PINGAL use are shown: the text colours, the highlight colour (a 6-byte
// real) and the 20 employee abbreviations.
#include <cmath>

#include "tools/qvdump/layouts.h"
#include "tools/qvdump/readings.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t ORVAL_READS = 995;
constexpr std::size_t PINGAL_READS = 947;
constexpr std::size_t ABBREVIATIONS_AT = 867;
constexpr std::size_t EMPLOYEES = 20;

Field colour(Field f)
{
    if (!is_missing(f))
        f.shown = colour_name(number_of(f));
    return f;
}

// ORVAL truncates the real toward zero into a 16-bit integer and stops
// with a run-time error when it does not fit.
Field highlight(Field f)
{
    const double* v = std::get_if<double>(&f.value);
    if (!v)
        return f;
    double t = std::trunc(*v);
    if (t < -32768.0 || t > 32767.0) {
        f.shown = "out of range: ORVAL stops with a run-time error";
        return f;
    }
    long c = static_cast<long>(t);
    std::string name = colour_name(c);
    f.shown = "colour " + std::to_string(c) + (name.empty() ? "" : ", " + name);
    return f;
}

void note_size(Dump& d)
{
    std::string size = std::to_string(d.size);
    if (d.size < PINGAL_READS)
        d.notes.push_back("The file is " + size +
                          " bytes: ORVAL reads 995 and PINGAL 947, so both stop with a run-time "
                          "error; fields past its end are missing.");
    else if (d.size < ORVAL_READS)
        d.notes.push_back("The file is " + size +
                          " bytes: enough for PINGAL (947), but ORVAL reads 995 and stops with a "
                          "run-time error.");
}

} // namespace

Dump decode_settings(std::span<const uint8_t> bytes)
{
    Dump d{"Q-V-RATE.DAT", "the scheduler's settings (the fields ORVAL and PINGAL use)",
           bytes.size(), {}, {}};
    note_size(d);
    RecordReader r(bytes, 0);
    d.records.push_back({"colours",
                         17,
                         {colour(r.int16("SettingBackground", 17)),
                          colour(r.int16("SettingForeground", 19)),
                          highlight(r.real48("SettingHighlight", 381))},
                         false});
    Record abbr{"EmployeeAbbreviations", ABBREVIATIONS_AT, {}, false};
    for (std::size_t j = 0; j < EMPLOYEES; ++j)
        abbr.fields.push_back(r.text("employee " + std::to_string(j + 1), ABBREVIATIONS_AT + 4 * j, 3));
    d.records.push_back(std::move(abbr));
    return d;
}

} // namespace qvdump
