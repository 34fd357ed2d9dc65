// The three safe moments: after the tick chain, between a program's
// questions for a key, inside DOS's idle call; and the rule that a
// procedure never runs twice at once.
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

TEST_F(ManagerRig, TickRunsRequestAfterTheWholeTickChain)
{
    uint8_t alarm = add_proc("alarm");
    ASSERT_TRUE(m.hooks().hook_vector(
        [this](pc::Regs& r) {
            log.push_back("tick routine");
            m.hooks().chain_to_previous(15, r);
        },
        15, vec::USER_TICK));
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"tick routine"});
    m.request_proc(alarm, 6);
    m.on_timer_tick();
    EXPECT_EQ(log, (Log{"tick routine", "tick routine", "alarm"}));
    EXPECT_EQ(bios.ticks, 2);
    EXPECT_EQ(m.busy_flags(), 0);
}

TEST_F(ManagerRig, LongDiskOperationDelaysTheRequestUntilItEnds)
{
    uint8_t alarm = add_proc("alarm");
    m.request_proc(alarm, 6);
    bios.during_disk = [this] {
        EXPECT_EQ(m.busy_flags(), busy::DISK);
        for (int n = 0; n < 3; ++n)
            m.on_timer_tick();
        m.on_keyboard_wait();
    };
    pc::Regs r;
    ints.raise(vec::DISK, r);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(m.request_count(), 3);
    m.on_timer_tick();
    EXPECT_EQ(log, Log{"alarm"});
}

TEST_F(ManagerRig, KeyboardWaitRunsRequestWhenDosIsFree)
{
    uint8_t alarm = add_proc("alarm");
    m.request_proc(alarm, 6);
    platform.in_dos = 1;
    m.on_keyboard_wait();
    EXPECT_TRUE(log.empty());
    platform.in_dos = 0;
    m.on_keyboard_wait();
    EXPECT_EQ(log, Log{"alarm"});
    EXPECT_EQ(m.busy_flags(), 0);
}

// A program reading a key through the keyboard service gets the procedure
// while it waits, and then its key.
TEST_F(ManagerRig, KeyReadRunsRequestBetweenQuestions)
{
    uint8_t alarm = add_proc("alarm");
    m.request_proc(alarm, 6);
    int questions = 0;
    bios.before_key_question = [&] {
        EXPECT_EQ(m.busy_flags(), busy::KEYBOARD_SERVICE);
        if (++questions == 3)
            bios.keys.push_back(0x1E61);
    };
    pc::Regs r;
    r.set_ah(0x00);
    ints.raise(vec::KEYBOARD_SERVICE, r);
    EXPECT_EQ(r.ax, 0x1E61);
    EXPECT_EQ(log, Log{"alarm"});
    EXPECT_EQ(questions, 3);
    EXPECT_EQ(m.busy_flags(), 0);
}

TEST_F(ManagerRig, DosIdleRunsRequestEvenThoughDosIsInACall)
{
    uint8_t alarm = add_proc("alarm");
    m.request_proc(alarm, 6);
    platform.in_dos = 1;
    platform.services = busy::VIDEO;
    m.on_dos_idle();
    EXPECT_EQ(log, Log{"alarm"});
    EXPECT_EQ(bios.idle_calls, 1);
    EXPECT_EQ(platform.process, 0x0900) << "the switch is undone";
}

TEST_F(ManagerRig, DosIdleDeeperInDosWaits)
{
    uint8_t alarm = add_proc("alarm");
    m.request_proc(alarm, 6);
    platform.in_dos = 2;
    m.on_dos_idle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bios.idle_calls, 1);
    EXPECT_EQ(m.request_count(), 6);
}

TEST_F(ManagerRig, ProcedureNeverRunsTwiceAtOnce)
{
    uint8_t alarm = 0;
    int runs = 0;
    ASSERT_TRUE(m.register_proc(alarm, [&] {
        ++runs;
        EXPECT_TRUE(m.pending(alarm));
        m.request_proc(alarm, 6);
        EXPECT_EQ(m.request_count(), 0);
        m.on_timer_tick();
        m.on_keyboard_wait();
        m.on_dos_idle();
    }));
    m.request_proc(alarm, 6);
    m.on_timer_tick();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(m.pending(alarm));
    EXPECT_EQ(bios.ticks, 2);
}

// The pop-up waits for keys through the keyboard service; the alarm may
// come up over it, sharing the DOS context already switched in.
TEST_F(ManagerRig, ProcedureWaitingForAKeyLetsAnotherRunInside)
{
    uint8_t alarm = add_proc("alarm");
    ASSERT_TRUE(m.define_hot_key(
        ALT_B,
        [&] {
            log.push_back("popup");
            EXPECT_TRUE(m.in_dos_switch());
            EXPECT_EQ(m.busy_flags(), 0);
            m.request_proc(alarm, 6);
            // The key comes only once the alarm has had its turn.
            bios.before_key_question = [&] {
                if (!m.pending(alarm) && bios.keys.empty())
                    bios.keys.push_back(0x011B);
            };
            pc::Regs r;
            ints.raise(vec::KEYBOARD_SERVICE, r);
            log.push_back("popup key " + std::to_string(r.ax));
        },
        true));
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    m.on_timer_tick();
    EXPECT_EQ(log, (Log{"popup", "alarm", "popup key 283"}));
    EXPECT_EQ(platform.process_sets, 2) << "one switch in, one back";
    EXPECT_FALSE(m.in_dos_switch());
    EXPECT_EQ(platform.process, 0x0900);
}

} // namespace
