// RECUR.DAT lines to RECUR.DAF records and RECUR.DAI elements, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "editor/recur_conversion.h"

namespace {

using orval::EmployeeAbbreviations;
using orval::RecurIndexElement;
using Bytes = std::vector<uint8_t>;

// Writes text into line starting at 1-based column col, padding with blanks.
std::string& Put(std::string& line, std::size_t col, const std::string& text)
{
    // Put only grows the line, padding the gap with blanks, so a field can be written past the
    // current end. For example, "Staff meeting" (13 characters) is first widened to 38 by Put at
    // column 38.
    if (line.size() < col - 1 + text.size())
        line.resize(col - 1 + text.size(), ' ');
    // replace overwrites in place and does not insert, so a later Put over the same columns
    // replaces what an earlier one wrote.
    line.replace(col - 1, text.size(), text);
    return line;
}

// Builds a 68-character line. The description is in columns 1-37, the month at 39, the day at 42,
// the start time at 45, the end time at 51, the type at 57 and the employee at 60. The 'X' at
// column 68 is the Monday position of the weekday marks, which begin at column 66.
std::string StaffMeeting()
{
    std::string line = "Staff meeting";
    Put(line, 38, " ");
    Put(line, 39, "01");
    Put(line, 42, "15");
    Put(line, 45, "9:00");
    Put(line, 51, "10:30a");
    Put(line, 57, "Y");
    Put(line, 60, "2");
    Put(line, 68, "X");
    return line;
}

// Exactly 30 characters, so it ends before column 38 and reaches none of the fields after the
// description.
const std::string THIRTY = "Water the plants, every Monday";

Bytes DafBytes(std::string_view line)
{
    // The result of RecurDafFor is copied into a byte vector so it can be compared with the record
    // built by Daf.
    const auto r = orval::RecurDafFor(line);
    return Bytes(r.begin(), r.end());
}

// Builds the expected 43-byte record. Byte 0 is the description length, the description follows
// from byte 1, bytes 38-39 and 40-41 hold the start and end times low byte first, and byte 42
// holds the type. Any byte not set stays 0.
Bytes Daf(const std::string& description, int16_t start, int16_t end, char type)
{
    Bytes b(43, 0);
    b[0] = uint8_t(description.size());
    for (std::size_t i = 0; i < description.size(); ++i)
        b[1 + i] = uint8_t(description[i]);
    // Little-endian split of the time. For example, 900 = 0x0384 gives 0x84, 0x03, as in the
    // StaffMeeting record.
    b[38] = uint8_t(start & 0xFF);
    b[39] = uint8_t((start >> 8) & 0xFF);
    b[40] = uint8_t(end & 0xFF);
    b[41] = uint8_t((end >> 8) & 0xFF);
    b[42] = uint8_t(type);
    return b;
}

// The fields are in the order day, weekday code, weekday mark, month, employee.
RecurIndexElement Element(uint8_t day, uint8_t code, uint8_t mark, uint8_t month, uint8_t employee)
{
    return {day, code, mark, month, employee};
}

RecurIndexElement ElementAt(const Bytes& dai, std::size_t k)
{
    // The index is stored as five planes of 200 bytes each (day, code, mark, month, employee),
    // with element k at offset k-1 in every plane. Element 1, for example, is read from bytes 0,
    // 200, 400, 600 and 800.
    return {dai[k - 1], dai[200 + k - 1], dai[400 + k - 1], dai[600 + k - 1], dai[800 + k - 1]};
}

} // namespace

namespace orval {
// Lives in namespace orval so that gtest finds it by argument-dependent lookup when an element
// comparison fails. Each field is cast to int so a uint8_t prints as a number, not as a character.
void PrintTo(const RecurIndexElement& e, std::ostream* os)
{
    *os << "{day " << int(e.day) << ", code " << int(e.weekday_code) << ", mark "
        << int(e.weekday_mark) << ", month " << int(e.month) << ", employee " << int(e.employee)
        << "}";
}
} // namespace orval

namespace {

TEST(RecurConversionTest, StaffMeetingLine)
{
    const std::string line = StaffMeeting();
    // The line is 68 long because the 'X' at column 68 is its last character.
    ASSERT_EQ(line.size(), 68u);
    // The length byte is 37 because the description is cut at column 37, and that cut includes the
    // blanks that Put padded in after "Staff meeting".
    const Bytes expected = {
        37,  'S', 't', 'a', 'f', 'f', ' ', 'm', 'e', 'e', 't', 'i', 'n', 'g', ' ', ' ', ' ', ' ', ' ',
        ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
        0x84, 0x03, // 900
        0x06, 0x04, // 1030
        'Y'};
    EXPECT_EQ(DafBytes(line), expected);
    // The expected element is day 15, code 4 and mark 9 (a non-digit mark in the Monday column),
    // month 1 and employee 2.
    EXPECT_EQ(orval::RecurIndexFor(line, {}), Element(15, 4, 9, 1, 2));
}

TEST(RecurConversionTest, ShortLinesKeepTheirDefaults)
{
    // A line that ends inside the description gets the default record: times 0 and type 'M'. Its
    // index element is day 0, code 9, mark 0, month 0 and employee 41.
    EXPECT_EQ(DafBytes(THIRTY), Daf(THIRTY, 0, 0, 'M'));
    EXPECT_EQ(orval::RecurIndexFor(THIRTY, {}), Element(0, 9, 0, 0, 41));
    // An empty line gets the same defaults, with a zero length byte.
    EXPECT_EQ(DafBytes(""), Daf("", 0, 0, 'M'));
    EXPECT_EQ(orval::RecurIndexFor("", {}), Element(0, 9, 0, 0, 41));
}

TEST(RecurConversionTest, DescriptionIsCutAtColumn37WithItsBlanks)
{
    std::string line(36, 'a');
    line += "bc";
    // The 38-character line keeps only its first 37 characters, so the 'c' is dropped.
    EXPECT_EQ(DafBytes(line), Daf(std::string(36, 'a') + "b", 0, 0, 'M'));
    // Trailing blanks are kept and counted in the length.
    EXPECT_EQ(DafBytes("Lunch   "), Daf("Lunch   ", 0, 0, 'M'));
}

TEST(RecurConversionTest, FieldsAreReadOnlyWhenTheLineReachesThem)
{
    struct Case {
        std::size_t col;
        std::string text;
        // daf_tail holds bytes 38-42, the two times and the type.
        Bytes daf_tail; // bytes 38-42
        RecurIndexElement dai;
    };
    // Traced outcomes: "2:15" gives start 1415 (0x0587), and "8a" gives end 8. Type "w" is stored
    // as 'W', while a blank type keeps 'M'. Employee digits in any column position give their
    // number, "x" gives 0, and "300" keeps its low byte, 44.
    const Case cases[] = {
        {39, "1", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 1, 41)},         // month cut at line end
        {39, "12", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 12, 41)},
        {39, "ab", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 0, 41)},        // not a number
        {42, "7", {0, 0, 0, 0, 'M'}, Element(7, 9, 0, 0, 41)},
        {45, "2:15", {0x87, 0x05, 0, 0, 'M'}, Element(0, 9, 0, 0, 41)}, // 1415
        {51, "8a", {0, 0, 8, 0, 'M'}, Element(0, 9, 0, 0, 41)},
        {57, "w", {0, 0, 0, 0, 'W'}, Element(0, 9, 0, 0, 41)},
        {57, " ", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 0, 41)},
        {60, "  7 ", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 0, 7)},
        {60, "x", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 0, 0)},          // unknown abbreviation
        {60, "300", {0, 0, 0, 0, 'M'}, Element(0, 9, 0, 0, 44)},       // low 8 bits of 300
    };
    for (const auto& c : cases) {
        // Each case starts from a short line, so only the one field written by Put is reached.
        std::string line = "Event";
        Put(line, c.col, c.text);
        const Bytes daf = DafBytes(line);
        // Compares the record from byte 38 to its end, which is exactly the five bytes in
        // daf_tail.
        EXPECT_EQ(Bytes(daf.begin() + 38, daf.end()), c.daf_tail) << c.col << " '" << c.text << "'";
        EXPECT_EQ(orval::RecurIndexFor(line, {}), c.dai) << c.col << " '" << c.text << "'";
    }
}

// A number typed flush left in its columns counts as much as one typed flush
// right: "3 " in the month columns is March, not 0.
TEST(RecurConversionTest, NumbersInColumnsIgnoreTheBlanksAroundThem)
{
    struct Case {
        const char* month; // columns 39-40
        const char* day;   // columns 42-43
        const char* who;   // columns 60-63
        uint8_t dai_month, dai_day, dai_employee;
    };
    const Case cases[] = {
        {"3 ", "5 ", "2   ", 3, 5, 2},
        {" 3", " 5", "   2", 3, 5, 2},
        {"12", "31", " 12 ", 12, 31, 12},
        {"3x", "x5", "2x  ", 0, 0, 2}, // not numbers (the employee keeps its digits)
        {"  ", "  ", "    ", 0, 0, 20}, // a blank employee is the last empty entry
    };
    for (const auto& c : cases) {
        std::string line = "Event";
        Put(line, 39, c.month);
        Put(line, 42, c.day);
        Put(line, 45, "9:00");
        Put(line, 60, c.who);
        // The 'X' at column 66 marks Sunday, so a weekday is chosen and only month, day and
        // employee vary between cases.
        Put(line, 66, "X");
        // Uses the whole-file path, ConvertRecur, and reads element 1 back from the 1000-byte
        // index.
        const auto files = orval::ConvertRecur(std::vector<std::string>{line}, {});
        const RecurIndexElement e = ElementAt(files.dai, 1);
        EXPECT_EQ(e.month, c.dai_month) << '"' << c.month << '"';
        EXPECT_EQ(e.day, c.dai_day) << '"' << c.day << '"';
        EXPECT_EQ(e.employee, c.dai_employee) << '"' << c.who << '"';
    }
}

TEST(RecurConversionTest, FirstMarkedWeekdayDecides)
{
    struct Case {
        // Columns 66 onward: S, M, T, W, T, F, S fall on columns 66, 68, 70, 72, 74, 76 and 78,
        // and column 79 maps like column 66.
        std::string marks; // columns 66 on
        uint8_t code;
        uint8_t mark;
    };
    // A digit from 1 to 9 is kept as the mark, while 0 or a letter gives mark 9. The codes run
    // from Sunday 3 through Wednesday 6, then Thursday 0 to Saturday 2. With no mark the code is 9
    // and the mark is 0.
    const Case cases[] = {
        {"X", 3, 9},                   // S(unday)
        {"  3", 4, 3},                 // M
        {" 2", 4, 2},                  // between S and M: the letter to its right
        {"    x", 5, 9},               // T
        {"      1", 6, 1},             // W
        {"        9", 0, 9},           // T(hursday)
        {"          0", 1, 9},         // F: 0 is not a mark digit
        {"            5", 2, 5},       // S(aturday)
        {"             4", 3, 4},      // column 79
        {"  2 3 4", 4, 2},             // later marks are ignored
        {"              ", 9, 0},      // blanks mark nothing
    };
    for (const auto& c : cases) {
        std::string line = "Event";
        Put(line, 66, c.marks);
        const RecurIndexElement e = orval::RecurIndexFor(line, {});
        EXPECT_EQ(e.weekday_code, c.code) << '"' << c.marks << '"';
        EXPECT_EQ(e.weekday_mark, c.mark) << '"' << c.marks << '"';
    }
}

TEST(RecurConversionTest, EmployeeAbbreviationsGiveTheirNumber)
{
    EmployeeAbbreviations employees;
    // Entries 3 and 10 both match "j d" once case and blanks are ignored. The employee number is
    // the entry's position plus 1.
    employees.entries[3] = "JD";
    employees.entries[4] = "2";
    employees.entries[10] = "JD";
    std::string line = "Event";
    Put(line, 60, "j d");
    EXPECT_EQ(orval::RecurIndexFor(line, employees).employee, 11); // the later entry wins
    Put(line, 60, "2   ");
    // "2" matches entry 4, so the result is 5, not the digit value 2. A matching abbreviation
    // takes precedence over reading the column as a number.
    EXPECT_EQ(orval::RecurIndexFor(line, employees).employee, 5);
    // A blank column equals the last empty entry.
    Put(line, 60, "    ");
    // Entries 19 back to 11 are all empty, and the last empty one, entry 19, gives 20.
    EXPECT_EQ(orval::RecurIndexFor(line, employees).employee, 20);
    employees.entries.fill("ZZ");
    // With no empty entry, a blank column gives 0.
    EXPECT_EQ(orval::RecurIndexFor(line, employees).employee, 0);
}

TEST(RecurConversionTest, LeadingExclamationAdds64)
{
    // A '!' in column 1 adds 64 to the employee. For example, the default 41 becomes 105, and
    // employee 2 becomes 66.
    EXPECT_EQ(orval::RecurIndexFor("!Pay rent", {}).employee, 105);
    std::string line = "!Event";
    Put(line, 60, "2");
    EXPECT_EQ(orval::RecurIndexFor(line, {}).employee, 66);
    // The '!' counts only in column 1, so a leading blank leaves the default 41.
    EXPECT_EQ(orval::RecurIndexFor(" !Event", {}).employee, 41);
}

TEST(RecurConversionTest, FileHasARecordPerLineUpToTheLastNonEmptyOne)
{
    // Two trailing empty lines follow the last non-empty line. The empty line between the others
    // still gets a record.
    const std::vector<std::string> lines = {StaffMeeting(), "", "!" + THIRTY.substr(1), "", ""};
    const auto files = orval::ConvertRecur(lines, {});

    Bytes daf = DafBytes(StaffMeeting());
    const Bytes empty = Daf("", 0, 0, 'M');
    const Bytes third = Daf("!" + THIRTY.substr(1), 0, 0, 'M');
    daf.insert(daf.end(), empty.begin(), empty.end());
    daf.insert(daf.end(), third.begin(), third.end());
    EXPECT_EQ(files.daf, daf);

    ASSERT_EQ(files.dai.size(), 1000u);
    EXPECT_EQ(ElementAt(files.dai, 1), Element(15, 4, 9, 1, 2));
    EXPECT_EQ(ElementAt(files.dai, 2), Element(0, 9, 0, 0, 41));
    EXPECT_EQ(ElementAt(files.dai, 3), Element(0, 9, 0, 0, 105));
    // Element 2 (an empty line before the last non-empty one) has the defaults, while element 4
    // stays all zero.
    EXPECT_EQ(ElementAt(files.dai, 4), Element(0, 0, 0, 0, 0)); // trailing empty lines: untouched
}

TEST(RecurConversionTest, EmptyStoreGivesNoRecordsAndAZeroIndex)
{
    // 661 empty lines give no records, and all five planes stay 0.
    const auto files = orval::ConvertRecur(std::vector<std::string>(661), {});
    EXPECT_TRUE(files.daf.empty());
    EXPECT_EQ(files.dai, Bytes(1000, 0));
}

TEST(RecurConversionTest, LinesAfter200HaveRecordsButNoIndexElement)
{
    // 203 lines: the first 202 give employee 41 + 64 = 105, and the last is plain "last".
    std::vector<std::string> lines(203, "!x");
    lines.back() = "last";
    const auto files = orval::ConvertRecur(lines, {});
    // Every line gets a 43-byte record, even past 200, but the index has room for only 200
    // elements.
    EXPECT_EQ(files.daf.size(), 203u * 43);
    EXPECT_EQ(Bytes(files.daf.end() - 43, files.daf.end()), Daf("last", 0, 0, 'M'));
    ASSERT_EQ(files.dai.size(), 1000u);
    for (std::size_t k = 1; k <= 200; ++k)
        ASSERT_EQ(ElementAt(files.dai, k), Element(0, 9, 0, 0, 105)) << k;
}

} // namespace
