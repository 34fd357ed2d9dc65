// ALARM.DAT and the shared block from arbitrary bytes. Decoding must stay
// within the bounds of every field, a decoded table must encode to bytes
// that decode to the same table, the file reader must either report a
// run-time error or give what the decoder gives, and every stored time
// must format into the six characters the lists have room for.
#include <algorithm>
#include <vector>

#include "alarm/alarm_files.h"
#include "alarm/alarm_table.h"
#include "check.h"
#include "platform/runtime.h"
#include "sandbox.h"

namespace {

// Bytes beyond the input read as zeros, as a short record would.
std::vector<uint8_t> padded(const uint8_t* data, std::size_t size, std::size_t to)
{
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.size() < to)
        bytes.resize(to);
    return bytes;
}

void check_fields(const pingal::AlarmRecord& r)
{
    for (const pingal::Alarm& a : r.slots) {
        fuzz::check(a.event.size() <= pingal::EVENT_MAX, "event longer than its field");
        fuzz::check(a.tag.size() <= pingal::TAG_MAX, "tag longer than its field");
        for (bool department : {false, true}) {
            auto text = pingal::format_alarm_time(a.time, department);
            fuzz::check(!text.empty() && text.size() <= pingal::TIME_TEXT_MAX, "time text does not fit");
        }
    }
}

void check_record(const std::vector<uint8_t>& bytes)
{
    auto r = pingal::decode_record(bytes);
    check_fields(r);
    auto encoded = pingal::encode_record(r);
    fuzz::check(pingal::decode_record(encoded) == r, "record changed on encode and decode");
}

void check_block(const std::vector<uint8_t>& bytes)
{
    auto b = pingal::decode_block(bytes);
    fuzz::check(b.identification.size() <= 8, "identification longer than its field");
    check_fields(b.table);
    auto encoded = pingal::encode_block(b);
    fuzz::check(pingal::decode_block(encoded) == b, "block changed on encode and decode");
}

void check_file(const uint8_t* data, std::size_t size)
{
    fuzz::sandbox().write("ALARM.DAT", fuzz::as_text(data, size));
    try {
        auto r = pingal::read_alarm_file();
        fuzz::check(r.has_value(), "an existing ALARM.DAT is taken as missing");
        fuzz::check(size >= pingal::RECORD_SIZE, "a short ALARM.DAT was read without an error");
        fuzz::check(*r == pingal::decode_record({data, pingal::RECORD_SIZE}),
                    "the file reader and the decoder disagree");
    } catch (const pc::RuntimeError& e) {
        fuzz::check(size < pingal::RECORD_SIZE, "a whole ALARM.DAT gave a run-time error");
        fuzz::check(e.code() == pc::err::DISK_READ, "a short ALARM.DAT is not a read error");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    check_record(padded(data, size, pingal::RECORD_SIZE));
    check_block(padded(data, size, pingal::BLOCK_SIZE));
    check_file(data, size);
    return 0;
}
