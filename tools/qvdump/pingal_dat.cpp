// PINGAL.DAT: where the resident PINGAL's shared block lies, two 16-bit
// words, the segment first.
#include <cstdio>

#include "tools/qvdump/layouts.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

Field in_hex(Field f)
{
    if (is_missing(f))
        return f;
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04lXh", number_of(f));
    f.shown = buf;
    return f;
}

} // namespace

Dump decode_pingal_dat(std::span<const uint8_t> bytes)
{
    Dump d{"PINGAL.DAT", "the address of the resident PINGAL's shared block", bytes.size(), {}, {}};
    check_single_record(d, 4);
    RecordReader r(bytes, 0);
    d.records.push_back(
        {"record", 0, {in_hex(r.word("block segment", 0)), in_hex(r.word("block offset", 2))}, false});
    return d;
}

} // namespace qvdump
