// The clock watch: time of day from ticks, and when the tick routine asks
// for the alarm screen.
#include <gtest/gtest.h>

#include <vector>

#include "alarm/clock_watch.h"
#include "platform/host/headless.h"

namespace {

using namespace pingal;

struct TicksCase {
    uint32_t ticks;
    ClockReading clock;
};

// These are the tick counts where the integer division turns over: 18 ticks is still second 0 and
// 19 is second 1; 65543 is 0:59:59 and 65544 is 1:00:00.
TEST(ReadClock, IntegerArithmeticAtTheEdges)
{
    const TicksCase cases[] = {
        {0, {0, 0, 0}},        {18, {0, 0, 0}},         {19, {0, 0, 1}},
        {65543, {0, 59, 59}},  {65544, {1, 0, 0}},      {1573039, {23, 59, 59}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_from_ticks(c.ticks), c.clock) << c.ticks;
}

// Both tick sources must give the same reading for every minute of the day.
TEST(ReadClock, AgreesWithTheTickCountOfEveryMinute)
{
    for (int h = 0; h < 24; ++h)
        for (int m = 0; m < 60; ++m) {
            pc::LocalTime t;
            t.hour = h;
            t.minute = m;
            t.second = 30;
            t.hundredths = 50; // a tick is 5.5 hundredths: stay clear of the edge
            ClockReading want{uint8_t(h), uint8_t(m), 30};
            ASSERT_EQ(clock_from_ticks(ticks_for_time(t)), want) << h << ":" << m;
            ASSERT_EQ(clock_from_ticks(pc::ticks_since_midnight(t)), want) << h << ":" << m;
        }
}

TEST(SyncTickCounter, FollowsTheTimeOfDay)
{
    pc::LocalTime t;
    t.hour = 10;
    // The last hundredth of the day maps to 1573039, the same count that reads as 23:59:59 above.
    EXPECT_EQ(ticks_for_time(t), 655433u);
    t = {};
    t.hour = 23;
    t.minute = 59;
    t.second = 59;
    t.hundredths = 99;
    EXPECT_EQ(ticks_for_time(t), 1573039u);
}

// Sets a time of day on 2026-12-12, whose stamp is 24453.
pc::LocalTime at(int h, int m, int s = 0)
{
    pc::LocalTime t{2026, 12, 12, 6, h, m, s, 50};
    return t;
}

struct TickRoutine : ::testing::Test {
    pc::HeadlessHost host;
    pc::FakeClock clock;
    pc::Machine m{host, clock};
    RecordingManager manager;
    PingalState s;

    // Ring handle 2 is echoed as the first value of every ring request.
    TickRoutine()
    {
        clear_alarms(s.table());
        s.ring_handle = 2;
    }
    void add(int16_t time)
    {
        insert_alarm(s.table(), *find_insert_slot(s.table(), time), time, "event", "");
    }
    // Runs one tick at the given time; true when it requested the ring.
    bool tick_at(pc::LocalTime t)
    {
        clock.set(t);
        manager.requests.clear();
        tick_routine(s, m, manager);
        // The alarm_due flag must agree, on each tick, with whether a ring was requested.
        EXPECT_EQ(s.alarm_due, !manager.requests.empty());
        return !manager.requests.empty();
    }
};

// With the last check at 1013, the alarm at 1015 does not ring at 10:14:59. It rings at 10:15:01
// with handle 2 and six ticks.
TEST_F(TickRoutine, RequestsTheRingAtTheAlarmsMinuteWithSixTicks)
{
    add(1015);
    s.last_check = 1013;
    EXPECT_FALSE(tick_at(at(10, 14, 59)));
    EXPECT_TRUE(tick_at(at(10, 15, 1)));
    EXPECT_EQ(manager.requests, (std::vector<RecordingManager::Request>{{2, 6}}));
    EXPECT_EQ(s.clock_now, (ClockReading{10, 15, 1}));
}

// Nothing rings in the minute held by last_check, but an alarm still in the table rings at a later
// minute. An open pop-up suppresses the ring.
TEST_F(TickRoutine, SameMinuteAsLastScreenAndOpenPopupNeverRing)
{
    add(1015);
    s.last_check = 1015;
    EXPECT_FALSE(tick_at(at(10, 15, 30)));
    EXPECT_TRUE(tick_at(at(10, 16, 1))); // an alarm left in the table rings again
    s.popup_active = true;
    EXPECT_FALSE(tick_at(at(10, 17, 1)));
}

// Starting at 10:15 sets the last check to one minute earlier, 1014, so the 900 alarm, already
// past, rings at the first tick.
TEST_F(TickRoutine, PastAlarmsRingAtTheFirstTickAfterStartUp)
{
    add(900);
    ClockReading start{10, 15, 0};
    s.last_check = initial_last_check(start);
    EXPECT_EQ(s.last_check, 1014);
    EXPECT_TRUE(tick_at(at(10, 15, 1)));
}

// The hourly chime rings only at minute 0. Adding the half-hourly chime also rings at minute 30,
// and neither rings at 15.
TEST_F(TickRoutine, ChimesAtTheFullAndHalfHour)
{
    s.last_check = 0;
    struct Case {
        bool hourly, half;
        int minute;
        bool rings;
    };
    const Case cases[] = {
        {false, false, 0, false}, {true, false, 0, true},  {true, false, 30, false},
        {true, true, 30, true},   {true, true, 0, true},   {true, true, 15, false},
    };
    for (const auto& c : cases) {
        s.hourly_chime = c.hourly;
        s.half_hourly_chime = c.half;
        EXPECT_EQ(tick_at(at(14, c.minute, 2)), c.rings)
            << c.hourly << c.half << " minute " << c.minute;
    }
}

// Slot 21's alarm at 900 does not ring at 12:00 even though that time is past. The listed alarm at
// 2300 does ring at 23:00.
TEST_F(TickRoutine, EmptyAndOverflowSlotsNeverRing)
{
    s.last_check = 1000;
    EXPECT_FALSE(tick_at(at(23, 59, 5))); // empty slots hold 2401
    add(2300);
    s.table().slot(21) = Alarm{900, "overflow", ""};
    EXPECT_FALSE(tick_at(at(12, 0, 5)));
    EXPECT_TRUE(tick_at(at(23, 0, 5)));
}

// With 2359 left from the previous day, neither the 00:03 alarm nor the midnight chime rings at
// 00:00 or 00:05.
TEST_F(TickRoutine, AfterMidnightNothingRingsUntilLastCheckIsPassed)
{
    add(3);
    s.hourly_chime = true;
    s.last_check = 2359; // the previous day's last alarm screen
    EXPECT_FALSE(tick_at(at(0, 0, 5)));
    EXPECT_FALSE(tick_at(at(0, 5, 5)));
}

} // namespace
