// ALARM.DAT: PINGAL's alarm table, one 1031-byte record: the date stamp,
// 21 times, reserved bytes, 21 event texts and 21 tags. Slot 21 is the
// overflow slot that is neither listed nor rung.
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/readings.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 1031;
constexpr std::size_t SLOTS = 21;
constexpr long EMPTY_TIME = 2401;

Field alarm_time(Field f)
{
    if (is_missing(f))
        return f;
    long t = number_of(f);
    std::string clock = clock_time(t);
    f.shown = t == EMPTY_TIME ? "empty slot" : clock.empty() ? "not a time of day" : clock;
    return f;
}

bool empty_text(const Field& f)
{
    const Text* t = std::get_if<Text>(&f.value);
    return t && t->bytes.empty();
}

Record slot(const RecordReader& r, std::size_t i)
{
    std::string label = "slot " + std::to_string(i + 1);
    if (i + 1 == SLOTS)
        label += " (overflow)";
    Record rec{label,
               2 + 2 * i,
               {alarm_time(r.int16("time", 2 + 2 * i)), r.text("event", 86 + 41 * i, 40),
                r.text("tag", 947 + 4 * i, 3)},
               false};
    rec.unused = number_of(rec.fields[0]) == EMPTY_TIME && empty_text(rec.fields[1]) &&
                 empty_text(rec.fields[2]);
    return rec;
}

// PINGAL keeps its alarms in slots 1 to n; a hole means another writer
// broke the table, and PINGAL would not list the alarms after it in order.
void note_gap(Dump& d)
{
    // d.records[i] is slot i; record 0 is the header.
    std::size_t first_empty = 0;
    for (std::size_t i = 1; i < d.records.size(); ++i) {
        long t = number_of(d.records[i].fields[0], EMPTY_TIME);
        if (t == EMPTY_TIME && first_empty == 0) {
            first_empty = i;
        } else if (t != EMPTY_TIME && first_empty != 0) {
            d.notes.push_back("Slot " + std::to_string(first_empty) + " is empty but slot " +
                              std::to_string(i) +
                              " holds an alarm: the alarms should fill slots 1 to n without gaps.");
            return;
        }
    }
}

} // namespace

Dump decode_alarm_dat(std::span<const uint8_t> bytes)
{
    Dump d{"ALARM.DAT", "the day's alarms", bytes.size(), {}, {}};
    check_single_record(d, RECORD_SIZE);
    RecordReader r(bytes, 0);
    Field stamp = r.int16("date stamp", 0);
    if (!is_missing(stamp))
        stamp.shown = stamp_date(number_of(stamp));
    d.records.push_back({"record", 0, {stamp, r.codes("reserved", 44, 42)}, false});
    for (std::size_t i = 0; i < SLOTS; ++i)
        d.records.push_back(slot(r, i));
    note_gap(d);
    return d;
}

} // namespace qvdump
