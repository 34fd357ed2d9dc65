// Helpers shared by the RECUR.DAT, GROUP.DAT and address-file conversions.
#include "editor/conversion_common.h"

#include <limits>

#include "editor/address_conversion.h"
#include "editor/group_conversion.h"
#include "editor/recur_conversion.h"
#include "platform/records.h"
#include "platform/numbers.h"

namespace orval {

// Each entry takes four bytes of the block, so index j starts at byte 4 * j and holds at most 3
// characters: index 2 starts at byte 8 and index 19 at byte 76, which is the last of the 80.
EmployeeAbbreviations EmployeeAbbreviations::FromBytes(std::span<const uint8_t> block)
{
    EmployeeAbbreviations a;
    for (std::size_t j = 0; j < EMPLOYEE_COUNT; ++j)
        a.entries[j] = pc::get_pstring(block, 4 * j, 3);
    return a;
}

EmployeeAbbreviations EmployeeAbbreviations::FromSettings(std::span<const uint8_t> settings)
{
    // A record that ends at or before the offset holds no byte of the block and gives 20 empty
    // entries.
    if (settings.size() <= EMPLOYEE_ABBREVIATIONS_OFFSET)
        return {};
    return FromBytes(settings.subspan(EMPLOYEE_ABBREVIATIONS_OFFSET));
}

int EmployeeAbbreviations::LastMatch(std::string_view text) const
{
    // The scan does not stop at a match, so a repeated abbreviation gives the later number: if
    // entries 2 and 7 both hold "AB", the result is 7.
    int found = 0;
    for (std::size_t j = 0; j < EMPLOYEE_COUNT; ++j)
        if (entries[j] == text)
            found = int(j + 1);
    return found;
}

std::string_view Columns(std::string_view line, std::size_t first, std::size_t last)
{
    // Column 0, a start past the end, or a reversed range gives an empty view; substr clips an end
    // past the line, so Columns("ABCDE", 3, 10) is "CDE".
    if (first < 1 || first > line.size() || last < first)
        return {};
    return line.substr(first - 1, last - first + 1);
}

std::string UpperCase(std::string_view text)
{
    // Only a-z: the scheduler's files are code page 437 and its other
    // letters keep their case.
    std::string up(text);
    for (char& c : up)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return up;
}

std::string WithoutBlanks(std::string_view text)
{
    std::string kept;
    for (char c : text)
        if (c != ' ')
            kept.push_back(c);
    return kept;
}

std::optional<int16_t> ReadInt16(std::string_view text)
{
    // A number typed flush left in its columns ("3 ") is as good as one
    // typed flush right (" 3").
    const auto n = pc::read_integer(text, {.trailing_blanks = true});
    // The range is checked on the wider value before narrowing, so 40000 gives nullopt rather than
    // a wrapped number.
    if (!n || *n < std::numeric_limits<int16_t>::min() || *n > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return int16_t(*n);
}

int ReadIntOrZero(std::string_view text)
{
    // A number outside the 16-bit range also gives 0, just as a text that is not a number does.
    return ReadInt16(text).value_or(0);
}

uint8_t LowByte(int v)
{
    // Going through unsigned keeps the two's-complement low bits: -1 gives 255 and 300 gives 44.
    return uint8_t(unsigned(v) & 0xFFu);
}

std::size_t UsedLineCount(std::span<const std::string> lines)
{
    std::size_t n = lines.size();
    // Only lines that are exactly empty are dropped; a line of blanks still counts as used.
    while (n > 0 && lines[n - 1].empty())
        --n;
    return n;
}

std::vector<DerivedFile> DerivedFilesFor(std::string_view short_name,
                                         std::span<const std::string> lines,
                                         const EmployeeAbbreviations& employees)
{
    // The name is compared exactly, so only the upper-case forms match.
    if (short_name == "RECUR.DAT") {
        auto recur = ConvertRecur(lines, employees);
        return {{"RECUR.DAF", std::move(recur.daf)}, {"RECUR.DAI", std::move(recur.dai)}};
    }
    if (short_name == "GROUP.DAT")
        return {{"GROUP.DAF", ConvertGroup(lines, employees)}};
    if (IsAddressFile(short_name)) {
        auto address = ConvertAddress(lines);
        return {{AddressDerivedName(short_name, "DAF"), std::move(address.daf)},
                {AddressDerivedName(short_name, "DAI"), std::move(address.dai)}};
    }
    return {};
}

} // namespace orval
