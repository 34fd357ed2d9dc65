// Staying resident, unloading only while every hooked vector still points
// to the program, and a procedure that fails for good once resident.
#include "platform/runtime.h"
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

// Fixture with the manager hooked in, a slot-15 tick hook that only chains on, a registered
// module, an Alt-B pop-up and an alarm procedure.
struct LifetimeRig : ManagerRig {
    std::array<FarAddress, 256> system_vectors{};
    uint8_t alarm = 0;

    void SetUp() override
    {
        // The vectors are copied before ManagerRig::SetUp runs, so the copy shows the table before
        // the manager hooked anything. all_vectors_back compares against this copy.
        for (int n = 0; n < 256; ++n)
            system_vectors[std::size_t(n)] = bios.ints_.vector(uint8_t(n));
        ManagerRig::SetUp();
        ASSERT_TRUE(m.hooks().hook_vector(
            [this](pc::Regs& r) { m.hooks().chain_to_previous(15, r); }, 15, vec::USER_TICK));
        m.register_module("PINGAL");
        add_hot_key(ALT_B, "popup");
        alarm = add_proc("alarm");
    }
    bool all_vectors_back() const
    {
        for (int n = 0; n < 256; ++n)
            if (ints.vector(uint8_t(n)) != system_vectors[std::size_t(n)])
                return false;
        return true;
    }
    // Everything a full unload must leave: the unloaded flag set, requests off, the manager gone,
    // the module out of the chain, every vector as before and the memory released exactly once.
    void expect_unloaded()
    {
        EXPECT_TRUE(m.unloaded());
        EXPECT_FALSE(m.requests_enabled());
        EXPECT_FALSE(m.manager_installed());
        EXPECT_FALSE(m.modules().registered());
        EXPECT_TRUE(all_vectors_back());
        EXPECT_EQ(platform.released, 1);
    }
};

TEST_F(LifetimeRig, GoResidentChecksTheSize)
{
    // The block runs from 1000h to 9FFFh; the heap in use ends at 1200h.
    EXPECT_EQ(m.resident_size(), 0x201);
    // Only sizes from resident_size (201h) up to 8FFFh are kept. 200h is one too small, 9000h is
    // refused, and a refused size leaves platform.kept at 0.
    struct Case {
        uint16_t paragraphs;
        bool kept;
    } cases[] = {{0x200, false}, {0x9000, false}, {0x201, true}, {0x201 + 125, true}, {0x8FFF, true}};
    for (const auto& c : cases) {
        platform.kept = 0;
        EXPECT_EQ(m.go_resident(c.paragraphs, 7), c.kept) << std::hex << c.paragraphs;
        EXPECT_EQ(platform.kept, c.kept ? c.paragraphs : 0);
        if (c.kept) {
            EXPECT_EQ(platform.kept_exit_code, 7);
        }
        EXPECT_EQ(m.going_resident(), c.kept);
    }
    // Restored once per kept case: 201h, 201h+125 and 8FFFh make three.
    EXPECT_EQ(platform.runtime_vectors_restored, 3);
}

TEST_F(LifetimeRig, GoResidentRefusedByThePlatformSaysWhy)
{
    // With the platform refusing, go_resident returns false and the platform's reason can be read
    // back.
    platform.keep_succeeds = false;
    EXPECT_FALSE(m.go_resident(m.resident_size(), 0));
    EXPECT_FALSE(m.going_resident());
    EXPECT_EQ(m.resident_refusal(), "no terminal");
}

TEST_F(LifetimeRig, UnloadPutsEverythingBack)
{
    ASSERT_TRUE(m.go_resident(m.resident_size(), 0));
    ASSERT_TRUE(m.unload_program());
    expect_unloaded();
    EXPECT_EQ(platform.files_closed_of, std::vector<uint16_t>{0x0900})
        << "outside a run: the current process's";

    // The session goes on without the program.
    EXPECT_FALSE(m.on_key(ALT_B_PRESS));
    // After the unload the hot key goes to the BIOS (keys_passed 1) and the tick reaches the
    // system once, yet nothing runs.
    m.request_proc(alarm, 6);
    m.on_timer_tick();
    m.on_keyboard_wait();
    m.on_dos_idle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(bios.keys_passed, 1);
    EXPECT_EQ(bios.ticks, 1);
}

TEST_F(LifetimeRig, ProgramHookingAfterUsMakesUnloadUnsafeUntilItLeaves)
{
    // Each guarded vector is tried in turn. A later program at 5000h hooks over it, and unload is
    // refused and leaves everything installed. Unhooking that program gives the next case a clean
    // start.
    for (uint8_t n : {vec::KEYBOARD, vec::USER_TICK, vec::KEYBOARD_SERVICE}) {
        Program later(ints, far, 0x5000);
        later.manager.hook_table_init();
        ASSERT_TRUE(later.manager.hooks().hook_vector([](pc::Regs&) {}, 1, n));
        EXPECT_FALSE(m.unload_program()) << std::hex << int(n);
        EXPECT_TRUE(m.manager_installed());
        EXPECT_TRUE(m.requests_enabled());
        EXPECT_TRUE(m.modules().registered());
        EXPECT_EQ(platform.released, 0);
        later.manager.hooks().unhook_all();
    }
    EXPECT_TRUE(m.unload_program());
    expect_unloaded();
}

TEST_F(LifetimeRig, LaterSlotOfTheSameVectorCoversEarlierOnes)
{
    // A second keyboard hook, slot 16, sits in front of slot 3, so slot 3 still counts as in
    // place.
    ASSERT_TRUE(m.hooks().hook_vector([](pc::Regs&) {}, 16, vec::KEYBOARD));
    EXPECT_TRUE(m.hooks().all_in_place()) << "slot 3 is behind our own slot 16";

    Program later(ints, far, 0x5000);
    later.manager.hook_table_init();
    ASSERT_TRUE(later.manager.hooks().hook_vector([](pc::Regs&) {}, 1, vec::KEYBOARD));
    ASSERT_TRUE(m.hooks().hook_vector([](pc::Regs&) {}, 17, vec::KEYBOARD));
    EXPECT_TRUE(m.hooks().all_in_place()) << "slot 17 is in front of the later program";
    // With slot 17 gone, the later program's hook is in front of slot 16 and the check fails.
    m.hooks().unhook_vector(17);
    EXPECT_FALSE(m.hooks().all_in_place());
    later.manager.hooks().unhook_all();
}

// The pop-up's X: the procedure unloads the program and runs to its end.
TEST_F(LifetimeRig, UnloadFromInsideAProcedure)
{
    ASSERT_TRUE(m.go_resident(m.resident_size(), 0));
    uint8_t h = 0;
    bool after = false;
    ASSERT_TRUE(m.register_proc(h, [&] {
        // The unload happens while the program's DOS context is switched in, and the procedure
        // still continues to its end.
        EXPECT_TRUE(m.unload_program());
        after = true;
    }));
    m.request_proc(h, 6);
    m.on_timer_tick();
    EXPECT_TRUE(after);
    expect_unloaded();
    EXPECT_EQ(platform.files_closed_of, std::vector<uint16_t>{PINGAL_SEG})
        << "the program's own files, its context being switched in";
    EXPECT_EQ(platform.process, 0x0900);
    EXPECT_FALSE(m.pending(h));
}

TEST_F(LifetimeRig, RunTimeErrorInResidentProcedureUnloadsAndTheSessionGoesOn)
{
    ASSERT_TRUE(m.go_resident(m.resident_size(), 0));
    bool after_error = false;
    uint8_t h = 0;
    ASSERT_TRUE(m.register_proc(h, [&] {
        pc::fail(pc::err::DISK_WRITE);
        after_error = true;
    }));
    m.request_proc(h, 6);
    // Once resident, the run-time error is caught inside the tick. The rest of the procedure is
    // skipped and the program unloads. The interrupted program's process, its DTA 0080h:0900h and
    // Ctrl-Break checking come back, and the tick still reaches the system once.
    EXPECT_NO_THROW(m.on_timer_tick());
    EXPECT_FALSE(after_error);
    expect_unloaded();
    EXPECT_EQ(platform.process, 0x0900);
    EXPECT_EQ(platform.dta, (FarAddress{0x0080, 0x0900}));
    EXPECT_TRUE(platform.break_on);
    EXPECT_EQ(bios.ticks, 1);
}

TEST_F(LifetimeRig, RunTimeErrorWhenUnloadIsUnsafeEndsTheProgram)
{
    ASSERT_TRUE(m.go_resident(m.resident_size(), 0));
    Program later(ints, far, 0x5000);
    later.manager.hook_table_init();
    // The later program's timer hook makes unload unsafe, so the error cannot end in an unload.
    ASSERT_TRUE(later.manager.hooks().hook_vector([](pc::Regs&) {}, 1, vec::TIMER));
    m.request_proc(alarm, 6);
    uint8_t h = 0;
    ASSERT_TRUE(m.register_proc(h, [] { pc::fail(pc::err::DISK_WRITE); }));
    m.request_proc(h, 6);
    // The error leaves on_keyboard_wait without an unload, but the end handler has taken the
    // module out of the chain and turned requests off, and the process is back to 0900h.
    EXPECT_THROW(m.on_keyboard_wait(), pc::RuntimeError);
    EXPECT_FALSE(m.unloaded());
    EXPECT_FALSE(m.modules().registered()) << "the end handler has run";
    EXPECT_FALSE(m.requests_enabled());
    EXPECT_EQ(platform.process, 0x0900);
    later.manager.hooks().unhook_all();
}

TEST_F(LifetimeRig, RunTimeErrorBeforeGoingResidentIsNotCaught)
{
    uint8_t h = 0;
    // Not yet resident, so the error passes out and nothing is unloaded.
    ASSERT_TRUE(m.register_proc(h, [] { pc::fail(pc::err::DISK_READ); }));
    m.request_proc(h, 6);
    EXPECT_THROW(m.on_timer_tick(), pc::RuntimeError);
    EXPECT_FALSE(m.unloaded());
}

} // namespace
