// PINGAL's files in the current directory: ALARM.DAT (the table's record),
// PINGAL.DAT (where the shared block lies), the employee abbreviations of
// the scheduler's Q-V-RATE.DAT, and the copy of the shared block into a
// mirror another program registered.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "alarm/alarm_table.h"
#include "alarm/manager_api.h"

namespace pingal {

constexpr int ABBREVIATION_COUNT = 20;
using Abbreviations = std::array<std::string, ABBREVIATION_COUNT>;

// The record of an existing ALARM.DAT; nullopt when the file cannot be
// opened for reading and writing (missing or read-only). A file shorter
// than a record ends the program with the run-time error report.
std::optional<AlarmRecord> read_alarm_file();
// Creates (or replaces) ALARM.DAT with the record.
void create_alarm_file(const AlarmRecord& r);
// Stamps the record with today and writes it over the start of the
// existing ALARM.DAT. The file is never created here: when it cannot be
// opened for writing nothing is written and false comes back.
bool save_alarm_file(AlarmRecord& r, int16_t today_stamp);

// Creates (or replaces) PINGAL.DAT: the block segment, then its offset.
void write_pingal_dat(uint16_t block_segment, uint16_t block_offset);
// nullopt when PINGAL.DAT is missing or shorter than 4 bytes.
std::optional<std::array<uint16_t, 2>> read_pingal_dat();

// Entries 1 to 20 of the settings record's employee abbreviations, all
// empty when Q-V-RATE.DAT cannot be opened for reading and writing.
Abbreviations read_employee_abbreviations();

// Copies the whole block to its mirror, when one is registered.
void copy_to_mirror(const SharedBlock& block, FarMemory& far);

} // namespace pingal
