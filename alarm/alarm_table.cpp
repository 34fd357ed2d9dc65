// The day's alarm table, its record and shared block, and the encodings of
// times, dates and numbers.
#include "alarm/alarm_table.h"

#include <cctype>
#include <cstdlib>

#include "platform/numbers.h"
#include "platform/records.h"

namespace pingal {

namespace {

// Byte offsets in the record: the date stamp at 0, then one 2-byte time per slot from 2, the
// reserved bytes from 44, the events from 86 and the tags from 947. Each string field spans its
// maximum plus one byte.
constexpr std::size_t AT_STAMP = 0;
constexpr std::size_t AT_TIMES = 2;
constexpr std::size_t AT_RESERVED = 44;
constexpr std::size_t AT_EVENTS = 86;
constexpr std::size_t AT_TAGS = 947;

// Offsets in the shared block. The identification field covers IDENT_MAX + 1 bytes from 4, ending
// at 12, so the block's own segment starts at 13 and the whole alarm record at 17.
constexpr std::size_t AT_MIRROR_SEG = 0;
constexpr std::size_t AT_MIRROR_OFF = 2;
constexpr std::size_t AT_IDENT = 4;
constexpr std::size_t IDENT_MAX = 8;
constexpr std::size_t AT_BLOCK_SEG = 13;
constexpr std::size_t AT_BLOCK_OFF = 15;
constexpr std::size_t AT_TABLE = 17;

// Slots count from 1: slot 3's time starts at 2 + 2 x 2 = 6.
std::size_t time_at(int i) { return AT_TIMES + 2 * std::size_t(i - 1); }
std::size_t event_at(int i) { return AT_EVENTS + (EVENT_MAX + 1) * std::size_t(i - 1); }
std::size_t tag_at(int i) { return AT_TAGS + (TAG_MAX + 1) * std::size_t(i - 1); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

} // namespace

std::array<uint8_t, RECORD_SIZE> encode_record(const AlarmRecord& r)
{
    // The array starts zeroed, so any byte no field covers is written as 0. The reserved bytes are
    // copied back as they were read, so a decode followed by an encode keeps them.
    std::array<uint8_t, RECORD_SIZE> out{};
    pc::put_i16(out, AT_STAMP, r.date_stamp);
    for (std::size_t k = 0; k < RESERVED_SIZE; ++k)
        out[AT_RESERVED + k] = r.reserved[k];
    for (int i = 1; i <= SLOT_COUNT; ++i) {
        const Alarm& a = r.slot(i);
        pc::put_i16(out, time_at(i), a.time);
        pc::put_pstring(out, event_at(i), EVENT_MAX, a.event);
        pc::put_pstring(out, tag_at(i), TAG_MAX, a.tag);
    }
    return out;
}

AlarmRecord decode_record(std::span<const uint8_t> bytes)
{
    // The span must hold at least RECORD_SIZE bytes; each slot is read from the same offsets that
    // encode_record writes.
    AlarmRecord r;
    r.date_stamp = pc::get_i16(bytes, AT_STAMP);
    for (std::size_t k = 0; k < RESERVED_SIZE; ++k)
        r.reserved[k] = bytes[AT_RESERVED + k];
    for (int i = 1; i <= SLOT_COUNT; ++i) {
        Alarm& a = r.slot(i);
        a.time = pc::get_i16(bytes, time_at(i));
        a.event = pc::get_pstring(bytes, event_at(i), EVENT_MAX);
        a.tag = pc::get_pstring(bytes, tag_at(i), TAG_MAX);
    }
    return r;
}

std::array<uint8_t, BLOCK_SIZE> encode_block(const SharedBlock& b)
{
    std::array<uint8_t, BLOCK_SIZE> out{};
    pc::put_u16(out, AT_MIRROR_SEG, b.mirror_segment);
    pc::put_u16(out, AT_MIRROR_OFF, b.mirror_offset);
    pc::put_pstring(out, AT_IDENT, IDENT_MAX, b.identification);
    pc::put_u16(out, AT_BLOCK_SEG, b.block_segment);
    pc::put_u16(out, AT_BLOCK_OFF, b.block_offset);
    // The record sits at AT_TABLE in its own encoding, so decode_block can hand that part straight
    // to decode_record.
    auto table = encode_record(b.table);
    for (std::size_t k = 0; k < RECORD_SIZE; ++k)
        out[AT_TABLE + k] = table[k];
    return out;
}

SharedBlock decode_block(std::span<const uint8_t> bytes)
{
    SharedBlock b;
    b.mirror_segment = pc::get_u16(bytes, AT_MIRROR_SEG);
    b.mirror_offset = pc::get_u16(bytes, AT_MIRROR_OFF);
    b.identification = pc::get_pstring(bytes, AT_IDENT, IDENT_MAX);
    b.block_segment = pc::get_u16(bytes, AT_BLOCK_SEG);
    b.block_offset = pc::get_u16(bytes, AT_BLOCK_OFF);
    b.table = decode_record(bytes.subspan(AT_TABLE, RECORD_SIZE));
    return b;
}

void clear_alarms(AlarmRecord& r)
{
    // Only the slots are reset; the date stamp and the reserved bytes stay.
    for (Alarm& a : r.slots)
        a = Alarm{};
}

std::optional<int> find_insert_slot(const AlarmRecord& r, int16_t time)
{
    // Returns the first slot whose time is later than time, so a new alarm goes after any others
    // at the same minute; nullopt when no slot holds a later time.
    for (int i = 1; i <= SLOT_COUNT; ++i)
        if (r.slot(i).time > time)
            return i;
    return std::nullopt;
}

void insert_alarm(AlarmRecord& r, int slot, int16_t time, std::string_view event,
                  std::string_view tag)
{
    // Slots from slot on move down one, overwriting the old content of the last slot. Event and
    // tag are cut to EVENT_MAX and TAG_MAX.
    for (int j = SLOT_COUNT; j > slot; --j)
        r.slot(j) = r.slot(j - 1);
    r.slot(slot) = Alarm{time, std::string(event.substr(0, EVENT_MAX)),
                         std::string(tag.substr(0, TAG_MAX))};
}

void remove_alarm(AlarmRecord& r, int slot)
{
    // Slot i then holds what was in slot i + 1, and the last slot is left empty.
    for (int j = slot; j < SLOT_COUNT; ++j)
        r.slot(j) = r.slot(j + 1);
    r.slot(SLOT_COUNT) = Alarm{};
}

int listed_count(const AlarmRecord& r)
{
    int n = 0;
    for (int i = 1; i <= LISTED_SLOTS; ++i)
        if (!r.slot(i).empty())
            ++n;
    return n;
}

int16_t day_stamp(const pc::LocalTime& date)
{
    // Counts days with 1 January 1960 as 1; two-digit years under 41 are read as 2000 to 2040.
    // Example, 1 March 2024: y = 124 - 60 = 64, and 365 x 64 + 63 / 4 + 59 + 1 = 23435. Add 1 for
    // y > 0 and 1 more because 64 is a leap year and the date is past February, giving 23437.
    static constexpr std::array<int, 12> days_before{0,   31,  59,  90,  120, 151,
                                                     181, 212, 243, 273, 304, 334};
    int y = date.year % 100;
    if (y < 41)
        y += 100;
    int c = days_before[std::size_t(date.month - 1)];
    y -= 60;
    // Integer division truncates toward zero, so year 60 itself adds nothing.
    int stamp = 365 * y + (y - 1) / 4 + c + date.day;
    if (y > 0)
        ++stamp;
    if (y % 4 == 0 && c >= 59)
        ++stamp;
    return int16_t(stamp);
}

std::string format_alarm_time(int16_t time, bool department_mode)
{
    // Department mode gives at least four digits, so 930 becomes "0930". Otherwise times from 1200
    // on get P; times from 1300 on lose 12 hours, and times under 100 gain them. So 1345 gives
    // "1:45P", 1200 gives "12:00P" and 15 gives "12:15A". A negative time shows as its absolute
    // value, and the text is cut to TIME_TEXT_MAX.
    int t = std::abs(int(time));
    std::string text;
    if (department_mode) {
        text = std::to_string(t);
        if (text.size() < 4)
            text.insert(0, 4 - text.size(), '0');
    } else {
        char mark = t > 1159 ? 'P' : 'A';
        if (t > 1259)
            t -= 1200;
        if (t < 100)
            t += 1200; // the hour after midnight shows as 12
        std::string digits = std::to_string(t);
        text = digits.substr(0, digits.size() - 2) + ":" + digits.substr(digits.size() - 2) + mark;
    }
    return text.substr(0, TIME_TEXT_MAX);
}

int16_t parse_alarm_time(std::string_view typed, bool department_mode)
{
    // Example "2:30pm": the colon goes, giving "230pm"; the trailing m is dropped, then the P mark
    // is taken off, 230 is read and 1200 is added, giving 1430. "12:30a" gives 1230 less 1200,
    // which is 30, and "3:15" with no mark gives 1515. In department mode the digits stand as they
    // are.
    std::string text(typed.substr(0, 7));
    // Colons go from the second position on; the character that moves into
    // a colon's place is not looked at, so of "::" only the first goes.
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == ':')
            text.erase(i, 1);
    if (!text.empty() && upper(text.back()) == 'M')
        text.pop_back();
    int v = number_of(digits_only(text));
    if (department_mode)
        return int16_t(v);
    char mark = text.empty() ? '\0' : upper(text.back());
    if (mark == 'A' || mark == 'P') {
        text.pop_back();
        v = number_of(digits_only(text));
        if (mark == 'P' && v < 1200)
            v += 1200;
        if (mark == 'A' && v > 1159)
            v -= 1200;
    } else if (v > 99 && v < 700) {
        v += 1200; // 1:00 to 6:59 without a mark are afternoon times
    }
    return int16_t(v);
}

std::string digits_only(std::string_view typed)
{
    // Looks only at the first 6 characters and strips non-digits from both ends while more than
    // one character is left. Non-digits in the middle stay, so "9x5" is kept whole.
    std::string text(typed.substr(0, 6));
    while (text.size() > 1 && !is_digit(text.front()))
        text.erase(0, 1);
    while (text.size() > 1 && !is_digit(text.back()))
        text.pop_back();
    return text;
}

int16_t number_of(std::string_view text)
{
    // Only spaces lead; beyond 31 bits is no number; the value keeps its
    // low 16 bits, as a 16-bit integer would.
    const auto n = pc::read_integer(text, {.leading_blanks = " ", .largest = 0x7FFFFFFF});
    // Example: "70000" reads as 70000, whose low 16 bits give 4464.
    return int16_t(uint16_t(uint64_t(n.value_or(0)) & 0xFFFF));
}

} // namespace pingal
