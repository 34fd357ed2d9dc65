// Plain video memory: which stretches of it changed since the host drew it.
#include <gtest/gtest.h>

#include "platform/memory.h"

namespace {

using pc::PlainVideoRam;

TEST(PlainVideoRam, EverythingIsDirtyUntilFirstDrawn)
{
    PlainVideoRam video;
    EXPECT_TRUE(video.dirty());
    EXPECT_TRUE(video.dirty(0x8000, 160));
    video.clean();
    EXPECT_FALSE(video.dirty());
    EXPECT_FALSE(video.dirty(0x8000, 160));
}

TEST(PlainVideoRam, OnlyTheRangesHoldingAChangedByteAreDirty)
{
    PlainVideoRam video;
    video.write(0x8100, 0x20);
    video.clean();
    video.write(0x8100, 0x20); // the same value: nothing changed
    EXPECT_FALSE(video.dirty());

    video.write(0x8100 + 161, 'x'); // the second character of the second row
    EXPECT_TRUE(video.dirty());
    EXPECT_FALSE(video.dirty(0x8100, 160));
    EXPECT_TRUE(video.dirty(0x8100 + 160, 160));
    EXPECT_TRUE(video.dirty(0x8100 + 161, 1));
    EXPECT_FALSE(video.dirty(0x8100 + 320, 160));
    EXPECT_FALSE(video.dirty(0x8100 + 161, 0));
}

TEST(PlainVideoRam, RangesPastTheWindowCountAsDirty)
{
    PlainVideoRam video;
    video.clean();
    EXPECT_TRUE(video.dirty(0xFFF0, 0x20));
    EXPECT_TRUE(video.dirty(0x10000, 1));
    video.write(0x1FFFF, 1); // the window wraps: the last byte
    EXPECT_TRUE(video.dirty(0xFFFF, 1));
    EXPECT_FALSE(video.dirty(0, 32));
}

} // namespace
