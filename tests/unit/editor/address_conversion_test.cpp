// Address-list entries (M-QVINSR.DAT, M-QVPAYE.DAT) to .DAF records and the
// .DAI abbreviation record, byte for byte; and which derived files a save of
// each name rebuilds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "editor/address_conversion.h"
#include "editor/conversion_common.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes text so it starts at 1-based column col. The line is blank-padded first when it is too
// short, and whatever already sits there is overwritten. col must be at least 1.
std::string& Put(std::string& line, std::size_t col, const std::string& text)
{
    if (line.size() < col - 1 + text.size())
        line.resize(col - 1 + text.size(), ' ');
    line.replace(col - 1, text.size(), text);
    return line;
}

// Builds an entry line with cols1to4 at column 1, left from column 6 and right from column 43. For
// example, Line("ac", "Acme Mutual", "12 Main St") gives "ac", three blanks, the 11-character
// name, blanks up to column 42, then the address. An empty right leaves the line ending after
// left.
std::string Line(const std::string& cols1to4, const std::string& left, const std::string& right)
{
    std::string line = cols1to4;
    Put(line, 6, left);
    if (!right.empty())
        Put(line, 43, right);
    return line;
}

// Blank-pads s to n characters; s must not be longer than n.
std::string Pad(const std::string& s, std::size_t n)
{
    return s + std::string(n - s.size(), ' ');
}

// Stores a length-prefixed string: the length byte goes at at, and the characters follow it.
void PutString(Bytes& b, std::size_t at, const std::string& s)
{
    b[at] = uint8_t(s.size());
    for (std::size_t i = 0; i < s.size(); ++i)
        b[at + 1 + i] = uint8_t(s[i]);
}

// Builds the expected 150-byte record. It holds four 36-byte string fields (a length byte plus up
// to 35 characters) at 0, 36, 72 and 108, and a 6-byte real at 144; real must hold exactly 6
// bytes.
Bytes Record(const std::string& name, const std::string& addr1, const std::string& addr2,
             const std::string& city, Bytes real)
{
    Bytes b(150, 0);
    PutString(b, 0, name);
    PutString(b, 36, addr1);
    PutString(b, 72, addr2);
    PutString(b, 108, city);
    std::copy(real.begin(), real.end(), b.begin() + 144);
    return b;
}

Bytes DafBytes(const std::string& first, const std::string& second)
{
    const auto r = orval::AddressDafFor(first, second);
    return Bytes(r.begin(), r.end());
}

const Bytes NO_REAL(6, 0);

TEST(AddressConversionTest, EntryGivesOneRecordOfFourStringsAndAPercentage)
{
    // The expected name is padded to 35 because, when address 1 follows, the blanks from the
    // name's end to column 40 lie inside the name field. Address 1 and the city end their lines,
    // so they keep only their typed length.
    const std::string first = Line("ac", "Acme Mutual", "12 Main St");
    const std::string second = Line("12.5", "Suite 4", "Springfield, IL  62701");
    EXPECT_EQ(DafBytes(first, second),
              Record(Pad("Acme Mutual", 35), "12 Main St", Pad("Suite 4", 35), "Springfield, IL  62701",
                     {0x84, 0, 0, 0, 0, 0x48}));
}

TEST(AddressConversionTest, ColumnsAreCutAtTheirFieldsAndTheLineEnd)
{
    const std::string name(35, 'N');
    // The name runs through column 42, so its "xx" in columns 41-42 falls outside the 35-character
    // field, and the address is cut the same way. An empty second line gives empty fields and an
    // all-zero real.
    std::string first = Line("ABC", name + "xx", std::string(35, 'A') + "yy");
    EXPECT_EQ(DafBytes(first, ""), Record(name, std::string(35, 'A'), "", "", NO_REAL));
    // Trailing blanks inside a field are kept as typed.
    EXPECT_EQ(DafBytes("ABC  Bo  ", "     x"), Record("Bo  ", "", "x", "", NO_REAL));
    // Column 5 lies in neither field, so "E" and "x" are read nowhere. "1234" in columns 1-4 is
    // the percentage.
    EXPECT_EQ(DafBytes("ABCDE", "1234x"), Record("", "", "", "", {0x8B, 0, 0, 0, 0x40, 0x1A}));
}

TEST(AddressConversionTest, PercentagesAre6ByteReals)
{
    struct Case {
        std::string cols;
        Bytes real;
    };
    // Each value is followed by " x". For values shorter than 4 characters part of that lands in
    // columns 1-4 (as in "0 x"), and the expected bytes show the letter is stripped with the other
    // non-digits. Zero and text without digits both give six zero bytes.
    const Case cases[] = {
        {"12.5", {0x84, 0, 0, 0, 0, 0x48}},
        {"100", {0x87, 0, 0, 0, 0, 0x48}},
        {"1", {0x81, 0, 0, 0, 0, 0}},
        {" 7% ", {0x83, 0, 0, 0, 0, 0x60}},
        {"2.5%", {0x82, 0, 0, 0, 0, 0x20}},
        {"-5", {0x83, 0, 0, 0, 0, 0x20}}, // the sign is stripped with the other non-digits
        {"0", {0, 0, 0, 0, 0, 0}},
        {"n/a", {0, 0, 0, 0, 0, 0}},
        {"    ", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Bytes daf = DafBytes("ABC", c.cols + " x");
        // Only the real in bytes 144-149 is compared.
        EXPECT_EQ(Bytes(daf.begin() + 144, daf.end()), c.real) << '"' << c.cols << '"';
    }
}

TEST(AddressConversionTest, Abbreviations)
{
    // The abbreviation is columns 1-3, upper-cased and ended by the first blank, so a leading
    // blank gives an empty one.
    EXPECT_EQ(orval::AddressAbbreviation("ab c Name"), "AB");
    EXPECT_EQ(orval::AddressAbbreviation("abcd"), "ABC");
    EXPECT_EQ(orval::AddressAbbreviation(" AB"), "");
    EXPECT_EQ(orval::AddressAbbreviation(""), "");
}

TEST(AddressConversionTest, LastEntryWithOnlyItsFirstLineHasAnAbbreviationButNoRecord)
{
    // Lines pair into entries: Acme, then an empty entry, then Blue Cross with an empty second
    // line, then a trailing empty pair.
    const std::vector<std::string> lines = {
        Line("ACM", "Acme Mutual", ""), Line("10", "", "Springfield"),
        "",                            "",  // an empty entry between others
        Line("bcb", "Blue Cross", ""),  "", "", ""};
    const auto files = orval::ConvertAddress(lines);

    // Address 2 is 35 blanks because Line pads the second line from column 6 up to the city at
    // column 43.
    Bytes daf = Record("Acme Mutual", "", Pad("", 35), "Springfield", {0x84, 0, 0, 0, 0, 0x20});
    const Bytes empty = Record("", "", "", "", NO_REAL);
    daf.insert(daf.end(), empty.begin(), empty.end());
    EXPECT_EQ(files.daf, daf);

    // The .DAI holds 500 slots of 4 bytes (a length plus 3 characters) in entry order. The empty
    // middle entry leaves slot 1 at byte 4 zero, so BCB lands at byte 8.
    Bytes dai(2000, 0);
    PutString(dai, 0, "ACM");
    PutString(dai, 8, "BCB");
    EXPECT_EQ(files.dai, dai);
}

TEST(AddressConversionTest, EntriesAfterThe500thHaveRecordsButNoAbbreviation)
{
    // 1004 lines make 502 two-line entries, and every one gets a record. The 2000-byte .DAI ends
    // with slot 500, which holds the 500th entry's XYZ.
    const std::vector<std::string> lines(1004, "XYZ  Name");
    const auto files = orval::ConvertAddress(lines);
    EXPECT_EQ(files.daf.size(), 502u * 150);
    ASSERT_EQ(files.dai.size(), 2000u);
    EXPECT_EQ(Bytes(files.dai.end() - 4, files.dai.end()), (Bytes{3, 'X', 'Y', 'Z'}));
}

TEST(DerivedFilesTest, OnlyRecurGroupAndAddressFilesRebuildRecords)
{
    // This is one entry, so the expected sizes are one 86-byte RECUR.DAF record, the fixed
    // 280-byte GROUP.DAF and one 150-byte address record. Names are matched exactly, so lower case
    // rebuilds nothing.
    const std::vector<std::string> lines = {"ABC  x", "1"};
    struct Case {
        std::string short_name;
        std::vector<std::pair<std::string, std::size_t>> files; // name, size
    };
    const Case cases[] = {
        {"RECUR.DAT", {{"RECUR.DAF", 86}, {"RECUR.DAI", 1000}}},
        {"GROUP.DAT", {{"GROUP.DAF", 280}}},
        {"M-QVINSR.DAT", {{"M-QVINSR.DAF", 150}, {"M-QVINSR.DAI", 2000}}},
        {"M-QVPAYE.DAT", {{"M-QVPAYE.DAF", 150}, {"M-QVPAYE.DAI", 2000}}},
        {"M-QVCODE.DAT", {}},
        {"recur.dat", {}},
        {"LETTER.TXT", {}},
    };
    for (const auto& c : cases) {
        const auto files = orval::DerivedFilesFor(c.short_name, lines, {});
        std::vector<std::pair<std::string, std::size_t>> got;
        for (const auto& f : files)
            got.emplace_back(f.name, f.bytes.size());
        // Name and size pairs are compared in sequence, so the order of the derived files counts.
        EXPECT_EQ(got, c.files) << c.short_name;
    }
}

} // namespace
