// RECUR.DAF: one 43-byte record per line of RECUR.DAT, as ORVAL's save
// converts it: the description, the start and end times, the type letter.
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/readings.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 43;

// 0 is what the conversion gives for an empty or unreadable time column.
Field with_clock(Field f)
{
    if (is_missing(f))
        return f;
    long t = number_of(f);
    std::string clock = clock_time(t);
    f.shown = t == 0 ? "no time" : clock.empty() ? "not a time of day" : clock;
    return f;
}

} // namespace

Dump decode_recur_daf(std::span<const uint8_t> bytes)
{
    Dump d{"RECUR.DAF", "recurring events, one record per line of RECUR.DAT", bytes.size(), {}, {}};
    std::size_t count = count_records(d, RECORD_SIZE);
    for (std::size_t k = 0; k < count; ++k) {
        RecordReader r(bytes, k * RECORD_SIZE);
        d.records.push_back({"record " + std::to_string(k + 1),
                             k * RECORD_SIZE,
                             {r.text("event description", 0, 37),
                              with_clock(r.int16("start time", 38)),
                              with_clock(r.int16("end time", 40)), r.letter("type letter", 42)},
                             false});
    }
    if (bytes.empty())
        d.notes.push_back("The file is empty: RECUR.DAT had no lines when it was saved.");
    return d;
}

} // namespace qvdump
