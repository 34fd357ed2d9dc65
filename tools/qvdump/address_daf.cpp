// M-QVINSR.DAF and M-QVPAYE.DAF: one 150-byte record per entry (two lines)
// of the address file: name, two address lines, city/state/ZIP and the
// percentage as a 6-byte real.
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 150;

} // namespace

Dump decode_address_daf(std::span<const uint8_t> bytes)
{
    Dump d{"M-QVINSR.DAF", "address entries, one record per two lines of the address file",
           bytes.size(), {}, {}};
    std::size_t count = count_records(d, RECORD_SIZE);
    for (std::size_t k = 0; k < count; ++k) {
        RecordReader r(bytes, k * RECORD_SIZE);
        d.records.push_back({"entry " + std::to_string(k + 1),
                             k * RECORD_SIZE,
                             {r.text("name", 0, 35), r.text("address line 1", 36, 35),
                              r.text("address line 2", 72, 35),
                              r.text("city, state and ZIP", 108, 35), r.real48("percentage", 144)},
                             false});
    }
    return d;
}

} // namespace qvdump
