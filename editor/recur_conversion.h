// RECUR.DAT, the recurring-events list, as the scheduler reads it: one
// 43-byte RECUR.DAF record per text line and one 1000-byte RECUR.DAI record
// of five 200-byte arrays (day, weekday code, weekday mark, month,
// employee code), element k for line k.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "editor/conversion_common.h"

namespace orval {

constexpr std::size_t RECUR_DAF_SIZE = 43;
constexpr std::size_t RECUR_DAI_SIZE = 1000;
constexpr std::size_t RECUR_DAI_LINES = 200; // lines with a RECUR.DAI element

// Array offsets within the RECUR.DAI record.
constexpr std::size_t DAI_DAY = 0;
constexpr std::size_t DAI_WEEKDAY_CODE = 200;
constexpr std::size_t DAI_WEEKDAY_MARK = 400;
constexpr std::size_t DAI_MONTH = 600;
constexpr std::size_t DAI_EMPLOYEE = 800;

// Values of one line that go into RECUR.DAI.
struct RecurIndexElement {
    uint8_t day = 0;
    uint8_t weekday_code = 9; // 9: no weekday marked
    uint8_t weekday_mark = 0;
    uint8_t month = 0;
    uint8_t employee = 41; // 41: no employee column; +64 for a leading "!"
    bool operator==(const RecurIndexElement&) const = default;
};

using RecurDafRecord = std::array<uint8_t, RECUR_DAF_SIZE>;

// Description (columns 1-37), start and end time (45-50, 51-56) and type
// letter (57, "M" when blank or missing).
RecurDafRecord RecurDafFor(std::string_view line);
// Month (39-40), day (42-43), employee (60-63) and weekday marks (66-79).
RecurIndexElement RecurIndexFor(std::string_view line, const EmployeeAbbreviations& employees);

struct RecurFiles {
    std::vector<uint8_t> daf; // one record per line up to the last non-empty one
    std::vector<uint8_t> dai; // exactly RECUR_DAI_SIZE bytes
};

// Lines are the store's lines from line 1 on. Lines after the 200th get
// their RECUR.DAF record but have no room in RECUR.DAI.
RecurFiles ConvertRecur(std::span<const std::string> lines, const EmployeeAbbreviations& employees);

} // namespace orval
