// PINGAL's files: ALARM.DAT, PINGAL.DAT, the abbreviations of Q-V-RATE.DAT,
// and the mirror copy of the shared block.
#include "alarm/alarm_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <span>
#include <vector>

#include "platform/dos.h"
#include "platform/records.h"
#include "platform/safe_files.h"
#include "platform/runtime.h"

namespace pingal {

namespace {

constexpr const char* ALARM_FILE = "ALARM.DAT";
constexpr const char* PINGAL_FILE = "PINGAL.DAT";
constexpr const char* SETTINGS_FILE = "Q-V-RATE.DAT";
constexpr std::size_t SETTINGS_SIZE = 947;
constexpr std::size_t AT_ABBREVIATIONS = 867;
// Far more than the scheduler's ALARM.DAT ever holds: a larger file has the
// record written in place instead of being copied into a new file.
constexpr off_t LARGEST_COPIED = 64 * 1024;

// Where each file operation reports a run-time error from.
constexpr pc::Place READ_ALARM_PLACE{0x0B2E, 0x0153};
constexpr pc::Place CREATE_ALARM_PLACE{0x0B2E, 0x01C9};
constexpr pc::Place SAVE_ALARM_PLACE{0x0B2E, 0x0231};
constexpr pc::Place PINGAL_DAT_PLACE{0x0B2E, 0x02A4};
constexpr pc::Place SETTINGS_PLACE{0x0B2E, 0x0318};

// A file opened as PINGAL opens every existing file: for reading and
// writing, so that a read-only file counts as missing. Only a regular file
// is opened (a FIFO or device counts as missing too), without blocking.
// Never creates.
std::optional<pc::files::Fd> open_existing(const char* dos_name)
{
    auto path = pc::dos::resolve(dos_name);
    if (!path)
        return std::nullopt;
    pc::files::Opened f = pc::files::open_regular(*path, pc::files::Access::ReadWrite);
    if (!f.fd.valid())
        return std::nullopt;
    return std::move(f.fd);
}

// The first size bytes of an open file, and no more; a shorter file is a
// read error.
std::vector<uint8_t> read_first(const pc::files::Fd& f, std::size_t size, pc::Place where)
{
    auto bytes = pc::files::read_at_most(f.get(), size);
    if (!bytes || bytes->size() != size)
        pc::fail(pc::err::DISK_READ, where);
    return *bytes;
}

// The record over the start of the file, in place: never through a link
// that a replacement would not follow.
bool write_in_place(const char* dos_name, std::span<const uint8_t> record)
{
    auto path = pc::dos::resolve(dos_name);
    if (!path)
        return false;
    pc::files::Opened f = pc::files::open_replaced(*path, pc::files::Access::ReadWrite);
    return f.fd.valid() && pc::files::write_all(f.fd.get(), record.data(), record.size()) == 0
           && ::fsync(f.fd.get()) == 0;
}

void create_file(const char* dos_name, const std::vector<uint8_t>& bytes, pc::Place where)
{
    // DOS refuses to rewrite a read-only file.
    if (pc::dos::file_exists(dos_name) && !open_existing(dos_name))
        pc::fail(pc::err::ACCESS_DENIED, where);
    int code = pc::dos::write_bytes_safely(dos_name, bytes);
    if (code != 0)
        pc::fail(code, where);
}

} // namespace

std::optional<AlarmRecord> read_alarm_file()
{
    auto f = open_existing(ALARM_FILE);
    if (!f)
        return std::nullopt;
    return decode_record(read_first(*f, RECORD_SIZE, READ_ALARM_PLACE));
}

void create_alarm_file(const AlarmRecord& r)
{
    auto bytes = encode_record(r);
    create_file(ALARM_FILE, {bytes.begin(), bytes.end()}, CREATE_ALARM_PLACE);
}

bool save_alarm_file(AlarmRecord& r, int16_t today_stamp)
{
    // A device or a pipe in its place would be read for ever: open_existing
    // takes it for a file that cannot be opened.
    auto f = open_existing(ALARM_FILE);
    if (!f)
        return false;
    r.date_stamp = today_stamp;
    auto record = encode_record(r);

    // The record goes over the start of the file; anything after it stays.
    // A file far larger than the scheduler writes is not copied whole.
    struct stat st {};
    const bool copied = ::fstat(f->get(), &st) == 0 && st.st_size <= LARGEST_COPIED;
    if (copied && pc::dos::write_over_start_safely(ALARM_FILE, {record.begin(), record.end()}) == 0)
        return true;

    // The directory may refuse a new file beside the old one while the
    // file itself is writable: write in place then.
    if (!write_in_place(ALARM_FILE, record))
        pc::fail(pc::err::DISK_WRITE, SAVE_ALARM_PLACE);
    return true;
}

void write_pingal_dat(uint16_t block_segment, uint16_t block_offset)
{
    std::vector<uint8_t> bytes(4);
    pc::put_u16(bytes, 0, block_segment);
    pc::put_u16(bytes, 2, block_offset);
    create_file(PINGAL_FILE, bytes, PINGAL_DAT_PLACE);
}

std::optional<std::array<uint16_t, 2>> read_pingal_dat()
{
    auto bytes = pc::dos::read_bytes(PINGAL_FILE, 4);
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    return std::array<uint16_t, 2>{pc::get_u16(*bytes, 0), pc::get_u16(*bytes, 2)};
}

Abbreviations read_employee_abbreviations()
{
    Abbreviations entries{};
    auto f = open_existing(SETTINGS_FILE);
    if (!f)
        return entries;
    auto bytes = read_first(*f, SETTINGS_SIZE, SETTINGS_PLACE);
    for (std::size_t j = 0; j < entries.size(); ++j)
        entries[j] = pc::get_pstring(bytes, AT_ABBREVIATIONS + (TAG_MAX + 1) * j, TAG_MAX);
    return entries;
}

void copy_to_mirror(const SharedBlock& block, FarMemory& far)
{
    if (block.mirror_segment == 0)
        return;
    auto bytes = encode_block(block);
    far.write(block.mirror_segment, block.mirror_offset, bytes);
}

} // namespace pingal
