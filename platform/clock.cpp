// The host's local clock, and a fake one for tests.
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace pc {

namespace {

// Answers from the host: the calendar fields come from the wall clock in the local time zone, and
// elapsed time comes from the steady clock.
class SystemClock : public Clock {
public:
    // localtime_r applies the host's time zone. The year and month are shifted because std::tm
    // counts years from 1900 and months from 0. The hundredths come from the millisecond
    // remainder, so 12:00:00.987 gives 98.
    LocalTime now() const override
    {
        using namespace std::chrono;
        auto tp = system_clock::now();
        std::time_t secs = system_clock::to_time_t(tp);
        std::tm tm{};
        localtime_r(&secs, &tm);
        auto ms = duration_cast<milliseconds>(tp.time_since_epoch()).count() % 1000;
        return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                         tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms / 10)};
    }
    uint64_t monotonic_ms() const override
    {
        using namespace std::chrono;
        // steady_clock does not follow changes to the wall clock, which keeps this value from
        // going backwards.
        return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void sleep_ms(unsigned ms) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

} // namespace

std::unique_ptr<Clock> make_system_clock()
{
    return std::make_unique<SystemClock>();
}

LocalTime FakeClock::now() const
{
    std::tm tm{};
    tm.tm_year = start_.year - 1900;
    tm.tm_mon = start_.month - 1;
    tm.tm_mday = start_.day;
    tm.tm_hour = start_.hour;
    tm.tm_min = start_.minute;
    // Elapsed whole seconds go into the seconds field and timegm carries any overflow; start
    // 23:59:50 plus 15000 ms gives tm_sec 65, which becomes 00:00:05 on the next day with its
    // weekday.
    tm.tm_sec = start_.second + int(elapsed_ms_ / 1000);
    tm.tm_isdst = -1;
    timegm(&tm); // normalises the fields without a time zone
    int hundredths = int((elapsed_ms_ % 1000) / 10) + start_.hundredths;
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_wday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths % 100};
}

uint32_t ticks_since_midnight(const LocalTime& t)
{
    // 64-bit arithmetic keeps a whole day (86,400,000 ms times 1193180) from overflowing.
    uint64_t ms = ((uint64_t(t.hour) * 60 + uint64_t(t.minute)) * 60 + uint64_t(t.second)) * 1000
                  + uint64_t(t.hundredths) * 10;
    // Divisions truncate, so one hour (3,600,000 ms) gives 65543 ticks.
    return uint32_t(ms * 1193180 / 65536 / 1000);
}

} // namespace pc
