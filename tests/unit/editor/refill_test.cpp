// Refilling a paragraph's lines to a width.
#include <gtest/gtest.h>

#include "editor/refill.h"

using namespace orval;
using Lines = std::vector<std::string>;

TEST(Refill, JoinsAndBreaksAtTheLastFittingBlank)
{
    // With width 12, "one two three" (13 characters) does not fit. The break comes at the last
    // blank that fits, and that blank stays at the end of the first line, as "one two ".
    EXPECT_EQ(refill_lines({"one two", "three four"}, 12), (Lines{"one two ", "three four"}));
    EXPECT_EQ(refill_lines({"one two", "three"}, 79), (Lines{"one two three"}));
}

TEST(Refill, ALineEndingInABlankIsJoinedWithoutAnother)
{
    // No second blank is added when the first line already ends in one.
    EXPECT_EQ(refill_lines({"one ", "two"}, 79), (Lines{"one two"}));
}

TEST(Refill, AHyphenAtTheEndGetsABlankAndIsABreak)
{
    // At width 9, "abc well-" is exactly 9 characters, so the break falls after the hyphen.
    EXPECT_EQ(refill_lines({"well-", "known"}, 79), (Lines{"well- known"}));
    EXPECT_EQ(refill_lines({"abc well-known"}, 9), (Lines{"abc well-", "known"}));
}

TEST(Refill, AWordLongerThanTheWidthIsCut)
{
    // A word with no blank is cut at the width: 10 letters at width 4 give 4, 4 and 2.
    EXPECT_EQ(refill_lines({"abcdefghij"}, 4), (Lines{"abcd", "efgh", "ij"}));
}

TEST(Refill, LongParagraphsKeepEveryWord)
{
    // Twelve lines of 70 characters, each with one blank at index 35, are more than fit on one
    // line at width 79.
    Lines para(12, std::string(70, 'x'));
    for (auto& l : para)
        l[35] = ' ';
    const Lines out = refill_lines(para, 79);
    std::string joined_in, joined_out;
    for (const auto& l : para)
        joined_in += l;
    for (const auto& l : out) {
        EXPECT_LE(l.size(), 79u);
        joined_out += l;
    }
    auto letters = [](const std::string& t) { return std::count(t.begin(), t.end(), 'x'); };
    // Counting 'x' checks that no letter is lost or repeated, whatever blanks are added or
    // removed.
    EXPECT_EQ(letters(joined_in), letters(joined_out));
}
