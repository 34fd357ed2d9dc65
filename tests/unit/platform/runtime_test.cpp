// Run-time error report, errno mapping and strict number reading.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/runtime.h"

namespace {

TEST(RuntimeErrorTest, ReportShowsCodeAndPlaceInUpperCaseHex)
{
    EXPECT_EQ(pc::runtime_error_text(2, {0x0000, 0x01A3}), "Runtime error 2 at 0000:01A3.");
    EXPECT_EQ(pc::runtime_error_text(207, {0xBEEF, 0x000A}), "Runtime error 207 at BEEF:000A.");
}

TEST(RuntimeErrorTest, FailThrowsWithCodePlaceAndReportText)
{
    try {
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
    struct Case {
        int e;
        int dos;
    } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EPERM, 5},
        {EROFS, 5},  {ENOSPC, 101}, {EIO, 100}, {EINVAL, 5},
    };
    for (auto c : cases)
        EXPECT_EQ(pc::dos_error_from_errno(c.e), c.dos) << "errno " << c.e;
    EXPECT_EQ(pc::dos_error_from_errno(EIO, true), 101);
    EXPECT_EQ(pc::dos_error_from_errno(ENOSPC, false), 101);
}

TEST(NumberReadingTest, IntegersNeedTheWholeText)
{
    struct Case {
        const char* text;
        std::optional<long> value;
    } cases[] = {
        {"12", 12},        {"   42", 42},   {"-7", -7},     {"+7", 7},
        {"$1B", 27},       {"-$ff", -255},  {"0", 0},
        {"12abc", {}},     {"12 ", {}},     {"", {}},       {"   ", {}},
        {"-", {}},         {"$", {}},       {"1.5", {}},    {"+-5", {}},
        {"- 5", {}},       {"99999999999999999999", {}},
    };
    for (auto c : cases)
        EXPECT_EQ(pc::parse_integer(c.text), c.value) << '"' << c.text << '"';
}

TEST(NumberReadingTest, RealsNeedTheWholeText)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"14.7", 14.7}, {"  3", 3.0},   {"-0.5", -0.5}, {"1e3", 1000.0}, {"2.5E-1", 0.25},
        {"12abc", {}},  {"1.", {}},     {".5", {}},     {"inf", {}},     {"nan", {}},
        {"0x10", {}},   {"1e", {}},     {"", {}},       {"1e999", {}},   {"1.5 ", {}},
    };
    for (auto c : cases)
        EXPECT_EQ(pc::parse_real(c.text), c.value) << '"' << c.text << '"';
}

} // namespace
