// M-QVINSR.DAI and M-QVPAYE.DAI: one 2000-byte record of 500 abbreviations
// of up to 3 characters, abbreviation n belonging to address entry n.
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 2000;
constexpr std::size_t ENTRIES = 500;

} // namespace

Dump decode_address_dai(std::span<const uint8_t> bytes)
{
    Dump d{"M-QVINSR.DAI", "abbreviations of the address entries", bytes.size(), {}, {}};
    check_single_record(d, RECORD_SIZE);
    RecordReader r(bytes, 0);
    for (std::size_t n = 0; n < ENTRIES; ++n) {
        Record rec{"entry " + std::to_string(n + 1), 4 * n, {r.text("abbreviation", 4 * n, 3)}, false};
        const Text* t = std::get_if<Text>(&rec.fields[0].value);
        rec.unused = t && t->bytes.empty();
        d.records.push_back(std::move(rec));
    }
    return d;
}

} // namespace qvdump
