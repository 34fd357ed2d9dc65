// The manager on a platform without DOS, as a hosted session drives it:
// staying resident, procedures run through the host, leaving.
#include "alarm/resident/plain_platform.h"
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;
using Log = std::vector<std::string>;

// Runs the manager on PlainPlatform with host callbacks that log what they are asked. The busy
// word comes from host_busy, going resident logs its exit code, and release logs. The run callback
// wraps the procedure between "frozen" and "thawed", or declines while host_ready is false.
struct PlainRig : ::testing::Test {
    InterruptTable ints;
    Bios bios{ints};
    LocalFarBytes far;
    std::vector<std::string> log;
    bool host_ready = true;
    uint16_t host_busy = 0;
    PlainPlatformHooks hooks{
        [this] { return host_busy; },
        nullptr,
        [this](int exit_code, std::string&) {
            log.push_back("hosting, exit code " + std::to_string(exit_code));
            return true;
        },
        [this] { log.push_back("released"); },
        [this](const std::function<void()>& run) {
            if (!host_ready)
                return false;
            log.push_back("frozen");
            run();
            log.push_back("thawed");
            return true;
        },
        nullptr,
    };
    PlainPlatform platform{PINGAL_SEG, {0x0000, 0x5000}, hooks};
    Manager m{ints, far, platform};

    void SetUp() override
    {
        m.hook_table_init();
        ASSERT_FALSE(m.manager_init());
        m.register_module("PINGAL");
        ASSERT_TRUE(m.define_hot_key(ALT_B, [this] { log.push_back("popup"); }, true));
        // Goes resident with 125 paragraphs beyond the minimum. This call is where the "hosting,
        // exit code 0" entry comes from.
        ASSERT_TRUE(m.go_resident(uint16_t(m.resident_size() + 125), 0));
        m.enable_requests();
    }
};

TEST_F(PlainRig, ProceduresRunThroughTheHost)
{
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    host_busy = busy::VIDEO;
    // The host reports video busy, so this tick leaves the pop-up waiting, and the next tick runs
    // it through the host.
    m.on_timer_tick();
    host_busy = 0;
    m.on_timer_tick();
    EXPECT_EQ(log, (Log{"hosting, exit code 0", "frozen", "popup", "thawed"}));
    EXPECT_FALSE(m.pending(1));
}

TEST_F(PlainRig, RunTheHostCannotMakeIsDropped)
{
    host_ready = false;
    EXPECT_TRUE(m.on_key(ALT_B_PRESS));
    // The host declines, and the request is dropped rather than kept for a later tick.
    m.on_timer_tick();
    EXPECT_EQ(m.request_count(), 0);
    EXPECT_FALSE(m.pending(1));
    host_ready = true;
    EXPECT_TRUE(m.on_key(ALT_B_PRESS)) << "pressed again, it comes up";
    m.on_timer_tick();
    EXPECT_EQ(log.back(), "thawed");
}

TEST_F(PlainRig, UnloadReleasesAndEndsEverything)
{
    ASSERT_TRUE(m.unload_program());
    EXPECT_EQ(log.back(), "released");
    EXPECT_FALSE(m.on_key(ALT_B_PRESS));
    platform.run_exit_chain();
    // A second platform at 6000h on the same table and far memory. After the exit chain has run,
    // its manager starts and finds no PINGAL.
    PlainPlatform next_platform{0x6000, {0x0000, 0x6800}};
    Manager again{ints, far, next_platform};
    again.hook_table_init();
    ASSERT_FALSE(again.manager_init());
    EXPECT_FALSE(again.module_installed("PINGAL")) << "it can be installed again";
}

} // namespace
