// PINGAL's state for its whole resident life: the settings start-up makes,
// the shared block with the alarm table, the clock watch's bookkeeping and
// what the Alt-B pop-up keeps between its steps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "alarm/alarm_files.h"
#include "alarm/alarm_table.h"

namespace pingal {

// Fixed as delivered: 12-hour times and the "Employee" tag prompt.
constexpr bool DEPARTMENT_MODE = false;
constexpr uint16_t DEFAULT_BEEP_FREQUENCY = 3000;

// The box both procedures draw: columns 10-70, rows 9-15 (1-based).
constexpr int BOX_LEFT = 10;
constexpr int BOX_TOP = 9;
constexpr int BOX_RIGHT = 70;
constexpr int BOX_BOTTOM = 15;
constexpr std::size_t BOX_SAVE_SIZE =
    std::size_t(BOX_RIGHT - BOX_LEFT + 1) * std::size_t(BOX_BOTTOM - BOX_TOP + 1) * 2;

struct ClockReading {
    uint8_t hours = 0;
    uint8_t minutes = 0;
    uint8_t seconds = 0;
    int16_t alarm_time() const { return int16_t(hours * 100 + minutes); }
    friend bool operator==(const ClockReading&, const ClockReading&) = default;
};

struct PingalState {
    // Settings from the command line.
    bool hourly_chime = false;
    bool half_hourly_chime = false;
    uint16_t beep_frequency = DEFAULT_BEEP_FREQUENCY;
    bool department_mode = DEPARTMENT_MODE;
    std::string tag_label = "Employee";

    // The table lives in the block that other programs can reach.
    SharedBlock block;
    // The table as PINGAL last put it into the block: anything else found
    // there is a change another program made.
    AlarmRecord published_table;
    int16_t today_stamp = 0;
    Abbreviations employee_abbreviations{};

    // Clock watch.
    ClockReading clock_now;
    int16_t last_check = 0;
    bool alarm_due = false;
    bool ringing = false; // alarm_procedure is running
    uint8_t ring_handle = 0;

    // Directories: whole host paths.
    std::string home_dir;
    std::string saved_dir;

    // Shared by both procedures; only one of them runs at a time.
    std::vector<uint8_t> box_save_area = std::vector<uint8_t>(BOX_SAVE_SIZE);

    // Pop-up.
    bool popup_active = false;
    int16_t popup_now = 0;
    uint8_t last_key = 0;
    std::string prefill;

    AlarmRecord& table() { return block.table; }
    const AlarmRecord& table() const { return block.table; }
};

} // namespace pingal
