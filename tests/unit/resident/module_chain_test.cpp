// The module header's bytes and the chain programs find one another by.
#include "unit/resident/resident_rig.h"

namespace {

using namespace test_support;

TEST(ModuleHeader, EighteenBytesLittleEndianOffsetFirst)
{
    // Four far addresses and the version word. Each address is stored offset first, and each word
    // low byte first: {0112h, 3456h} becomes 12 01 56 34, and version 0400h becomes 00 04.
    ModuleHeader h{{0x0112, 0x3456}, MODULE_VERSION, {0x9ABC, 0xDEF0}, {0x0011, 0x2233},
                   {0x4455, 0x6677}};
    const std::array<uint8_t, 18> bytes = {0x12, 0x01, 0x56, 0x34, 0x00, 0x04, 0xBC, 0x9A, 0xF0,
                                           0xDE, 0x11, 0x00, 0x33, 0x22, 0x55, 0x44, 0x77, 0x66};
    EXPECT_EQ(encode_header(h), bytes);
    // Decoding the same bytes must give back the header field for field.
    EXPECT_EQ(decode_header(bytes), h);
}

struct ChainRig : ::testing::Test {
    InterruptTable ints;
    Bios bios{ints};
    MapFarBytes far;

    // Starts a program at the given segment and registers it under id, making it the chain's
    // newest member.
    std::unique_ptr<Program> load(uint16_t seg, const char* id)
    {
        auto p = std::make_unique<Program>(ints, far, seg);
        EXPECT_FALSE(p->start());
        p->manager.register_module(id);
        return p;
    }
    // A program that only asks, as a second copy does before it registers.
    std::unique_ptr<Program> asker()
    {
        // Always at 7000h and never registered, so it asks the chain without becoming part of it.
        auto p = std::make_unique<Program>(ints, far, 0x7000);
        EXPECT_FALSE(p->start());
        return p;
    }
};

TEST_F(ChainRig, NoAnswerWithoutARegisteredProgram)
{
    auto a = asker();
    EXPECT_FALSE(a->manager.modules().query());
    EXPECT_FALSE(a->manager.module_installed("PINGAL"));
}

TEST_F(ChainRig, HeaderAsRegistered)
{
    auto pingal = load(PINGAL_SEG, "PINGAL");
    ModuleChain& chain = pingal->manager.modules();
    ModuleHeader h = chain.header();
    EXPECT_EQ(h.version, 0x0400);
    EXPECT_EQ(h.entry, pingal->manager.return_stub()) << "no entry given";
    // Alone in the chain, both links are null.
    EXPECT_TRUE(h.previous.null());
    EXPECT_TRUE(h.next.null());
    EXPECT_EQ(read_id_text(far, h.identification), "PINGAL");
    EXPECT_EQ(far.read(h.identification), 6) << "length-prefixed";

    auto other = load(0x2000, "LONGNAME12");
    // Identification keeps eight characters, so "LONGNAME12" is stored as "LONGNAME".
    EXPECT_EQ(read_id_text(far, other->manager.modules().header().identification), "LONGNAME");
}

TEST_F(ChainRig, SecondCopyFindsTheResidentOneUntilItIsUnloaded)
{
    auto pingal = load(PINGAL_SEG, "PINGAL");
    pingal->manager.go_resident(pingal->manager.resident_size(), 0);
    auto second = asker();
    // The second copy finds the resident one only by its exact id. Lowercase and a shorter prefix
    // both miss.
    EXPECT_EQ(second->manager.find_module("PINGAL"), pingal->manager.modules().header_address());
    EXPECT_FALSE(second->manager.module_installed("pingal")) << "case counts";
    EXPECT_FALSE(second->manager.module_installed("PINGA"));
    second.reset();

    // After the unload, a fresh asker no longer finds it.
    ASSERT_TRUE(pingal->manager.unload_program());
    auto third = asker();
    EXPECT_FALSE(third->manager.module_installed("PINGAL"));
}

TEST_F(ChainRig, NewestAnswersAndOthersAreFoundThroughIt)
{
    auto pingal = load(PINGAL_SEG, "PINGAL");
    auto other = load(0x2000, "OTHER");
    FarAddress at_pingal = pingal->manager.modules().header_address();
    FarAddress at_other = other->manager.modules().header_address();

    auto a = asker();
    // A query is answered by the newest registered module, and older ones are reached by following
    // the links from it.
    EXPECT_EQ(a->manager.modules().query(), at_other);
    EXPECT_EQ(a->manager.find_module("PINGAL"), at_pingal);
    EXPECT_EQ(a->manager.find_module("OTHER"), at_other);
    EXPECT_EQ(pingal->manager.modules().header().next, at_other);
    EXPECT_EQ(other->manager.modules().header().previous, at_pingal);

    // Unregistering the newest clears the older one's next link, and queries are then answered by
    // the older one.
    other->manager.unregister_module();
    EXPECT_TRUE(pingal->manager.modules().header().next.null());
    EXPECT_EQ(a->manager.modules().query(), at_pingal) << "passed on to the older one";
    EXPECT_FALSE(a->manager.module_installed("OTHER"));
}

TEST_F(ChainRig, UnregisteringTheOlderLinksItsNeighbours)
{
    auto first = load(0x2000, "FIRST");
    auto pingal = load(PINGAL_SEG, "PINGAL");
    auto last = load(0x3000, "LAST");
    // Taking out the middle member joins FIRST and LAST directly.
    pingal->manager.unregister_module();
    EXPECT_EQ(first->manager.modules().header().next, last->manager.modules().header_address());
    EXPECT_EQ(last->manager.modules().header().previous, first->manager.modules().header_address());
    auto a = asker();
    EXPECT_FALSE(a->manager.module_installed("PINGAL"));
    EXPECT_TRUE(a->manager.module_installed("FIRST"));
}

TEST_F(ChainRig, ALoopInTheChainEndsTheSearch)
{
    auto pingal = load(PINGAL_SEG, "PINGAL");
    FarAddress at = pingal->manager.modules().header_address();
    // Writes the header's own address into its previous field, so following that link leads back
    // to the start. The search for an absent id must still end.
    far.write_far(at.plus(header_field::PREVIOUS), at);
    auto a = asker();
    EXPECT_FALSE(a->manager.module_installed("OTHER"));
}

} // namespace
