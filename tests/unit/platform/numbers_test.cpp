// Numbers typed as text, by the one reader and its options.
#include <gtest/gtest.h>

#include <optional>

#include "platform/numbers.h"

namespace {

// The number must fill the text. Leading spaces and tabs are allowed but trailing blanks are not.
// '$' introduces hex, so "-$ff" is -255, and a value too large for long gives no result.
TEST(ReadInteger, TheWholeTextIsTheNumber)
{
    struct Case {
        const char* text;
        std::optional<long> value;
    } cases[] = {
        {"12", 12},        {"   42", 42},   {"\t7", 7},     {"-7", -7},     {"+7", 7},
        {"$1B", 27},       {"-$ff", -255},  {"0", 0},
        {"12abc", {}},     {"12 ", {}},     {"", {}},       {"   ", {}},    {"$G", {}},
        {"-", {}},         {"$", {}},       {"1.5", {}},    {"+-5", {}},    {"1 2", {}},
        {"- 5", {}},       {"99999999999999999999", {}},
    };
    for (auto c : cases)
        EXPECT_EQ(pc::read_integer(c.text), c.value) << '"' << c.text << '"';
}

// Each rules object sets one field and leaves the rest at their defaults. trailing_blanks lets "3
// " pass but not "3\t". leading_blanks lists the allowed leading characters. largest limits both
// signs: -255 passes, while $100, which is 256, fails.
TEST(ReadInteger, OptionsSayWhichBlanksAndHowLarge)
{
    const pc::NumberRules columns{.trailing_blanks = true};
    const pc::NumberRules spaces_only{.leading_blanks = " "};
    const pc::NumberRules small{.largest = 255};
    struct Case {
        const char* text;
        // The reference is bound to the named rules above, which outlive the array.
        const pc::NumberRules& rules;
        std::optional<long> value;
    } cases[] = {
        {"3 ", columns, 3},       {" 3 ", columns, 3},   {"3\t", columns, {}},
        {"1 2", columns, {}},     {"  ", columns, {}},   {"-3  ", columns, -3},
        {" 27", spaces_only, 27}, {"\t27", spaces_only, {}},
        {"255", small, 255},      {"256", small, {}},    {"-255", small, -255},
        {"$FF", small, 255},      {"$100", small, {}},   {"9", small, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pc::read_integer(c.text, c.rules), c.value) << '"' << c.text << '"';
}

// parse_real needs digits on both sides of a point. It rejects "inf", "nan", hex, a bare exponent,
// a trailing blank, and 1e999, which is beyond double.
TEST(ParseReal, TheWholeTextIsTheNumber)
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
