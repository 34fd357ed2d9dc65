// A procedure that uses DOS runs in the program's own DOS context, with
// Ctrl-Break ignored and critical errors failing the call; the interrupted
// program's context comes back however the procedure ends.
#include "platform/runtime.h"
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

// Snapshot of everything the DOS switch changes and puts back: the process, the DTA, Ctrl-Break
// checking, the manager's busy flags and five interrupt vectors. busy starts at FFFFh, a value
// none of the checks expect.
struct Seen {
    uint16_t process = 0;
    FarAddress dta;
    bool break_on = true;
    uint16_t busy = 0xFFFF;
    FarAddress ctrl_break, ctrl_c, critical, nmi, coprocessor;
};

struct DosSwitchRig : ManagerRig {
    // An NMI handler put in place after the manager started, so the test can tell the manager's
    // saved NMI from the one current when the procedure is requested.
    FarAddress their_nmi{0x0200, 0x0900};

    // Reads the platform and the vector table at the moment of the call. The procedure calls it
    // from inside its run, and the test calls it before and after.
    Seen look()
    {
        return {platform.process,
                platform.dta,
                platform.break_on,
                m.busy_flags(),
                ints.vector(vec::CTRL_BREAK),
                ints.vector(vec::CTRL_C),
                ints.vector(vec::CRITICAL_ERROR),
                ints.vector(vec::NMI),
                ints.vector(vec::COPROCESSOR)};
    }
};

TEST_F(DosSwitchRig, ProcedureRunsInTheProgramsOwnContext)
{
    // Captured before the NMI vector is replaced. Inside the run the manager must put this older
    // handler back, and afterwards the replacement must return.
    FarAddress pingal_nmi = ints.vector(vec::NMI); // in place when the manager started
    ints.set_vector(vec::NMI, their_nmi);
    Seen before = look();
    Seen inside;
    uint8_t h = 0;
    ASSERT_TRUE(m.register_proc(h, [&] { inside = look(); }));
    m.request_proc(h, 6);
    m.on_timer_tick();

    EXPECT_EQ(inside.process, PINGAL_SEG);
    EXPECT_EQ(inside.dta, (FarAddress{0x0080, PINGAL_SEG}));
    EXPECT_FALSE(inside.break_on);
    EXPECT_EQ(inside.busy, 0) << "0800h is clear while the procedure itself runs";
    // While the procedure runs, Ctrl-Break and Ctrl-C both lead to the manager's return stub, and
    // critical errors lead to its own handler.
    EXPECT_EQ(inside.ctrl_break, m.return_stub());
    EXPECT_EQ(inside.ctrl_c, m.return_stub());
    EXPECT_EQ(inside.critical, m.critical_error_handler());
    EXPECT_EQ(inside.nmi, pingal_nmi);

    Seen after = look();
    EXPECT_EQ(after.process, before.process);
    EXPECT_EQ(after.dta, before.dta);
    EXPECT_EQ(after.break_on, before.break_on);
    EXPECT_EQ(after.busy, 0);
    EXPECT_EQ(after.ctrl_break, before.ctrl_break);
    EXPECT_EQ(after.ctrl_c, before.ctrl_c);
    EXPECT_EQ(after.critical, before.critical);
    EXPECT_EQ(after.nmi, their_nmi);
    EXPECT_EQ(after.coprocessor, before.coprocessor);
    EXPECT_FALSE(m.in_dos_switch());
}

TEST_F(DosSwitchRig, CriticalErrorFailsTheCallInsteadOfAsking)
{
    // Each DOS version comes with the AL answer expected after the critical-error interrupt:
    // versions with high byte 3 or 5 expect 3, and those with high byte 2 expect 0.
    struct Case {
        uint16_t version;
        uint8_t answer;
    } cases[] = {{0x0314, 3}, {0x0500, 3}, {0x0200, 0}, {0x02FF, 0}};
    for (const auto& c : cases) {
        // A fresh program at 3000h for each case, so each version goes through its own start-up
        // and end.
        Program p(ints, far, 0x3000);
        p.platform.version = c.version;
        ASSERT_FALSE(p.start());
        p.manager.enable_requests();
        pc::Regs r;
        bool recorded = false;
        uint8_t h = 0;
        ASSERT_TRUE(p.manager.register_proc(h, [&] {
            // DI carries the error code the manager records. The check runs inside the procedure
            // because the flag is cleared once the run ends.
            r.di = 0x0002; // drive not ready
            r.ax = 0xFFFF;
            ints.raise(vec::CRITICAL_ERROR, r);
            recorded = p.manager.critical_error() && p.manager.critical_error_code() == 2;
        }));
        p.manager.request_proc(h, 6);
        p.manager.on_timer_tick();
        EXPECT_EQ(r.al(), c.answer) << std::hex << c.version;
        EXPECT_TRUE(recorded);
        EXPECT_FALSE(p.manager.critical_error()) << "forgotten after the run";
        // Ends each case's program before the next one is built on the same vector table.
        p.manager.program_end();
    }
}

TEST_F(DosSwitchRig, ContextComesBackWhenTheProcedureFailsForGood)
{
    Seen before = look();
    uint8_t h = 0;
    // pc::fail raises pc::RuntimeError, and before going resident the manager lets it pass out of
    // on_timer_tick.
    ASSERT_TRUE(m.register_proc(h, [] { pc::fail(pc::err::DISK_WRITE); }));
    m.request_proc(h, 6);
    // Not resident yet: the end goes on, out of the manager.
    EXPECT_THROW(m.on_timer_tick(), pc::RuntimeError);
    Seen after = look();
    // Even on this path the process, DTA, break state and critical-error vector come back, the
    // request is no longer pending and no files are closed.
    EXPECT_EQ(after.process, before.process);
    EXPECT_EQ(after.dta, before.dta);
    EXPECT_EQ(after.break_on, before.break_on);
    EXPECT_EQ(after.critical, before.critical);
    EXPECT_EQ(after.busy, 0);
    EXPECT_FALSE(m.pending(h));
    EXPECT_FALSE(m.in_dos_switch());
    EXPECT_TRUE(platform.files_closed_of.empty());
}

} // namespace
