// Shared segments: what one program writes another of the same user reads;
// the name goes with its creator; objects open to others are refused. And
// the child of a session sees the environment its host gives it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/resident/shared_segment.h"

namespace {

using pc::resident::SharedSegment;

std::string test_name(const char* what)
{
    return "/qc-test-" + std::to_string(getpid()) + "-" + what;
}

TEST(SharedSegment, WritesAreSeenThroughTheNameAndTheNameEndsWithItsCreator)
{
    std::string name = test_name("a");
    {
        SharedSegment owner = SharedSegment::create(name, 1031);
        owner.bytes()[0] = 0x41;
        owner.bytes()[1030] = 0x5A;
        auto other = SharedSegment::open(name);
        ASSERT_TRUE(other.has_value());
        EXPECT_EQ(other->bytes().size(), 1031u);
        EXPECT_EQ(other->bytes()[0], 0x41);
        other->bytes()[1030] = 0x7A;
        EXPECT_EQ(owner.bytes()[1030], 0x7A);

        int fd = shm_open(name.c_str(), O_RDONLY, 0);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        close(fd);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_FALSE(SharedSegment::open(name).has_value());
}

TEST(SharedSegment, RefusesAnObjectOthersMayOpen)
{
    std::string name = test_name("b");
    int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 16), 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    EXPECT_FALSE(SharedSegment::open(name).has_value());
    shm_unlink(name.c_str());
}

TEST(SharedSegment, NamesArePrivateToUserHostAndSegment)
{
    std::string a = pc::resident::segment_name(100, 0x1234);
    EXPECT_EQ(a, "/qc-" + std::to_string(getuid()) + "-100-1234");
    EXPECT_NE(a, pc::resident::segment_name(101, 0x1234));
    EXPECT_NE(a, pc::resident::segment_name(100, 0x1235));
}

} // namespace
