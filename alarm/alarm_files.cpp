// PINGAL's files: ALARM.DAT, PINGAL.DAT, the abbreviations of Q-V-RATE.DAT,
// and the mirror copy of the shared block.
#include "alarm/alarm_files.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/dos.h"
#include "platform/records.h"
#include "platform/runtime.h"

namespace pingal {

namespace {

constexpr const char* ALARM_FILE = "ALARM.DAT";
constexpr const char* PINGAL_FILE = "PINGAL.DAT";
constexpr const char* SETTINGS_FILE = "Q-V-RATE.DAT";
constexpr std::size_t SETTINGS_SIZE = 947;
constexpr std::size_t AT_ABBREVIATIONS = 867;

// Where each file operation reports a run-time error from.
constexpr pc::Place READ_ALARM_PLACE{0x0B2E, 0x0153};
constexpr pc::Place CREATE_ALARM_PLACE{0x0B2E, 0x01C9};
constexpr pc::Place SAVE_ALARM_PLACE{0x0B2E, 0x0231};
constexpr pc::Place PINGAL_DAT_PLACE{0x0B2E, 0x02A4};
constexpr pc::Place SETTINGS_PLACE{0x0B2E, 0x0318};

// A file opened as PINGAL opens every existing file: for reading and
// writing, so that a read-only file counts as missing. Never creates.
std::optional<std::fstream> open_existing(const char* dos_name)
{
    auto path = pc::dos::resolve(dos_name);
    if (!path)
        return std::nullopt;
    std::fstream f(*path, std::ios::in | std::ios::out | std::ios::binary);
    if (!f.is_open())
        return std::nullopt;
    return f;
}

// The first size bytes of an open file; a shorter file is a read error.
std::vector<uint8_t> read_first(std::fstream& f, std::size_t size, pc::Place where)
{
    std::vector<uint8_t> bytes(size);
    f.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size));
    if (std::size_t(f.gcount()) != size)
        pc::fail(pc::err::DISK_READ, where);
    return bytes;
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
    // A device or a pipe in its place would be read for ever: it counts as
    // a file that cannot be opened.
    auto path = pc::dos::resolve(ALARM_FILE);
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec))
        return false;
    auto f = open_existing(ALARM_FILE);
    if (!f)
        return false;
    r.date_stamp = today_stamp;
    auto record = encode_record(r);

    // The record goes over the start of the file; anything after it stays.
    std::vector<uint8_t> whole((std::istreambuf_iterator<char>(*f)), std::istreambuf_iterator<char>());
    if (whole.size() < RECORD_SIZE)
        whole.resize(RECORD_SIZE);
    std::copy(record.begin(), record.end(), whole.begin());
    if (pc::dos::write_bytes_safely(ALARM_FILE, whole) == 0)
        return true;

    // The directory may refuse a new file beside the old one while the
    // file itself is writable: write in place then.
    f->clear();
    f->seekp(0);
    f->write(reinterpret_cast<const char*>(record.data()), std::streamsize(record.size()));
    f->flush();
    if (!*f)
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
    auto bytes = pc::dos::read_bytes(PINGAL_FILE);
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
