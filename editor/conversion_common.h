// What the conversions of the scheduler's text files share: the employee
// abbreviations of the settings record, cutting fixed columns out of a
// line, the run-time's number reading, and the choice of derived files
// that a save of a given file name rebuilds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orval {

constexpr std::size_t EMPLOYEE_COUNT = 20;
constexpr std::size_t EMPLOYEE_ABBREVIATIONS_OFFSET = 867; // in Q-V-RATE.DAT
constexpr std::size_t EMPLOYEE_ABBREVIATIONS_SIZE = 80;    // 20 strings of at most 3

// The 20 employee abbreviations, entry j (1-20) at index j - 1.
struct EmployeeAbbreviations {
    std::array<std::string, EMPLOYEE_COUNT> entries{};

    // From the 80 bytes of the block itself; missing bytes read as empty
    // entries.
    static EmployeeAbbreviations FromBytes(std::span<const uint8_t> block);
    // From the whole settings record; a record that was never read (empty)
    // gives 20 empty entries, as a zeroed record would.
    static EmployeeAbbreviations FromSettings(std::span<const uint8_t> settings);

    // The highest j whose entry equals text, 0 when none does.
    int LastMatch(std::string_view text) const;
};

// Columns first..last (1-based, inclusive) of a line, cut at its end.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last);
std::string UpperCase(std::string_view text);
std::string WithoutBlanks(std::string_view text);

// A text read as a whole integer by the run-time's rules, blanks around it
// ignored; nullopt when it is not a number or does not fit a 16-bit integer.
std::optional<int16_t> ReadInt16(std::string_view text);
// The same, with 0 for a text that is not a number.
int ReadIntOrZero(std::string_view text);
// A byte field keeps the low 8 bits of its number.
uint8_t LowByte(int v);

// One derived file of a save: its name in the current directory and the
// exact bytes it must hold.
struct DerivedFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The derived files that saving the lines under the file-menu name
// short_name rebuilds (none for most names). lines are the store's lines
// from line 1 on; trailing empty lines are ignored.
std::vector<DerivedFile> DerivedFilesFor(std::string_view short_name,
                                         std::span<const std::string> lines,
                                         const EmployeeAbbreviations& employees);

// The number of lines up to the last non-empty one.
std::size_t UsedLineCount(std::span<const std::string> lines);

} // namespace orval
