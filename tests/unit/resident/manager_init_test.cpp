// The manager's start-up: which vectors it hooks in which slots, its two
// refusals, the enhanced keyboard test, and the end handlers that leave
// nothing behind.
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

// Stands alone, without ManagerRig, so each test builds and starts its own Program on a shared
// table. SetUp copies all 256 vectors before any program exists.
struct InitRig : ::testing::Test {
    InterruptTable ints;
    Bios bios{ints};
    MapFarBytes far;
    std::array<FarAddress, 256> system_vectors{};

    void SetUp() override
    {
        for (int n = 0; n < 256; ++n)
            system_vectors[std::size_t(n)] = ints.vector(uint8_t(n));
    }
    bool all_vectors_back() const
    {
        for (int n = 0; n < 256; ++n)
            if (ints.vector(uint8_t(n)) != system_vectors[std::size_t(n)])
                return false;
        return true;
    }
};

TEST_F(InitRig, HooksGuardedServicesInTheirSlots)
{
    struct Case {
        uint16_t version;
        bool video_serial_printer;
    } cases[] = {{0x0314, false}, {0x3FFF, false}, {0x4000, true}};
    for (const auto& c : cases) {
        Program p(ints, far, PINGAL_SEG);
        p.platform.version = c.version;
        ASSERT_FALSE(p.start());
        EXPECT_TRUE(p.manager.manager_installed());
        // Slots hooked on every version, each with its vector. The vector must point at the slot's
        // own handler, and previous must hold the original.
        const std::pair<int, uint8_t> always[] = {{1, 0x05}, {2, 0x08},  {3, 0x09},  {5, 0x13},
                                                  {7, 0x16}, {9, 0x25}, {10, 0x26}, {11, 0x28}};
        for (auto [slot, n] : always) {
            EXPECT_EQ(p.manager.hooks().slot(slot).interrupt, n);
            EXPECT_EQ(ints.vector(n), p.manager.hooks().slot(slot).own) << int(n);
            EXPECT_EQ(p.manager.hooks().slot(slot).previous, system_vectors[n]);
        }
        const std::pair<int, uint8_t> newer[] = {{4, 0x10}, {6, 0x14}, {8, 0x17}};
        for (auto [slot, n] : newer) {
            EXPECT_EQ(p.manager.hooks().slot(slot).used, c.video_serial_printer) << std::hex << c.version;
            EXPECT_EQ(ints.vector(n) != system_vectors[n], c.video_serial_printer);
        }
        // Running the exit chain must unhook every slot, so the next case starts from the original
        // table.
        p.platform.run_exit_chain();
        EXPECT_TRUE(all_vectors_back());
    }
}

TEST_F(InitRig, RefusesDosBeforeVersion2)
{
    Program p(ints, far, PINGAL_SEG);
    // 0115h is below version 2, so start fails before any vector is touched.
    p.platform.version = 0x0115;
    auto failure = p.start();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Unsupported version of DOS");
    EXPECT_EQ(failure->exit_code, 1);
    EXPECT_FALSE(p.manager.manager_installed());
    EXPECT_TRUE(all_vectors_back()) << "nothing hooked yet";
}

TEST_F(InitRig, HookSlotInUseFailsAndTheEndPutsEverythingBack)
{
    Program p(ints, far, PINGAL_SEG);
    p.manager.hook_table_init();
    // Slot 5 is taken in advance on an unrelated vector, 60h, so manager_init cannot claim it.
    ASSERT_TRUE(p.manager.hooks().hook_vector([](pc::Regs&) {}, 5, 0x60));
    auto failure = p.manager.manager_init();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "Unable to install TSR manager");
    EXPECT_EQ(failure->exit_code, 1);
    EXPECT_FALSE(p.manager.manager_installed());
    EXPECT_FALSE(all_vectors_back()) << "slots 1 to 3 were hooked before slot 5 failed";
    // The end handlers undo the hooks made before the failure.
    p.platform.run_exit_chain();
    EXPECT_TRUE(all_vectors_back());
}

TEST_F(InitRig, EnhancedKeyboardFoundOnlyWhereItAnswers)
{
    for (bool enhanced : {false, true}) {
        // The BIOS answers enhanced calls only when bios.enhanced is set. Either way the key used
        // for the test must be gone from the buffer.
        bios.enhanced = enhanced;
        Program p(ints, far, PINGAL_SEG);
        ASSERT_FALSE(p.start());
        EXPECT_EQ(p.manager.enhanced_keyboard(), enhanced);
        EXPECT_TRUE(bios.keys.empty()) << "the test key is taken out again";
        p.manager.program_end();
    }
}

TEST_F(InitRig, EnhancedReadWaitsLikeThePlainOne)
{
    bios.enhanced = true;
    Program p(ints, far, PINGAL_SEG);
    ASSERT_FALSE(p.start());
    p.manager.enable_requests();
    uint8_t h = 0;
    bool ran = false;
    ASSERT_TRUE(p.manager.register_proc(h, [&] { ran = true; }));
    p.manager.request_proc(h, 6);
    // The key appears only after the procedure has run. The AH=10h read must wait, letting the
    // request run, before it returns 8500h.
    bios.before_key_question = [&] {
        if (ran)
            bios.keys.push_back(0x8500);
    };
    pc::Regs r;
    r.set_ah(0x10);
    ints.raise(vec::KEYBOARD_SERVICE, r);
    EXPECT_TRUE(ran);
    EXPECT_EQ(r.ax, 0x8500);
}

TEST_F(InitRig, EndHandlersTakeTheProgramOutOfChainAndVectors)
{
    Program p(ints, far, PINGAL_SEG);
    ASSERT_FALSE(p.start());
    p.manager.register_module("PINGAL");
    p.manager.enable_requests();
    ASSERT_TRUE(p.manager.module_installed("PINGAL"));
    p.platform.run_exit_chain();
    EXPECT_FALSE(p.manager.requests_enabled());
    EXPECT_FALSE(p.manager.modules().registered());
    EXPECT_TRUE(all_vectors_back());
    // A new program at 4000h searches the chain and finds nothing, so the end handlers
    // unregistered the module.
    Program again(ints, far, 0x4000);
    EXPECT_FALSE(again.manager.module_installed("PINGAL"));
}

} // namespace
