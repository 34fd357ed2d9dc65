// PRNTINIT: lines 1 to 6 byte for byte from a choice, the number and group
// conversions, and what survives of a previous file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "printset/printers.h"
#include "printset/prntinit.h"

namespace {

using printset::PrinterChoice;

// A line as PRNTINIT holds it: content, spaces up to 77, then ".".
std::string padded(std::string content)
{
    // Unlike the dialogue test's helper, this one adds no CR LF. A finished line here is 78
    // characters.
    content.resize(77, ' ');
    return content + ".";
}

std::string bytes(std::initializer_list<int> codes)
{
    std::string s;
    for (int c : codes)
        s.push_back(char(c));
    return s;
}

// Copies the built bytes into a string so substrings can be compared directly.
std::string as_text(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Lines 1 to 6 are 78 characters and CR LF each, whatever bytes they hold.
std::array<std::string, 6> first_six(const std::string& file)
{
    std::array<std::string, 6> lines;
    for (std::size_t i = 0; i < 6; ++i) {
        // The lines are taken at a fixed 80-byte stride rather than by searching for CR LF,
        // because lines may themselves contain bytes 13, 10 and 26.
        lines[i] = file.substr(i * 80, 78);
        EXPECT_EQ(file.substr(i * 80 + 78, 2), "\r\n") << "line " << i + 1;
    }
    return lines;
}

// 10 spaces plus 60 digits make 70 columns, and 7 spaces bring the line to 77 before the ".".
const std::string CITOH_LINE_2 =
    std::string(10, ' ') + "149150152153154155145144147146150149150142231228147146144188" +
    std::string(7, ' ') + ".";

struct FirstSixCase {
    const char* what;
    PrinterChoice choice;
    std::array<std::string, 6> lines;
};

PrinterChoice table_row(std::size_t row)
{
    // Rows are numbered from 1, so row 2 is index 1 of the table, the Epson entry.
    return printset::choice_from(printset::make_printer_table()[row - 1]);
}

TEST(PrntinitLines, FirstSixLinesByteForByte)
{
    const std::string empty = padded("");
    const std::string cols132 = padded("132"), lines88 = padded("88");
    // Fields are read in groups of 3 digits. "0270641" gives 027 and 064, and the leftover "1" is
    // dropped. 300 keeps its low 8 bits as 44, and -01 becomes 255.
    const FirstSixCase cases[] = {
        {"Epson LX-800", table_row(2),
         {padded(bytes({27, 64})), padded(bytes({27, 116, 49})), padded(bytes({27, 15})),
          padded(bytes({27, 48})), cols132, lines88}},
        {"C.Itoh 8510", table_row(9),
         {padded(bytes({27, 78, 27, 65})), CITOH_LINE_2, padded(bytes({27, 81})),
          padded(bytes({27, 66})), cols132, lines88}},
        {"typed entry left empty", PrinterChoice{},
         {empty, empty, empty, empty, cols132, lines88}},
        {"seven digits drop the final one", {"0270641", "0270641", "", "", "132", "88"},
         {padded(bytes({27, 64})), padded(bytes({27, 64})), empty, empty, cols132, lines88}},
        {"space inside a group", {"027 64", "027 64", "", "", "132", "88"},
         {padded(bytes({27, 64})), padded(bytes({27, 64})), empty, empty, cols132, lines88}},
        {"low 8 bits, hex and negative", {"300", "$1B", "-01", "$ff", "132", "88"},
         {padded(bytes({44})), padded(bytes({27})), padded(bytes({255})), padded(bytes({255})),
          cols132, lines88}},
        {"control bytes written raw", {"013010026", "", "000", "", "132", "88"},
         {padded(bytes({13, 10, 26})), empty, padded(bytes({0})), empty, cols132, lines88}},
        {"230 columns, 68 lines", {"", "", "", "", "230", "068"},
         {empty, empty, empty, empty, padded("230"), padded("68")}},
        {"malformed numbers become 0", {"", "", "", "", "abc", ""},
         {empty, empty, empty, empty, padded("0"), padded("0")}},
        {"negative number keeps its sign", {"", "", "", "", "-5", "+12"},
         {empty, empty, empty, empty, padded("-5"), padded("12")}},
    };
    for (const auto& c : cases) {
        // build_prntinit rewrites the number fields of the choice it is given, as the next test
        // shows. So each case gets its own copy, since the const table cannot be passed.
        PrinterChoice choice = c.choice;
        std::string file = as_text(printset::build_prntinit(choice, {}));
        auto lines = first_six(file);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(lines[i], c.lines[i]) << c.what << ", line " << i + 1;
    }
}

TEST(PrntinitLines, NumbersAreWrittenBackNormalised)
{
    PrinterChoice choice = table_row(2);
    ASSERT_EQ(choice.lines, "088");
    printset::build_prntinit(choice, {});
    EXPECT_EQ(choice.lines, "88");
    EXPECT_EQ(choice.columns, "132");

    // number_line both returns the normalised text and stores it back into the field. "$FF"
    // becomes "255", " 7" becomes "7", and anything unparseable becomes "0".
    for (auto [in, out] : {std::pair{"088", "88"}, {"", "0"}, {"x1", "0"}, {"$FF", "255"},
                           {"-99", "-99"}, {" 7", "7"}}) {
        std::string field = in;
        EXPECT_EQ(printset::number_line(field), out) << in;
        EXPECT_EQ(field, out) << in;
    }
}

TEST(PrntinitLines, GroupConversion)
{
    struct {
        const char* text;
        long value;
    } cases[] = {{"027", 27}, {" 27", 27},  {"27 ", 0},  {"   ", 0},  {"$1B", 27},
                 {"$1b", 27}, {"-01", -1},  {"+05", 5},  {"1x2", 0},  {"$", 0},
                 {"-", 0},    {"", 0},      {"$G1", 0},  {"-$F", -15}, {"  -", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(printset::convert_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(PrntinitLines, GraphicsLineStopsAtAGroupEndingInASpace)
{
    struct {
        std::string field;
        std::string line;
    } cases[] = {
        // The third character of a group decides: "02 " stops, " 64" converts.
        {"02 064", ""},
        {"027055 2 027", bytes({27, 55})},
        // A sequence before the substitute list is padded to 10 columns.
        {"027055" + std::string(24, ' ') + "149150 999", bytes({27, 55}) + "        149150"},
        // Without a space the groups run on into the list; the line is then
        // past column 10 and the list follows directly.
        {std::string("027027027027027027027027027027") + "149",
         std::string(10, char(27)) + bytes({149}) + "149"},
        // Exactly 30 characters: no list.
        {std::string("027") + std::string(27, ' '), bytes({27})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printset::graphics_line(c.field), c.line) << '"' << c.field << '"';

    // A list long enough to pass column 80 is cut there.
    std::string long_list = std::string(30, ' ') + std::string(90, '1');
    // The field's list starts at its column 31 and is placed at line column 11. 90 digits are cut
    // to 70, so the line ends at column 80.
    EXPECT_EQ(printset::graphics_line(long_list), std::string(10, ' ') + std::string(70, '1'));
}

TEST(PrntinitLines, FinishLine)
{
    // Shorter lines are padded to 77 before the "." is added. A 79-character line just gains the
    // "." to reach 80, and an 80-character line is left as it is.
    for (auto [len, result_len] : {std::pair{0, 78}, {76, 78}, {77, 78}, {79, 80}, {80, 80}}) {
        std::string line(std::size_t(len), 'x');
        std::string done = printset::finish_line(line);
        ASSERT_EQ(done.size(), std::size_t(result_len)) << len;
        EXPECT_EQ(done.substr(0, std::size_t(len)), line);
        if (len < 80) {
            EXPECT_EQ(done.back(), '.') << len;
            // The first non-space after the content must be the final ".", so everything between
            // the content and the "." is spaces.
            EXPECT_EQ(done.find_first_not_of(' ', std::size_t(len)), done.size() - 1) << len;
        }
    }
}

// The carried-over part: lines 7 to 100 as CR LF separated text.
std::vector<std::string> lines_from_7(const std::string& file)
{
    std::vector<std::string> lines;
    // The carried-over part starts at byte 480, right after the six fixed lines.
    std::size_t at = 6 * 80;
    while (at < file.size()) {
        std::size_t end = file.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "file does not end with CR LF";
            // Without the break, at would be set from npos + 2 and the loop would never end
            // cleanly.
            break;
        }
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::string build_over(const std::string& previous_file)
{
    PrinterChoice choice = table_row(2);
    return as_text(
        printset::build_prntinit(choice, printset::read_previous_lines(previous_file)));
}

TEST(PrntinitCarryOver, NoPreviousFileGivesEmptyLines)
{
    std::string file = build_over("");
    EXPECT_EQ(file.size(), 6u * 80 + 94 * 2);
    EXPECT_EQ(lines_from_7(file), std::vector<std::string>(94, ""));
}

TEST(PrntinitCarryOver, KeepsLines7To100CutTo80)
{
    std::string previous;
    std::vector<std::string> expected;
    for (int n = 1; n <= 120; ++n) {
        std::string line = "line " + std::to_string(n);
        if (n % 10 == 0)
            line += std::string(100, char('a' + n % 26)); // longer than 80
        previous += line + "\r\n";
        if (n >= 7 && n <= 100)
            expected.push_back(line.substr(0, 80));
    }
    std::string file = build_over(previous);
    EXPECT_EQ(lines_from_7(file), expected);
    EXPECT_EQ(file.find("line 101"), std::string::npos);
    // Lines 1 to 6 of the old file are replaced, not kept.
    EXPECT_EQ(file.substr(0, 80), padded(bytes({27, 64})) + "\r\n");
}

TEST(PrntinitCarryOver, CtrlZInsideLine8EndsTheOldFile)
{
    std::string previous;
    for (int n = 1; n <= 7; ++n)
        previous += "old " + std::to_string(n) + "\r\n";
    previous += "eighth\x1A" "after the end\r\nninth\r\n";
    std::vector<std::string> expected(94, "");
    expected[0] = "old 7";
    expected[1] = "eighth";
    EXPECT_EQ(lines_from_7(build_over(previous)), expected);
}

TEST(PrntinitCarryOver, ReadingFollowsDosLineEnds)
{
    struct {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\n", {"a"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\x1A" "a\r\n", {}},
        {std::string(85, 'x') + "\r\ny", {std::string(80, 'x'), "y"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(printset::read_previous_lines(c.bytes), c.lines);
    std::string many;
    for (int n = 0; n < 150; ++n)
        many += "z\r\n";
    EXPECT_EQ(printset::read_previous_lines(many).size(), 100u);
}

} // namespace
