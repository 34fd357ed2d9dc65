// The clock watch: time of day from the tick counter, and the tick routine.
#include "alarm/clock_watch.h"

#include <cmath>

#include "platform/memory.h"

namespace pingal {

ClockReading clock_from_ticks(uint32_t ticks)
{
    // hundredths = ticks x 327680 / 59659, split so that no step overflows
    // 32 bits for any count of a day.
    uint32_t q1 = (ticks * 5) / 59659;
    uint32_t r1 = (ticks * 5) % 59659;
    uint32_t q2 = (r1 * 65536) / 59659;
    uint32_t hundredths = q1 * 65536 + q2;
    uint32_t s = hundredths / 100;
    return ClockReading{uint8_t(s / 3600), uint8_t((s / 60) % 60), uint8_t(s % 60)};
}

ClockReading read_clock(pc::Machine& m)
{
    return clock_from_ticks(m.ticks());
}

uint32_t ticks_for_time(const pc::LocalTime& t)
{
    double ticks = t.hour * 65543.3333 + t.minute * 1092.3889 + t.second * 18.2065
                   + t.hundredths * 0.182065;
    return uint32_t(std::trunc(ticks));
}

void sync_tick_counter(pc::Machine& m)
{
    // The machine keeps its counter from the same clock; writing it keeps
    // the counter in step all the same.
    uint32_t ticks = ticks_for_time(m.clock().now());
    m.mem().pokew(pc::SEG_BIOS_DATA, pc::bda::TICKS, uint16_t(ticks & 0xFFFF));
    m.mem().pokew(pc::SEG_BIOS_DATA, uint16_t(pc::bda::TICKS + 2), uint16_t(ticks >> 16));
}

int16_t initial_last_check(const ClockReading& now)
{
    return int16_t(now.alarm_time() - 1);
}

bool chime_due(const PingalState& s, const ClockReading& now)
{
    return (now.minutes == 0 && s.hourly_chime) || (now.minutes == 30 && s.half_hourly_chime);
}

bool ring_due(const PingalState& s, const ClockReading& now)
{
    int16_t t = now.alarm_time();
    if (t <= s.last_check)
        return false;
    for (int i = 1; i <= LISTED_SLOTS; ++i)
        if (t >= s.table().slot(i).time)
            return true;
    return chime_due(s, now);
}

void tick_routine(PingalState& s, pc::Machine& m, ResidentManager& manager)
{
    s.clock_now = read_clock(m);
    s.alarm_due = !s.popup_active && ring_due(s, s.clock_now);
    if (s.alarm_due)
        manager.request_proc(s.ring_handle, RING_REQUEST_TICKS);
}

} // namespace pingal
