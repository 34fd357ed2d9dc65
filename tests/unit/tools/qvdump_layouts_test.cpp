// qvdump on byte images built from the layout tables: each layout's fields
// come out with their names, values and readings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/records.h"
#include "unit/tools/qvdump_rig.h"

namespace {

using tools_test::QvdumpRig;
using tools_test::Result;
using Bytes = std::vector<uint8_t>;

// RECUR.DAF: description (string of 37) at 0, start time at 38, end time
// at 40, type letter at 42.
Bytes recur_daf_record(const std::string& description, int16_t start, int16_t end, char type)
{
    // Builds byte images at the offsets each layout uses and checks the text qvdump prints for
    // them. The checks cover field names, raw values, and readings such as clock times, dates,
    // weekdays, colours and decimal code groups. Helpers write one RECUR.DAF record or one element
    // of the five RECUR.DAI arrays, and other tests set fields directly with put_i16, put_pstring
    // and put_real48. Empty records are left out unless --all is given, with a count of those left
    // out. Notes appear only when a file departs from its layout's size or shape.
    Bytes r(43, 0);
    pc::put_pstring(r, 0, 37, description);
    pc::put_i16(r, 38, start);
    pc::put_i16(r, 40, end);
    // The type letter is the last byte, 42, which makes the record 43 bytes.
    r[42] = static_cast<uint8_t>(type);
    return r;
}

// RECUR.DAI element k (1-based) of the five 200-byte arrays.
void set_recur_dai(Bytes& dai, std::size_t k, uint8_t day, uint8_t weekday_code, uint8_t mark,
                   uint8_t month, uint8_t employee)
{
    // Element k sits at index k - 1 in each array, so element 3's employee code is at 800 + 2 =
    // 802. The output labels the line by its offset in the first array, byte 2.
    dai[k - 1] = day;
    dai[200 + k - 1] = weekday_code;
    dai[400 + k - 1] = mark;
    dai[600 + k - 1] = month;
    dai[800 + k - 1] = employee;
}

// The Staff meeting line: the words padded with blanks to column 38.
const std::string STAFF_MEETING = "Staff meeting" + std::string(24, ' ');

TEST(QvdumpRecur, StaffMeetingRecordShowsEveryFieldWithClockTimes)
{
    QvdumpRig rig;
    // The 37 characters fill the whole description, so the blanks appear inside the quotes.
    Bytes file = recur_daf_record(STAFF_MEETING, 900, 1030, 'Y');
    // The second record follows at byte 43. Its start 0 reads as no time, and its end 1299 as not
    // a time of day.
    Bytes second = recur_daf_record("", 0, 1299, 'M');
    file.insert(file.end(), second.begin(), second.end());
    std::string path = rig.write("RECUR.DAF", file);

    Result r = rig.run({path});
    EXPECT_EQ(r.code, 0);
    // Two records make the 86 bytes named in the heading.
    EXPECT_EQ(r.out, path + ": RECUR.DAF (recurring events, one record per line of RECUR.DAT), 86 bytes\n"
                            "record 1 (byte 0)\n"
                            "  event description  \"Staff meeting                        \"\n"
                            "  start time         900 (9:00A)\n"
                            "  end time           1030 (10:30A)\n"
                            "  type letter        \"Y\"\n"
                            "record 2 (byte 43)\n"
                            "  event description  \"\"\n"
                            "  start time         0 (no time)\n"
                            "  end time           1299 (not a time of day)\n"
                            "  type letter        \"M\"\n");
}

TEST(QvdumpRecur, DaiShowsEachLinesElementsTogetherAndLeavesOutUnreachedLines)
{
    QvdumpRig rig;
    // 1000 bytes hold five arrays of 200 elements.
    Bytes dai(1000, 0);
    set_recur_dai(dai, 1, 15, 4, 9, 1, 2);
    set_recur_dai(dai, 3, 0, 9, 0, 0, 41 + 64); // a short line starting with "!"
    std::string path = rig.write("RECUR.DAI", dai);

    Result r = rig.run({path});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("line 1 (byte 0)\n"
                         "  day of month   15\n"
                         "  weekday code   4 (Monday)\n"
                         "  weekday mark   9\n"
                         "  month          1\n"
                         "  employee code  2\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("line 3 (byte 2)\n"
                         "  day of month   0\n"
                         "  weekday code   9 (no weekday marked)\n"
                         "  weekday mark   0 (none)\n"
                         "  month          0\n"
                         "  employee code  105 (64 for a leading \"!\" + 41, no employee column)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("line 2 "), std::string::npos);
    EXPECT_NE(r.out.find("(198 empty records not shown; --all shows them)"), std::string::npos);
    EXPECT_NE(rig.run({"--all", path}).out.find("line 200 (byte 199)"), std::string::npos);
}

TEST(QvdumpRecur, WeekdayCodesReadAsTheHeadingsLetters)
{
    QvdumpRig rig;
    Bytes dai(1000, 0);
    const char* days[] = {"Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"};
    for (uint8_t code = 0; code < 7; ++code)
        set_recur_dai(dai, code + 1u, 1, code, 1, 1, 41);
    set_recur_dai(dai, 8, 1, 7, 1, 1, 41);
    // The lower-case name is still recognised as RECUR.DAI.
    Result r = rig.run({rig.write("recur.dai", dai)});
    for (int code = 0; code < 7; ++code)
        EXPECT_NE(r.out.find("weekday code   " + std::to_string(code) + " (" + days[code] + ")"),
                  std::string::npos)
            << code;
    EXPECT_NE(r.out.find("weekday code   7 (no such code)"), std::string::npos);
}

TEST(QvdumpAlarm, SlotsShowClockTimesAndTheStampAsADate)
{
    QvdumpRig rig;
    Bytes a(1031, 0);
    // The stamp at byte 0 counts days: 31 in January and 29 in February add 60 to the 10228 of 1
    // January, giving 10288.
    pc::put_i16(a, 0, 10228 + 60); // 1 March 1988: the leap day counts
    // Every slot time starts as 2401, which reads as an empty slot. Times run from byte 2 in steps
    // of 2 up to byte 42 for slot 21.
    for (std::size_t i = 0; i < 21; ++i)
        pc::put_i16(a, 2 + 2 * i, 2401);
    auto set_slot = [&](std::size_t slot, int16_t time, const std::string& event, const std::string& tag) {
        pc::put_i16(a, 2 + 2 * (slot - 1), time);
        // Events are 41-byte strings from byte 86, and tags are 4-byte strings from 947. Slot 21's
        // tag ends at 947 + 80 + 4 = 1031, the file's size.
        pc::put_pstring(a, 86 + 41 * (slot - 1), 40, event);
        pc::put_pstring(a, 947 + 4 * (slot - 1), 3, tag);
    };
    set_slot(1, 0, "Midnight", "");
    set_slot(2, 1345, "Call the bank", "JD");
    a[44] = 7; // reserved bytes are shown as they are
    std::string path = rig.write("alarm.dat", a);

    Result r = rig.run({path});
    EXPECT_EQ(r.code, 0);
    // The reserved bytes start at 44, right after slot 21's time.
    EXPECT_NE(r.out.find("  date stamp  10288 (1988-03-01, Tuesday)\n  reserved    007 000 000"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("slot 1 (byte 2)\n  time   0 (12:00A)\n  event  \"Midnight\"\n  tag    \"\"\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("slot 2 (byte 4)\n  time   1345 (1:45P)\n  event  \"Call the bank\"\n"
                         "  tag    \"JD\"\n"),
              std::string::npos)
        << r.out;
    // 21 slots less the two filled leave 19 left out.
    EXPECT_NE(r.out.find("(19 empty records not shown"), std::string::npos);
    // A full 1031-byte file with no gap in its slots draws no note.
    EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;

    Result all = rig.run({"--all", path});
    EXPECT_NE(all.out.find("slot 21 (overflow) (byte 42)\n  time   2401 (empty slot)\n"), std::string::npos)
        << all.out;
}

TEST(QvdumpAlarm, AGapInTheSlotsAndAnAlarmInTheOverflowSlotAreShown)
{
    QvdumpRig rig;
    Bytes a(1031, 0);
    for (std::size_t i = 0; i < 21; ++i)
        pc::put_i16(a, 2 + 2 * i, 2401);
    // Slot 1 holds 900 and slot 21, at byte 42, holds 2359, while slots 2 to 20 stay empty. That
    // gap draws the note.
    pc::put_i16(a, 2, 900);
    pc::put_i16(a, 2 + 2 * 20, 2359);
    Result r = rig.run({rig.write("ALARM.DAT", a)});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("note: Slot 2 is empty but slot 21 holds an alarm"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("slot 21 (overflow) (byte 42)\n  time   2359 (11:59P)\n"), std::string::npos);
}

TEST(QvdumpPrntinit, CodeLinesComeOutAsDecimalGroupsWithTheSubstituteList)
{
    // Pads a line's content to 77 characters and ends it with a dot and CR LF. That makes 80
    // bytes, with the dot as character 78.
    auto finished = [](std::string content) {
        content.resize(77, ' ');
        return content + ".\r\n";
    };
    // Twenty three-digit numbers, expected back in groups as the substitute list.
    std::string list = "196179191192217218195180194193197205186201187200188204185203";
    std::string text = finished("\x1b@") + finished(std::string("\x1bt1") + "       " + list) +
                       finished("\x1b\x0f") + finished("\x1b" "0") + finished("132") + finished("88") +
                       "\r\nkept for the scheduler\r\n";
    for (int n = 9; n <= 100; ++n)
        text += "\r\n";
    QvdumpRig rig;
    Result r = rig.run({rig.write("prntinit", Bytes(text.begin(), text.end()))});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("line 1 (byte 0)\n  init_codes  027 064\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  graphics_codes   027 116 049\n"
                         "  substitute list  196 179 191 192 217 218 195 180 194 193 197 205 186 201 "
                         "187 200 188 204 185 203\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  compressed_codes  027 015\n"), std::string::npos);
    EXPECT_NE(r.out.find("  eighth_inch_codes  027 048\n"), std::string::npos);
    EXPECT_NE(r.out.find("  columns  132\n"), std::string::npos);
    EXPECT_NE(r.out.find("  lines  88\n"), std::string::npos);
    EXPECT_NE(r.out.find("line 8 (byte 482)\n  text  \"kept for the scheduler\"\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("(93 empty records not shown"), std::string::npos);
    EXPECT_EQ(r.out.find("note:"), std::string::npos) << r.out;
}

TEST(QvdumpPrntinit, AHandEditedFileIsShownWithWhatIsWrongWithIt)
{
    // Line 1 not padded, line 2 without a list, line 5 not a number, and
    // only 6 lines with the last one unended.
    std::string text = "\x1b@\r\n\x1bt1\r\n\r\n\r\nabc\r\n88";
    QvdumpRig rig;
    Result r = rig.run({rig.write("PRNTINIT", Bytes(text.begin(), text.end()))});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("note: Line 1 is not 78 characters ending in \".\""), std::string::npos);
    EXPECT_NE(r.out.find("note: The file has 6 lines; PRINTSET writes 100."), std::string::npos);
    EXPECT_NE(r.out.find("note: The last line has no CR LF at its end."), std::string::npos);
    EXPECT_NE(r.out.find("  graphics_codes  027 116 049\nline 3"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  compressed_codes  (none)\n"), std::string::npos);
    EXPECT_NE(r.out.find("  columns  \"abc\" (not a number)\n"), std::string::npos) << r.out;
    // The last line, 88, is still read although it has no CR LF.
    EXPECT_NE(r.out.find("  lines  88\n"), std::string::npos);
}

TEST(QvdumpGroupAndAddress, MembersAbbreviationsAndThePercentageReal)
{
    QvdumpRig rig;
    // Twenty groups: 4-byte abbreviations from 0 and 10-byte member lists from 80, so 80 + 200 =
    // 280 bytes.
    Bytes group(280, 0);
    pc::put_pstring(group, 4 * 2, 3, "SAL"); // group 3
    // Group 3's members start at 80 + 10 × 2 = 100.
    group[80 + 10 * 2 + 0] = 4;
    group[80 + 10 * 2 + 1] = 7;
    group[80 + 10 * 2 + 2] = 3;
    Result g = rig.run({rig.write("GROUP.DAF", group)});
    EXPECT_NE(g.out.find("group 3 (byte 8)\n  group abbreviation  \"SAL\"\n"
                         "  members             4 7 3 0 0 0 0 0 0 0\n"),
              std::string::npos)
        << g.out;
    // 19 is the 20 groups less group 3.
    EXPECT_NE(g.out.find("(19 empty records not shown"), std::string::npos);

    // One 150-byte entry: four 36-byte strings at 0, 36, 72 and 108, and a 6-byte real at 144.
    Bytes entry(150, 0);
    pc::put_pstring(entry, 0, 35, "Mutual Assurance");
    pc::put_pstring(entry, 36, 35, "12 High St");
    pc::put_pstring(entry, 108, 35, "Springfield, IL 62701");
    pc::put_real48(entry, 144, *pc::double_to_real48(12.5));
    // The lower-case name is recognised and shown as M-QVPAYE.DAF.
    Result d = rig.run({rig.write("m-qvpaye.daf", entry)});
    EXPECT_EQ(d.code, 0);
    EXPECT_NE(d.out.find(": M-QVPAYE.DAF ("), std::string::npos) << d.out;
    EXPECT_NE(d.out.find("entry 1 (byte 0)\n"
                         "  name                 \"Mutual Assurance\"\n"
                         "  address line 1       \"12 High St\"\n"
                         "  address line 2       \"\"\n"
                         "  city, state and ZIP  \"Springfield, IL 62701\"\n"
                         "  percentage           12.5\n"),
              std::string::npos)
        << d.out;

    // 2000 bytes of 4-byte entries make 500 entries, and the last starts at 4 × 499 = 1996.
    Bytes dai(2000, 0);
    pc::put_pstring(dai, 4 * 499, 3, "ZZ");
    Result i = rig.run({rig.write("M-QVINSR.DAI", dai)});
    EXPECT_NE(i.out.find("entry 500 (byte 1996)\n  abbreviation  \"ZZ\"\n"), std::string::npos) << i.out;
}

TEST(QvdumpSettings, ColoursHighlightAndEmployeeAbbreviations)
{
    QvdumpRig rig;
    // 995 bytes, the full length of Q-V-RATE.DAT.
    Bytes q(995, 0);
    pc::put_i16(q, 17, 1);
    pc::put_i16(q, 19, 30);
    pc::put_real48(q, 381, *pc::double_to_real48(14.7));
    // Employee abbreviations are 4-byte strings from 867. 867 + 4 × 3 is employee 4, and employee
    // 3 before it stays empty.
    pc::put_pstring(q, 867 + 4 * 3, 3, "JD");
    Result r = rig.run({rig.write("Q-V-RATE.DAT", q)});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("  SettingBackground  1 (blue)\n"
                         "  SettingForeground  30 (yellow, blinking)\n"
                         "  SettingHighlight   14.7 (colour 14, yellow)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  employee 3   \"\"\n  employee 4   \"JD\"\n"), std::string::npos) << r.out;

    // Cut to 950 bytes: enough for the 947 in the note but short of the 995 it also names.
    q.resize(950);
    Result short_file = rig.run({rig.write("q-v-rate.dat", q)});
    EXPECT_NE(short_file.out.find("enough for PINGAL (947), but ORVAL reads 995"), std::string::npos)
        << short_file.out;
}

TEST(QvdumpPingal, BlockAddressSegmentFirst)
{
    QvdumpRig rig;
    // The first little-endian word, 00 B8, is B800h = 47104 and is read as the segment. The
    // second, 10 00, is 16, the offset.
    Result r = rig.run({rig.write("PINGAL.DAT", {0x00, 0xB8, 0x10, 0x00})});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(r.out.find("  block segment  47104 (B800h)\n  block offset   16 (0010h)\n"), std::string::npos)
        << r.out;
}

} // namespace
