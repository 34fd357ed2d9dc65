// The alarm table: record and block layouts byte by byte, slot order and
// the overflow slot, the date stamp, and the time and number encodings.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "alarm/alarm_table.h"

namespace {

using namespace pingal;

// Reads a little-endian 16-bit word at the given offset.
uint16_t word_at(const auto& bytes, std::size_t at)
{
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// Reads a length-prefixed string: the byte at `at` gives the length, and the characters follow it.
std::string text_at(const auto& bytes, std::size_t at)
{
    return std::string(reinterpret_cast<const char*>(&bytes[at + 1]), bytes[at]);
}

// The reserved bytes count up from 0xA0, so any shift in the layout shows. Slot 2's event fills
// all 40 characters, and slot 21 is set directly, bypassing insertion.
AlarmRecord sample_record()
{
    AlarmRecord r;
    clear_alarms(r);
    r.date_stamp = 0x1234;
    for (std::size_t k = 0; k < r.reserved.size(); ++k)
        r.reserved[k] = uint8_t(0xA0 + k);
    r.slot(1) = {930, "Dentist", "JB"};
    r.slot(2) = {1345, std::string(40, 'e'), "ABC"};
    r.slot(21) = {2330, "Overflow", "Z"};
    return r;
}

// The layout checked below is: stamp at 0; 21 time words from 2; 42 reserved bytes from 44; 21
// events of 41 bytes from 86; 21 tags of 4 bytes from 947. Slot 21's event is at 86 + 20 * 41 =
// 906.
TEST(AlarmRecordLayout, FieldsLieAtTheirOffsets)
{
    auto bytes = encode_record(sample_record());
    ASSERT_EQ(bytes.size(), 1031u);
    EXPECT_EQ(word_at(bytes, 0), 0x1234);
    EXPECT_EQ(word_at(bytes, 2), 930);
    EXPECT_EQ(word_at(bytes, 4), 1345);
    EXPECT_EQ(word_at(bytes, 6), 2401); // slot 3 empty
    EXPECT_EQ(word_at(bytes, 42), 2330); // slot 21
    EXPECT_EQ(bytes[44], 0xA0);
    EXPECT_EQ(bytes[85], 0xA0 + 41);
    EXPECT_EQ(text_at(bytes, 86), "Dentist");
    EXPECT_EQ(text_at(bytes, 127), std::string(40, 'e'));
    EXPECT_EQ(bytes[168], 0); // slot 3's event is empty
    EXPECT_EQ(text_at(bytes, 906), "Overflow");
    EXPECT_EQ(text_at(bytes, 947), "JB");
    EXPECT_EQ(text_at(bytes, 951), "ABC");
    EXPECT_EQ(text_at(bytes, 1027), "Z");
}

TEST(AlarmRecordLayout, DecodeReadsBackAndIgnoresBytesBeyondLength)
{
    auto r = sample_record();
    auto bytes = encode_record(r);
    EXPECT_EQ(decode_record(bytes), r);

    // The length byte of "Dentist" is at 86 and its seven characters fill 87 to 93, so 94 is the
    // first unused byte.
    bytes[86 + 8] = 'X';  // after "Dentist": not significant
    // Bytes 948 to 950 are slot 1's own tag characters. Decoding caps the length at 3, so it never
    // reads into slot 2's tag.
    bytes[947] = 9;       // a tag length beyond 3 keeps 3 characters
    AlarmRecord back = decode_record(bytes);
    EXPECT_EQ(back.slot(1).event, "Dentist");
    EXPECT_EQ(back.slot(1).tag.size(), 3u);
}

// The block is the mirror segment and offset words, then the identification as a 9-byte
// length-prefixed field at 4, then the block segment and offset at 13 and 15, then the table at
// 17. That makes 17 + 1031 = 1048 bytes.
TEST(SharedBlockLayout, FieldsLieAtTheirOffsets)
{
    SharedBlock b;
    b.mirror_segment = 0x5A00;
    b.mirror_offset = 0x0010;
    b.identification = "PINGAL";
    b.block_segment = 0x1F2E;
    b.block_offset = 0x0104;
    b.table = sample_record();
    auto bytes = encode_block(b);
    ASSERT_EQ(bytes.size(), 1048u);
    EXPECT_EQ(word_at(bytes, 0), 0x5A00);
    EXPECT_EQ(word_at(bytes, 2), 0x0010);
    EXPECT_EQ(text_at(bytes, 4), "PINGAL");
    EXPECT_EQ(word_at(bytes, 13), 0x1F2E);
    EXPECT_EQ(word_at(bytes, 15), 0x0104);
    auto table = encode_record(b.table);
    EXPECT_TRUE(std::equal(table.begin(), table.end(), bytes.begin() + 17));
    EXPECT_EQ(decode_block(bytes), b);
}

// A table of alarms at the given times, each event naming its time.
AlarmRecord table_of(const std::vector<int16_t>& times)
{
    AlarmRecord r;
    clear_alarms(r);
    for (int16_t t : times)
        insert_alarm(r, *find_insert_slot(r, t), t, "at " + std::to_string(t), "");
    return r;
}

// An alarm goes after any already held at the same time, so the two noon alarms stay in the order
// they were entered.
TEST(AlarmTable, InsertKeepsTimeOrderAndEqualTimesInEntryOrder)
{
    AlarmRecord r;
    clear_alarms(r);
    for (auto [t, ev] : std::vector<std::pair<int16_t, std::string>>{
             {1200, "first noon"}, {900, "nine"}, {1200, "second noon"}, {1500, "three"}})
        insert_alarm(r, *find_insert_slot(r, t), t, ev, "");
    EXPECT_EQ(r.slot(1).event, "nine");
    EXPECT_EQ(r.slot(2).event, "first noon");
    EXPECT_EQ(r.slot(3).event, "second noon");
    EXPECT_EQ(r.slot(4).event, "three");
    EXPECT_TRUE(r.slot(5).empty());
    EXPECT_EQ(listed_count(r), 4);
}

// Alarms at 800 to 819 fill slots 1 to 20. Inserting 700 shifts 819 into slot 21. Removing slot 5
// (804) pulls 819 back to slot 20. Inserting 600 pushes 819 out to slot 21 again, and inserting
// 650 then discards 819 and moves 818 into slot 21.
TEST(AlarmTable, Slot21TakesTheOverflowAndGivesItBack)
{
    std::vector<int16_t> times;
    for (int i = 0; i < 20; ++i)
        times.push_back(int16_t(800 + i));
    AlarmRecord r = table_of(times);
    EXPECT_TRUE(r.slot(21).empty());

    // An earlier time pushes the last alarm into slot 21, which is not listed.
    insert_alarm(r, *find_insert_slot(r, 700), 700, "early", "");
    EXPECT_EQ(r.slot(1).time, 700);
    EXPECT_EQ(r.slot(21).time, 819);
    EXPECT_EQ(listed_count(r), 20);

    // Removing any alarm brings it back into slot 20.
    remove_alarm(r, 5);
    EXPECT_EQ(r.slot(20).time, 819);
    EXPECT_TRUE(r.slot(21).empty());

    // Another insertion into a full table loses what slot 21 held.
    insert_alarm(r, *find_insert_slot(r, 600), 600, "earlier", "");
    insert_alarm(r, *find_insert_slot(r, 650), 650, "earliest", "");
    EXPECT_EQ(r.slot(21).time, 818);
}

// With 20 alarms at 1000, a later time still finds slot 21. The empty-slot time 2401 and 3000 find
// no slot.
TEST(AlarmTable, LaterThanTwentyGoesToSlot21AndEmptyTimeFindsNoSlot)
{
    std::vector<int16_t> times(20, 1000);
    AlarmRecord r = table_of(times);
    EXPECT_EQ(find_insert_slot(r, 2300), 21);
    EXPECT_EQ(find_insert_slot(r, 2401), std::nullopt);
    EXPECT_EQ(find_insert_slot(r, 3000), std::nullopt);
}

TEST(AlarmTable, ClearKeepsStampAndReservedBytes)
{
    AlarmRecord r = sample_record();
    clear_alarms(r);
    EXPECT_EQ(r.date_stamp, 0x1234);
    EXPECT_EQ(r.reserved[0], 0xA0);
    for (int i = 1; i <= 21; ++i)
        EXPECT_EQ(r.slot(i), Alarm{}) << "slot " << i;
}

// An event is cut to 40 characters and a tag to 3.
TEST(AlarmTable, InsertCutsEventAndTag)
{
    AlarmRecord r;
    clear_alarms(r);
    insert_alarm(r, 1, 900, std::string(45, 'x'), "ABCD");
    EXPECT_EQ(r.slot(1).event.size(), 40u);
    EXPECT_EQ(r.slot(1).tag, "ABC");
}

// Only the date is set; the time fields keep their defaults.
pc::LocalTime date(int y, int m, int d)
{
    pc::LocalTime t;
    t.year = y;
    t.month = m;
    t.day = d;
    return t;
}

TEST(DayStamp, WorkedExamplesHold)
{
    // 28 whole years from 1960 plus their leap days, with day 1 being 1960-01-01. This gives 10220
    // + 6 + 0 + 1 + 1 = 10228.
    EXPECT_EQ(day_stamp(date(1988, 1, 1)), 365 * 28 + 27 / 4 + 0 + 1 + 1);
    // The extra 1 counts 29 February 1988.
    EXPECT_EQ(day_stamp(date(1988, 3, 1)), 365 * 28 + 27 / 4 + 59 + 1 + 1 + 1);
    EXPECT_EQ(day_stamp(date(2026, 12, 12)), 24453);
}

// The stamp of each day is its count of days after 1959-12-31.
TEST(DayStamp, CountsEveryDayFrom1961To2040)
{
    using namespace std::chrono;
    const sys_days day0 = year{1959} / December / 31;
    for (sys_days d = year{1961} / January / 1; d <= sys_days{year{2040} / December / 31};
         d += days{1}) {
        year_month_day ymd{d};
        int expect = int((d - day0).count());
        ASSERT_EQ(day_stamp(date(int(ymd.year()), int(unsigned(ymd.month())),
                                 int(unsigned(ymd.day())))),
                  expect)
            << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day());
    }
}

struct FormatCase {
    int16_t time;
    const char* twelve_hour;
    const char* department;
};

// Midnight shows as 12:00A and noon as 12:00P. Out-of-range times still format: -930 shows as
// 9:30A and 2404 as 12:04P.
TEST(FormatAlarmTime, BothModes)
{
    const FormatCase cases[] = {
        {0, "12:00A", "0000"},    {5, "12:05A", "0005"},    {30, "12:30A", "0030"},
        {930, "9:30A", "0930"},   {1159, "11:59A", "1159"}, {1200, "12:00P", "1200"},
        {1259, "12:59P", "1259"}, {1300, "1:00P", "1300"},  {1345, "1:45P", "1345"},
        {2359, "11:59P", "2359"}, {-930, "9:30A", "0930"},  {2404, "12:04P", "2404"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_alarm_time(c.time, false), c.twelve_hour) << c.time;
        EXPECT_EQ(format_alarm_time(c.time, true), c.department) << c.time;
    }
}

struct ParseCase {
    const char* text;
    int16_t twelve_hour;
    int16_t department;
};

// In 12-hour mode, a time without a suffix and an hour from 1 to 6 is taken as afternoon: "1:30"
// gives 1330 and "6:59" gives 1859, but "7:00" gives 700. Department mode ignores the suffix, so
// "10:30pm" gives 1030. Malformed text gives 0.
TEST(ParseAlarmTime, BothModes)
{
    const ParseCase cases[] = {
        {"10:30", 1030, 1030}, {"1:30", 1330, 130},    {"1:30a", 130, 130},
        {"10:30pm", 2230, 1030}, {"12:15a", 15, 1215}, {"12:00p", 1200, 1200},
        {"7:00", 700, 700},    {"6:59", 1859, 659},    {"5", 5, 5},
        {"x", 0, 0},           {"", 0, 0},             {"1::30", 0, 0},
        {":30", 30, 30},       {"9:30", 930, 930},     {"12:30", 1230, 1230},
        {"11:45AM", 1145, 1145}, {"1730", 1730, 1730},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_alarm_time(c.text, false), c.twelve_hour) << '"' << c.text << '"';
        EXPECT_EQ(parse_alarm_time(c.text, true), c.department) << '"' << c.text << '"';
    }
}

// The text is first cut to six characters, then non-digits are dropped from both ends while more
// than one character remains. So "abcdef7" becomes "abcdef" and then "f".
TEST(DigitsOnly, StripsBothEndsKeepingOneCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"10a", "10"}, {"x1y", "1"}, {"ab", "b"}, {"", ""}, {"1234567", "123456"},
        {"a1:30p", "1:30"}, {"abcdef7", "f"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(digits_only(in), out) << '"' << in << '"';
}

// Leading spaces are allowed but trailing ones are not, and "$" introduces hex. Values wrap to 16
// bits: 70000 - 65536 = 4464, and 65535 or 2147483647 give -1. 2147483648 gives 0.
TEST(NumberOf, WholeTextOr0)
{
    const std::pair<const char*, int16_t> cases[] = {
        {"123", 123},   {"  42", 42},     {"-5", -5},         {"+7", 7},
        {"$1B", 27},    {"$ffff", -1},    {"65535", -1},      {"70000", 4464},
        {"12a", 0},     {"", 0},          {"-", 0},           {"$", 0},
        {" 5 ", 0},     {"2147483647", -1}, {"2147483648", 0}, {"b", 0},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(number_of(in), out) << '"' << in << '"';
}

} // namespace
