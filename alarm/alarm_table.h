// The day's alarm table: 21 slots of time, event and tag kept in ascending
// order of time, its 1031-byte record as it lies in ALARM.DAT, the 1048-byte
// shared block other programs reach it through, and the time, date and
// number encodings the table is read and written with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace pingal {

constexpr int16_t EMPTY_TIME = 2401; // later than every time of day
constexpr int SLOT_COUNT = 21;       // slot 21 only holds an overflow
constexpr int LISTED_SLOTS = 20;     // slots that are listed and rung
constexpr std::size_t EVENT_MAX = 40;
constexpr std::size_t TAG_MAX = 3;
constexpr std::size_t RESERVED_SIZE = 42;
constexpr std::size_t RECORD_SIZE = 1031;
constexpr std::size_t BLOCK_SIZE = 1048;
constexpr std::size_t TIME_TEXT_MAX = 6;

struct Alarm {
    int16_t time = EMPTY_TIME;
    std::string event; // at most EVENT_MAX characters
    std::string tag;   // at most TAG_MAX characters

    bool empty() const { return time == EMPTY_TIME; }
    friend bool operator==(const Alarm&, const Alarm&) = default;
};

// The table as it lies in ALARM.DAT. Slots are numbered 1 to 21.
struct AlarmRecord {
    int16_t date_stamp = 0;
    std::array<Alarm, SLOT_COUNT> slots{};
    // Not ours to interpret: written back exactly as read.
    std::array<uint8_t, RESERVED_SIZE> reserved{};

    Alarm& slot(int i) { return slots[std::size_t(i - 1)]; }
    const Alarm& slot(int i) const { return slots[std::size_t(i - 1)]; }
    friend bool operator==(const AlarmRecord&, const AlarmRecord&) = default;
};

std::array<uint8_t, RECORD_SIZE> encode_record(const AlarmRecord& r);
// bytes must hold at least RECORD_SIZE bytes.
AlarmRecord decode_record(std::span<const uint8_t> bytes);

// The block another program finds through PINGAL.DAT. The mirror fields
// belong to that program; a mirror segment of 0 means no mirror.
struct SharedBlock {
    uint16_t mirror_segment = 0;
    uint16_t mirror_offset = 0;
    std::string identification; // at most 8 characters: "PINGAL"
    uint16_t block_segment = 0;
    uint16_t block_offset = 0;
    AlarmRecord table;
    friend bool operator==(const SharedBlock&, const SharedBlock&) = default;
};

std::array<uint8_t, BLOCK_SIZE> encode_block(const SharedBlock& b);
// bytes must hold at least BLOCK_SIZE bytes.
SharedBlock decode_block(std::span<const uint8_t> bytes);

// Table operations. Empty slots keep time 2401 with no event and no tag.
void clear_alarms(AlarmRecord& r);
// The first slot whose time is later than time; nullopt for 2401 or more.
std::optional<int> find_insert_slot(const AlarmRecord& r, int16_t time);
// Shifts slots slot..20 one down (slot 21's alarm is lost) and stores the
// alarm in slot.
void insert_alarm(AlarmRecord& r, int slot, int16_t time, std::string_view event,
                  std::string_view tag);
// Closes the gap at slot; slot 21 becomes empty.
void remove_alarm(AlarmRecord& r, int slot);
// Alarms in slots 1 to 20.
int listed_count(const AlarmRecord& r);

// Days since 31 December of year 59 (1 January of year 60 is day 1) for a
// date of the years 1941 to 2040, the count the scheduler stamps its
// alarms with.
int16_t day_stamp(const pc::LocalTime& date);

// 12-hour text with an A/P mark ("9:30A"), or four 24-hour digits
// ("0930") in department mode.
std::string format_alarm_time(int16_t time, bool department_mode);
// A typed time ("1:30", "10:30pm", "12:15a") as hours x 100 + minutes;
// without a mark, 1:00 to 6:59 count as afternoon times.
int16_t parse_alarm_time(std::string_view text, bool department_mode);
// The text cut to 6 characters with non-digits stripped from both ends,
// keeping at least one character.
std::string digits_only(std::string_view text);
// A decimal or $hexadecimal number, the whole text; its low 16 bits as a
// signed value. 0 for anything that is not a number.
int16_t number_of(std::string_view text);

} // namespace pingal
