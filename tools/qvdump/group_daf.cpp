// GROUP.DAF: one 280-byte record: 20 group abbreviations of up to 3
// characters, then 10 member bytes for each group (employee numbers).
#include "tools/qvdump/layouts.h"
#include "tools/qvdump/record_reader.h"
#include "tools/qvdump/sizes.h"

namespace qvdump {

namespace {

constexpr std::size_t RECORD_SIZE = 280;
constexpr std::size_t GROUPS = 20;
constexpr std::size_t MEMBERS = 10;
constexpr std::size_t MEMBERS_AT = 80;

// Members are numbers, not codes: shown as a plain list.
Field members(const RecordReader& r, std::size_t offset)
{
    Field f = r.codes("members", offset, MEMBERS);
    if (const Codes* c = std::get_if<Codes>(&f.value)) {
        Numbers n;
        for (uint8_t b : c->bytes)
            n.values.push_back(b);
        f.value = n;
    }
    return f;
}

bool holds_nothing(const Record& rec)
{
    const Text* abbr = std::get_if<Text>(&rec.fields[0].value);
    const Numbers* m = std::get_if<Numbers>(&rec.fields[1].value);
    if (!abbr || !abbr->bytes.empty() || !m)
        return false;
    for (long v : m->values)
        if (v != 0)
            return false;
    return true;
}

} // namespace

Dump decode_group_daf(std::span<const uint8_t> bytes)
{
    Dump d{"GROUP.DAF", "groups of departments and employees, from GROUP.DAT", bytes.size(), {}, {}};
    check_single_record(d, RECORD_SIZE);
    RecordReader r(bytes, 0);
    for (std::size_t k = 0; k < GROUPS; ++k) {
        Record rec{"group " + std::to_string(k + 1),
                   4 * k,
                   {r.text("group abbreviation", 4 * k, 3), members(r, MEMBERS_AT + MEMBERS * k)},
                   false};
        rec.unused = holds_nothing(rec);
        d.records.push_back(std::move(rec));
    }
    return d;
}

} // namespace qvdump
