// The SideKick test on a copy of the timer handler's code: recognised by
// the four bytes before it, adapted where its pattern is followed by a jump.
#include "alarm/resident/sidekick.h"
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

// Checks scan_sidekick on images laid out like a timer handler's code with signature bytes in
// front, then checks how the manager reacts when a started program meets such code. handler_with
// builds the image: the signature, 120 filler bytes, SIDEKICK_PATTERN at the given position, and a
// chosen byte five positions after the pattern's start, where a patch is expected. Positions and
// patch offsets count from the end of the signature, which is the handler's address. The rig tests
// feed the image through FakePlatform::timer_code and expect either one patch there or a refusal
// to stay resident.
std::vector<uint8_t> handler_with(std::size_t pattern_at, uint8_t after, bool signature = true)
{
    std::vector<uint8_t> image = {0x53, 0x4B, 0x42, 0x49};
    if (!signature)
        image[0] = 0x00;
    image.resize(4 + 120, 0x90);
    std::copy(SIDEKICK_PATTERN.begin(), SIDEKICK_PATTERN.end(), image.begin() + long(4 + pattern_at));
    image[4 + pattern_at + 5] = after;
    return image;
}

TEST(Sidekick, RecognisedAndAdapted)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> image;
        bool signature;
        std::vector<std::size_t> patches;
    } cases[] = {
        {"no code to look at", {}, false, {}},
        {"signature without code", {0x53, 0x4B, 0x42, 0x49}, true, {}},
        {"no signature", handler_with(0, 0x74, false), false, {}},
        {"pattern then JE", handler_with(0, 0x74), true, {5}},
        {"pattern then JMP", handler_with(10, 0xEB), true, {15}},
        {"pattern then something else", handler_with(10, 0x75), true, {}},
        {"pattern at the last position looked at", handler_with(100, 0x74), true, {105}},
        {"pattern beyond it", handler_with(101, 0x74), true, {}},
    };
    for (const auto& c : cases) {
        SidekickScan scan = scan_sidekick(c.image);
        EXPECT_EQ(scan.signature, c.signature) << c.what;
        EXPECT_EQ(scan.patches, c.patches) << c.what;
        // found() holds only for a signature with no patch made: code that is recognised but was
        // not adapted.
        EXPECT_EQ(scan.found(), c.signature && c.patches.empty()) << c.what;
    }
}

// A match moves the position past the pattern and its jump, and that still
// counts as one of the 101 steps.
TEST(Sidekick, MatchesUseUpTheirStepsTogether)
{
    // Two matches back to back: the pattern at 0 with its jump at 5, then the pattern at 6 with
    // its jump at 11. The scan resumes right after the first jump and finds both.
    auto image = handler_with(0, 0x74);
    std::copy(SIDEKICK_PATTERN.begin(), SIDEKICK_PATTERN.end(), image.begin() + 4 + 6);
    image[4 + 11] = 0xEB;
    EXPECT_EQ(scan_sidekick(image).patches, (std::vector<std::size_t>{5, 11}));

    auto late = handler_with(0, 0x74);
    std::copy(SIDEKICK_PATTERN.begin(), SIDEKICK_PATTERN.end(), late.begin() + 4 + 105);
    late[4 + 110] = 0x74;
    EXPECT_EQ(scan_sidekick(late).patches, (std::vector<std::size_t>{5, 110}))
        << "after one match, the 101 steps reach 5 bytes further";
}

struct SidekickRig : ::testing::Test {
    InterruptTable ints;
    Bios bios{ints};
    MapFarBytes far;
    Program p{ints, far, PINGAL_SEG};
};

TEST_F(SidekickRig, AdaptedSidekickLetsTheProgramInstall)
{
    p.platform.timer_code = handler_with(20, 0x74);
    // Read before start, while the vector still holds the BIOS timer handler that code_around
    // stands for. The patch is expected at that address plus 25, which is the pattern's position
    // 20 plus 5.
    FarAddress timer = ints.vector(vec::TIMER);
    ASSERT_FALSE(p.start());
    EXPECT_FALSE(p.manager.sidekick_found());
    ASSERT_EQ(p.platform.patches.size(), 1u);
    EXPECT_EQ(p.platform.patches[0].at, timer.plus(25));
    EXPECT_EQ(p.platform.patches[0].value, 0xEB);
    EXPECT_TRUE(p.manager.go_resident(p.manager.resident_size(), 0));
}

TEST_F(SidekickRig, UnadaptedSidekickRefusesToStayResident)
{
    p.platform.timer_code = handler_with(20, 0x90);
    ASSERT_FALSE(p.start());
    EXPECT_TRUE(p.manager.sidekick_found());
    EXPECT_TRUE(p.platform.patches.empty());
    EXPECT_FALSE(p.manager.go_resident(p.manager.resident_size(), 0));
    // kept stays at its default 0, so keep_resident was never reached.
    EXPECT_EQ(p.platform.kept, 0);
    EXPECT_FALSE(p.manager.going_resident());
}

} // namespace
