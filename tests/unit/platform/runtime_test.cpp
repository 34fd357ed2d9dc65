// Run-time error report and errno mapping.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/runtime.h"

namespace {

TEST(RuntimeErrorTest, ReportShowsCodeAndPlaceInUpperCaseHex)
{
    // The code is shown in decimal and segment and offset as four upper-case hex digits each, with
    // zero padding as in 0000.
    EXPECT_EQ(pc::runtime_error_text(2, {0x0000, 0x01A3}), "Runtime error 2 at 0000:01A3.");
    EXPECT_EQ(pc::runtime_error_text(207, {0xBEEF, 0x000A}), "Runtime error 207 at BEEF:000A.");
}

TEST(RuntimeErrorTest, FailThrowsWithCodePlaceAndReportText)
{
    try {
        // DISK_WRITE must carry code 101. The place is padded to "0012:00AB" in what().
        pc::fail(pc::err::DISK_WRITE, {0x12, 0xAB});
        FAIL() << "fail() returned";
    } catch (const pc::RuntimeError& e) {
        EXPECT_EQ(e.code(), 101);
        EXPECT_EQ(e.where().seg, 0x12);
        EXPECT_EQ(e.where().off, 0xAB);
        EXPECT_STREQ(e.what(), "Runtime error 101 at 0012:00AB.");
    }
}

TEST(RuntimeErrorTest, ErrnoMapsToDosErrorNumbers)
{
    // Several errno values come out as 5.
    struct Case {
        int e;
        int dos;
    } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EPERM, 5},
        {EROFS, 5},  {ENOSPC, 101}, {EIO, 100}, {EINVAL, 5},
    };
    for (auto c : cases)
        EXPECT_EQ(pc::dos_error_from_errno(c.e), c.dos) << "errno " << c.e;
    // The second argument turns EIO into 101, while ENOSPC stays 101 with false.
    EXPECT_EQ(pc::dos_error_from_errno(EIO, true), 101);
    EXPECT_EQ(pc::dos_error_from_errno(ENOSPC, false), 101);
}

} // namespace
