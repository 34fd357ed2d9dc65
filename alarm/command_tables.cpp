// The resident table is changed in its shared block under the block's lock;
// PINGAL notices the change at its next tick and saves it, as it saves any
// change made in the block. ALARM.DAT is changed as PINGAL itself changes it.
#include "alarm/command_tables.h"

#include <memory>

#include "alarm/linux_platform.h"
#include "alarm/pingal_state.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace pingal {

namespace {

constexpr const char* ALARM_FILE = "ALARM.DAT";

CommandOutcome refused(const std::string& why)
{
    return {1, "", "pingal: " + why + "\n", false};
}

std::string error_text(const pc::RuntimeError& e)
{
    return pc::runtime_error_text(e.code(), e.where());
}

// The resident table, when a PINGAL of this user holds it. Nothing when
// it does not, and then the file is the table.
std::optional<CommandOutcome> on_resident_table(const AlarmCommand& c, CommandSetting s)
{
    auto at = read_pingal_dat();
    if (!at)
        return std::nullopt;
    auto [segment, offset] = *at;
    auto seg = linux_host::find_block_segment(segment);
    if (!seg)
        return std::nullopt;
    linux_host::SegmentLink link([&seg] { return seg->bytes(); }, seg->name(), offset);
    link.lock();
    struct Unlock {
        linux_host::SegmentLink& l;
        ~Unlock() { l.unlock(); }
    } unlock{link};
    auto bytes = seg->bytes();
    if (bytes.size() < std::size_t(offset) + BLOCK_SIZE)
        return std::nullopt;
    SharedBlock block = decode_block(bytes.subspan(offset, BLOCK_SIZE));
    // A segment that is not the block PINGAL.DAT names.
    if (block.identification != "PINGAL" || block.block_segment != segment
        || block.block_offset != offset)
        return std::nullopt;
    s.source = "resident";
    CommandOutcome o = run_alarm_command(c, block.table, s);
    if (o.changed)
        link.push(block);
    return o;
}

CommandOutcome on_alarm_file(const AlarmCommand& c, const CommandSetting& s, int16_t today)
{
    std::optional<AlarmRecord> record;
    try {
        record = read_alarm_file();
    } catch (const pc::RuntimeError& e) {
        return refused("ALARM.DAT cannot be read: " + error_text(e));
    }
    if (!record && pc::dos::file_exists(ALARM_FILE))
        return refused("ALARM.DAT cannot be opened for reading and writing");
    const bool existed = record.has_value();
    AlarmRecord table = record.value_or(AlarmRecord{});
    // A table of another day holds no alarms of today.
    if (!existed || table.date_stamp != today) {
        clear_alarms(table);
        table.date_stamp = today;
    }
    CommandOutcome o = run_alarm_command(c, table, s);
    if (!o.changed)
        return o;
    try {
        if (existed) {
            if (!save_alarm_file(table, today))
                return refused("ALARM.DAT cannot be written");
        } else {
            create_alarm_file(table);
        }
    } catch (const pc::RuntimeError& e) {
        return refused("ALARM.DAT cannot be written: " + error_text(e));
    }
    return o;
}

} // namespace

CommandOutcome run_on_todays_table(const AlarmCommand& c, bool utf8)
{
    auto clock = pc::make_system_clock();
    pc::LocalTime now = clock->now();
    CommandSetting s;
    s.now = int16_t(now.hour * 100 + now.minute);
    s.department_mode = DEPARTMENT_MODE;
    s.utf8 = utf8;
    if (c.tag) {
        try {
            s.abbreviations = read_employee_abbreviations();
        } catch (const pc::RuntimeError& e) {
            return refused("Q-V-RATE.DAT cannot be read: " + error_text(e));
        }
    }
    if (auto o = on_resident_table(c, s))
        return *o;
    return on_alarm_file(c, s, day_stamp(now));
}

} // namespace pingal
