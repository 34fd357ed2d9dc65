// Procedures, hot keys and requests: what is taken, what is refused, what
// a waiting request gives way to and when it expires.
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

TEST_F(ManagerRig, EightProceduresThenNoMore)
{
    // Handles are given out as 1 to 8. The ninth registration fails and leaves h as it was.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(add_proc("p"), n);
    uint8_t h = 99;
    EXPECT_FALSE(m.register_proc(h, [] {}));
    EXPECT_EQ(h, 99);
    // A hot key takes a procedure slot, so with all eight used it is refused, and scan 30h stays
    // without a handle.
    EXPECT_FALSE(m.define_hot_key(ALT_B, [] {}, true));
    EXPECT_EQ(m.hot_key(0x30), 0);
}

TEST_F(ManagerRig, HotKeyDefinitionsRefused)
{
    add_hot_key(ALT_B, "popup");
    // Key words hold the shift mask in the high byte and the scan code in the low byte. Scans 0
    // and 135 are refused while 134 is accepted, and each scan code takes one hot key.
    struct Case {
        uint16_t key_word;
        const char* why;
    } cases[] = {
        {0x0800, "scan 0"},
        {0x0887, "scan 135"},
        {0x0430, "scan 30h already has a hot key, whatever the shift"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(m.define_hot_key(c.key_word, [] {}, true)) << c.why;
    EXPECT_EQ(m.hot_key(0x30), 1);
    EXPECT_EQ(m.hot_key_shift(0x30), 0x08);
    EXPECT_TRUE(m.define_hot_key(0x0886, [] {}, true)) << "scan 134 is the last";
}

TEST_F(ManagerRig, RequestsIgnoredWhenDisabledUnknownOrPending)
{
    uint8_t alarm = add_proc("alarm");
    m.disable_requests();
    m.request_proc(alarm, 6);
    EXPECT_EQ(m.request_count(), 0);

    m.enable_requests();
    // Handle 5 has no procedure, and 0 and 9 lie outside the eight handles.
    m.request_proc(5, 6); // no procedure there
    m.request_proc(0, 6);
    m.request_proc(9, 6);
    m.request_proc(alarm, 0); // could never run nor expire
    EXPECT_EQ(m.request_count(), 0);
    EXPECT_FALSE(m.pending(alarm));

    // The first request sets the count to 6. The second, with 20, finds it pending and leaves the
    // count at 6.
    m.request_proc(alarm, 6);
    m.request_proc(alarm, 20);
    EXPECT_EQ(m.request_count(), 6) << "a pending entry's new request is ignored";
    EXPECT_TRUE(m.pending(alarm));
}

TEST_F(ManagerRig, AlarmRequestReplacesWaitingHotKeyRequest)
{
    add_hot_key(ALT_B, "popup");
    uint8_t alarm = add_proc("alarm");
    platform.in_dos = 1; // nothing may run yet
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    EXPECT_EQ(m.request_count(), HOT_KEY_TICKS);

    // The alarm request takes over: current_request becomes the alarm, the pop-up is no longer
    // pending and the count is the alarm's 6.
    m.request_proc(alarm, 6);
    EXPECT_EQ(m.current_request(), alarm);
    EXPECT_FALSE(m.pending(1));
    EXPECT_EQ(m.request_count(), 6);

    platform.in_dos = 0;
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alarm"});
}

TEST_F(ManagerRig, HotKeyWhileAlarmWaitsIsConsumedAndLost)
{
    add_hot_key(ALT_B, "popup");
    uint8_t alarm = add_proc("alarm");
    platform.in_dos = 1;
    m.request_proc(alarm, 6);
    // The hot key is still consumed and not passed to the BIOS, but the waiting alarm keeps its
    // place. The pop-up never runs, even over two free ticks.
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    EXPECT_EQ(bios.keys_passed, 0);
    EXPECT_EQ(m.current_request(), alarm);
    EXPECT_FALSE(m.pending(1));

    platform.in_dos = 0;
    m.on_timer_tick();
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alarm"});
}

TEST_F(ManagerRig, HotKeyNeedsExactlyItsShiftState)
{
    add_hot_key(ALT_B, "popup");
    using namespace pc::shift;
    struct Case {
        uint8_t shift;
        bool fires;
    } cases[] = {
        {ALT, true},
        {ALT | CAPS_LOCK | NUM_LOCK, true}, // lock states are not shift keys
        {ALT | LEFT_SHIFT, false},
        {ALT | RIGHT_SHIFT, false},
        {ALT | CTRL, false},
        {CTRL, false},
        {0, false},
        {CAPS_LOCK, false},
    };
    // Counts the cases not consumed, each of which must reach the BIOS. The two Alt cases fire, so
    // two keys are acknowledged and the pop-up runs twice.
    int passed = 0;
    for (const auto& c : cases) {
        bool consumed = m.on_key({0x3000, c.shift});
        EXPECT_EQ(consumed, c.fires) << "shift " << int(c.shift);
        if (!consumed)
            ++passed;
        if (consumed) {
            EXPECT_EQ(m.request_count(), HOT_KEY_TICKS);
            // Lets the pop-up run before the next case so its request does not stay pending.
            m.on_timer_tick();
        }
    }
    EXPECT_EQ(bios.keys_passed, passed);
    EXPECT_EQ(platform.acknowledged, 2);
    EXPECT_EQ(log, (Log{"popup", "popup"}));
}

// Hot keys are looked up by the key's own scan code: Alt-F1 reaches the
// BIOS as 6800h but is the F1 key, 3Bh.
TEST_F(ManagerRig, HotKeyScanAbove53hCanBeDefinedButNeverFires)
{
    add_hot_key(0x083B, "alt-f1");
    add_hot_key(0x0857, "alt-f11");
    // The BIOS delivers 6800h, yet the F1 hot key (3Bh) fires. 8B00h for F11 is not matched and
    // goes on to the BIOS.
    EXPECT_TRUE(m.on_key({0x6800, pc::shift::ALT}));
    m.on_timer_tick();
    EXPECT_FALSE(m.on_key({0x8B00, pc::shift::ALT}));
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alt-f1"});
    EXPECT_EQ(bios.keys_passed, 1);
}

TEST_F(ManagerRig, HotKeyWhileRequestsDisabledIsConsumedOnly)
{
    add_hot_key(ALT_B, "popup");
    m.disable_requests();
    // Consumed, so the key does not reach the program, but with requests disabled nothing is
    // queued.
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    EXPECT_EQ(m.request_count(), 0);
    EXPECT_FALSE(m.pending(1));
    EXPECT_EQ(bios.keys_passed, 0);
}

TEST_F(ManagerRig, RequestExpiresAfterItsTicksWithServicesBusy)
{
    uint8_t alarm = add_proc("alarm");
    platform.services = busy::VIDEO;
    // With video busy every tick counts down: after five ticks 1 is left, and the sixth takes it
    // to 0, dropping the request.
    m.request_proc(alarm, 6);
    for (int n = 0; n < 5; ++n)
        m.on_timer_tick();
    EXPECT_EQ(m.request_count(), 1);
    EXPECT_TRUE(m.pending(alarm));
    m.on_timer_tick();
    EXPECT_EQ(m.request_count(), 0);
    EXPECT_FALSE(m.pending(alarm));

    platform.services = 0;
    // The seventh tick finds nothing pending and the eighth runs a new request. bios.ticks is 8,
    // one per tick.
    m.on_timer_tick();
    EXPECT_TRUE(log.empty()) << "an expired request is gone";
    m.request_proc(alarm, 6);
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alarm"});
    EXPECT_EQ(bios.ticks, 8) << "every tick reached the system";
}

TEST_F(ManagerRig, TickWithOnlyDosBusyDoesNotCount)
{
    uint8_t alarm = add_proc("alarm");
    platform.in_dos = 1;
    m.request_proc(alarm, 6);
    // With only DOS busy, the count stays at 6 over 20 ticks.
    for (int n = 0; n < 20; ++n)
        m.on_timer_tick();
    EXPECT_EQ(m.request_count(), 6);
    platform.in_dos = 0;
    // A critical error in progress holds the request back for one more tick without losing it.
    platform.critical = true;
    m.on_timer_tick();
    EXPECT_TRUE(log.empty()) << "nor while a critical error is handled";
    platform.critical = false;
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alarm"});
}

TEST_F(ManagerRig, HotKeyWithoutDosRunsWhileDosIsBusy)
{
    // false marks a pop-up that does not need DOS, so it runs though in_dos is 1, and the process
    // stays 0900h.
    add_hot_key(ALT_B, "popup", false);
    platform.in_dos = 1;
    m.on_key(ALT_B_PRESS);
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"popup"});
    EXPECT_EQ(platform.process, 0x0900) << "no DOS switch";
}

} // namespace
