// GROUP.DAT, the groups of departments and employees, as the scheduler
// reads it: one 280-byte GROUP.DAF record of 20 group abbreviations
// (4 bytes each) followed by 20 x 10 member bytes.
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

constexpr std::size_t GROUP_DAF_SIZE = 280;
constexpr std::size_t GROUP_COUNT = 20;
constexpr std::size_t GROUP_MEMBERS = 10;
constexpr std::size_t GROUP_MEMBERS_OFFSET = 80;

// The ten member bytes of a line: columns 6-49 split at "/" and ",", each
// token an employee abbreviation or a number.
std::array<uint8_t, GROUP_MEMBERS> GroupMembersFor(std::string_view line,
                                                   const EmployeeAbbreviations& employees);

// Line k describes group k; lines after the 20th have no room in the record
// and are left out of it.
std::vector<uint8_t> ConvertGroup(std::span<const std::string> lines,
                                  const EmployeeAbbreviations& employees);

} // namespace orval
