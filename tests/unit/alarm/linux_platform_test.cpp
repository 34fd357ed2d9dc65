// PINGAL's Linux binding: the hosts a program runs under, far memory in
// shared segments seen from another program, and the module query that
// reaches a host only while its module is registered.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "alarm/linux_platform.h"

namespace {

using namespace pingal::linux_host;
using pingal::resident::FarAddress;

TEST(Hosts, ParsedInnermostFirstIgnoringJunk)
{
    EXPECT_EQ(parse_hosts("123:45:x:0:-3:7"), (std::vector<long>{123, 45, 7}));
    EXPECT_TRUE(parse_hosts(nullptr).empty());
    EXPECT_TRUE(parse_hosts("").empty());
    EXPECT_EQ(hosts_with("45:7", 99), "99:45:7");
    EXPECT_EQ(hosts_with(nullptr, 99), "99");
}

TEST(Hosts, LayoutKeepsSegmentsApartAndInRange)
{
    for (long pid : {1L, 4194304L, 0x3C00L * 4 - 1, 12345L}) {
        Layout l = Layout::of(pid);
        EXPECT_GE(l.program_segment, 0x1000) << pid;
        EXPECT_EQ(l.block_segment, l.program_segment + 1) << pid;
        EXPECT_EQ(l.program_segment % 4, 0) << pid;
    }
    EXPECT_NE(Layout::of(100).program_segment, Layout::of(101).program_segment);
}

struct TwoPrograms : ::testing::Test {
    long pid = long(getpid());
    Layout layout = Layout::of(pid);
    SegmentMemory host{{}};
    SegmentMemory inside{{pid}};

    void SetUp() override
    {
        host.create(layout.program_segment, PROGRAM_SEGMENT_SIZE);
        host.create(layout.block_segment, 1048);
    }
    pc::Regs query()
    {
        pc::Regs r;
        r.ax = pingal::resident::MODULE_QUERY;
        ask_hosts(inside, r);
        return r;
    }
};

TEST_F(TwoPrograms, FarBytesWrittenByOneAreReadByTheOther)
{
    host.write({0x0010, layout.block_segment}, 0xAB);
    EXPECT_EQ(inside.read({0x0010, layout.block_segment}), 0xAB);
    std::vector<uint8_t> mirror = {1, 2, 3};
    inside.write(layout.block_segment, 0x0400, mirror);
    EXPECT_EQ(host.read({0x0401, layout.block_segment}), 2);
    // Past the end of a segment, and in a segment nobody has: nothing.
    inside.write({0xFFFF, layout.block_segment}, 9);
    EXPECT_EQ(inside.read({0xFFFF, layout.block_segment}), 0);
    EXPECT_EQ(inside.read({0, uint16_t(layout.block_segment + 1)}), 0);
}

TEST_F(TwoPrograms, QueryAnsweredOnlyWhileTheHostIsRegistered)
{
    EXPECT_NE(query().ax, pingal::resident::MODULE_ANSWER);

    host.write_word(layout.answer_word(), ANSWERING);
    host.write_far(layout.header().plus(pingal::resident::header_field::NEXT), {0x1234, 0x5678});
    pc::Regs r = query();
    EXPECT_EQ(r.ax, pingal::resident::MODULE_ANSWER);
    EXPECT_EQ((FarAddress{r.di, r.es}), layout.header());
    // The newest header has no next.
    EXPECT_TRUE(host.read_far(layout.header().plus(pingal::resident::header_field::NEXT)).null());

    // Unloading takes the answer away and removes the segments.
    host.write_word(layout.answer_word(), 0);
    host.release_own();
    EXPECT_NE(query().ax, pingal::resident::MODULE_ANSWER);
    SegmentMemory later{{pid}};
    EXPECT_EQ(later.read({0x0010, layout.block_segment}), 0);
}

TEST(Hosts, AHostKilledOutrightNoLongerAnswers)
{
    pid_t dead = fork();
    if (dead == 0)
        _exit(0);
    ASSERT_GT(dead, 0);
    waitpid(dead, nullptr, 0);
    Layout l = Layout::of(dead);
    auto left_behind = pc::resident::SharedSegment::create(
        pc::resident::segment_name(dead, l.program_segment), PROGRAM_SEGMENT_SIZE);
    left_behind.bytes()[0] = ANSWERING & 0xFF;
    left_behind.bytes()[1] = ANSWERING >> 8;

    SegmentMemory inside{{long(dead)}};
    pc::Regs r;
    r.ax = pingal::resident::MODULE_QUERY;
    EXPECT_FALSE(ask_hosts(inside, r));
    EXPECT_EQ(r.ax, pingal::resident::MODULE_QUERY);

    // The next PINGAL to start removes what was left behind, and only that.
    SegmentMemory live{{}};
    live.create(0x0FF4, 16);
    remove_stale_segments();
    auto name = pc::resident::segment_name(dead, l.program_segment);
    EXPECT_FALSE(pc::resident::SharedSegment::open(name));
    EXPECT_TRUE(pc::resident::SharedSegment::open(pc::resident::segment_name(getpid(), 0x0FF4)));
}

} // namespace
