// The clock watch: the time of day from the BIOS tick counter, and the
// routine run on every timer tick that asks for the alarm screen when an
// alarm or a chime is due.
#pragma once

#include <cstdint>

#include "alarm/manager_api.h"
#include "alarm/pingal_state.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace pingal {

// Ticks the alarm request may wait for busy services before it expires.
constexpr uint16_t RING_REQUEST_TICKS = 6;

// Hours, minutes and seconds of a tick count (1193180 / 65536 ticks a
// second), in integer arithmetic that stays within 32 bits.
ClockReading clock_from_ticks(uint32_t ticks);
// The time of day from the machine's tick counter. The midnight flag is
// left alone: the system date still advances.
ClockReading read_clock(pc::Machine& m);

// The tick count for a time of day.
uint32_t ticks_for_time(const pc::LocalTime& t);
// Sets the tick counter from the system time of day.
void sync_tick_counter(pc::Machine& m);

// The minute the clock watch starts from: one before now, so that alarms
// already past, and a chime due in this minute, ring at the first tick.
int16_t initial_last_check(const ClockReading& now);

// Whether something is due at now, given the minute of the last alarm
// screen: an alarm of slots 1 to 20 at or before now, or a chime.
bool ring_due(const PingalState& s, const ClockReading& now);
// The chime of this minute, if one is wanted.
bool chime_due(const PingalState& s, const ClockReading& now);

// Runs on every timer tick: reads the clock, never writes the table, and
// requests the alarm procedure when something is due.
void tick_routine(PingalState& s, pc::Machine& m, ResidentManager& manager);

} // namespace pingal
