// Wall-clock time as DOS and the BIOS see it: local date and time of day.
// Injectable so that tests control time and delays cost nothing.
#pragma once

#include <cstdint>
#include <memory>

namespace pc {

struct LocalTime {
    int year = 1980, month = 1, day = 1, weekday = 0; // weekday 0 = Sunday
    int hour = 0, minute = 0, second = 0, hundredths = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime now() const = 0;
    // Milliseconds since an arbitrary start, never going backwards.
    virtual uint64_t monotonic_ms() const = 0;
    virtual void sleep_ms(unsigned ms) = 0;
};

std::unique_ptr<Clock> make_system_clock();

// A clock that only moves when told to; sleeping advances it.
class FakeClock : public Clock {
public:
    explicit FakeClock(LocalTime start = {2026, 12, 12, 6, 9, 0, 0, 0}) : start_(start) {}
    LocalTime now() const override;
    uint64_t monotonic_ms() const override { return elapsed_ms_; }
    void sleep_ms(unsigned ms) override { elapsed_ms_ += ms; }
    void advance_ms(uint64_t ms) { elapsed_ms_ += ms; }
    void set(LocalTime t)
    {
        start_ = t;
        elapsed_ms_ = 0;
    }

private:
    LocalTime start_;
    uint64_t elapsed_ms_ = 0;
};

// BIOS ticks since midnight: 1193180 / 65536 ticks a second.
uint32_t ticks_since_midnight(const LocalTime& t);

} // namespace pc
