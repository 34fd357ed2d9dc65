// GROUP.DAT lines to the GROUP.DAF record, byte for byte, and the employee
// abbreviations that members are matched against.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/group_conversion.h"

namespace {

using orval::EmployeeAbbreviations;
using Bytes = std::vector<uint8_t>;
using Members = std::array<uint8_t, 10>;

class GroupConversionTest : public ::testing::Test {
protected:
    GroupConversionTest()
    {
        employees.entries[3] = "JD"; // employee 4
        employees.entries[6] = "MK"; // employee 7
    }

    Members MembersOf(const std::string& line) const
    {
        return orval::GroupMembersFor(line, employees);
    }

    EmployeeAbbreviations employees;
};

TEST_F(GroupConversionTest, SalesGroupWithAbbreviationsAndANumber)
{
    const std::vector<std::string> lines = {"SAL  JD/MK,3"};
    Bytes expected(280, 0);
    expected[0] = 3;
    expected[1] = 'S';
    expected[2] = 'A';
    expected[3] = 'L';
    expected[80] = 4;
    expected[81] = 7;
    expected[82] = 3;
    EXPECT_EQ(orval::ConvertGroup(lines, employees), expected);
}

TEST_F(GroupConversionTest, MemberTokens)
{
    struct Case {
        std::string members; // from column 6
        Members expected;
    };
    const Case cases[] = {
        {"jd / mk", {4, 7}},                      // upper-cased, blanks removed
        {"JD//MK", {4, 0, 7}},                     // an empty token is member 0
        {"1234/JD", {123, 4}},                     // a token keeps 3 characters
        {"12,ZZ,-1", {12, 0, 255}},                // numbers; low 8 bits
        {"3 , 4 ", {3, 4}},                        // blanks around numbers
        {"1/2/3/4/5/6/7/8/9/10/11", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"JD" + std::string(42, ' ') + "/MK", {4}}, // column 50 on is not read
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MembersOf("ABC  " + c.members), c.expected) << '"' << c.members << '"';
}

TEST_F(GroupConversionTest, HighestEqualEntryWins)
{
    employees.entries[15] = "JD";
    EXPECT_EQ(MembersOf("ABC  JD"), (Members{16}));
    // An empty token never matches an empty entry.
    EXPECT_EQ(MembersOf("ABC  ,JD"), (Members{0, 16}));
}

TEST_F(GroupConversionTest, AbbreviationsAndEmptyLines)
{
    const std::vector<std::string> lines = {"s l", "", "AB", "", ""};
    const Bytes record = orval::ConvertGroup(lines, employees);
    ASSERT_EQ(record.size(), 280u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 12),
              (Bytes{2, 'S', 'L', 0, 0, 0, 0, 0, 2, 'A', 'B', 0}));
    EXPECT_EQ(Bytes(record.begin() + 12, record.end()), Bytes(268, 0));
}

TEST_F(GroupConversionTest, LinesAfterTheTwentiethAreLeftOut)
{
    std::vector<std::string> lines(25, "GRP  JD");
    const Bytes record = orval::ConvertGroup(lines, employees);
    ASSERT_EQ(record.size(), 280u);
    for (std::size_t k = 0; k < 20; ++k) {
        EXPECT_EQ(record[4 * k], 3) << k;
        EXPECT_EQ(record[80 + 10 * k], 4) << k;
        EXPECT_EQ(record[80 + 10 * k + 1], 0) << k;
    }
}

TEST(EmployeeAbbreviationsTest, ReadFromTheSettingsRecord)
{
    std::vector<uint8_t> settings(995, 0);
    const std::size_t at = 867;
    settings[at] = 2;
    settings[at + 1] = 'J';
    settings[at + 2] = 'D';
    settings[at + 76] = 9; // entry 20: a length beyond 3 keeps 3
    settings[at + 77] = 'A';
    settings[at + 78] = 'B';
    settings[at + 79] = 'C';
    settings[at + 80] = 'D'; // the next field, not part of the entry
    const auto a = EmployeeAbbreviations::FromSettings(settings);
    EXPECT_EQ(a.entries[0], "JD");
    EXPECT_EQ(a.entries[1], "");
    EXPECT_EQ(a.entries[19], "ABC");
    EXPECT_EQ(a.LastMatch("JD"), 1);
    EXPECT_EQ(a.LastMatch(""), 19);

    // Settings that were never read: every entry is empty.
    const auto none = EmployeeAbbreviations::FromSettings({});
    EXPECT_EQ(none.LastMatch(""), 20);
}

} // namespace
