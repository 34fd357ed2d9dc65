// The engine's plain functions: numbers of short fields, layout Tab stops,
// word moves, and the key translation table.
#include <gtest/gtest.h>

#include "editor/engine.h"
#include "editor/keys.h"

using namespace orval;

TEST(NumericCore, StripsNonDigitsFromBothEndsOfTheFirst12)
{
    // Interior non-digits stay, so "x1y2z" gives "1y2". A digitless text keeps its last character
    // ("abc" gives "c"). Only the first 12 characters are read, so "abcdefghijk123" gives "1".
    const std::pair<const char*, const char*> cases[] = {
        {"99999", "99999"}, {"ab12cd", "12"},     {"x1y2z", "1y2"},
        {"abc", "c"},       {"", ""},             {"1234567890123", "123456789012"},
        {"  -42", "42"},    {"abcdefghijk123", "1"},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(NumericCore(in), out) << in;
}

TEST(NumericCore, TooBigAbove32765)
{
    // 32765 is the largest value not too big. "12a45678" is not too big because its core keeps a
    // letter.
    EXPECT_TRUE(number_too_big("99999"));
    EXPECT_TRUE(number_too_big("32766"));
    EXPECT_FALSE(number_too_big("32765"));
    EXPECT_FALSE(number_too_big("abcde"));
    EXPECT_FALSE(number_too_big("12a45678"));
    EXPECT_TRUE(number_too_big("999999999999"));
}

TEST(LayoutTabs, RecurringEventsStops)
{
    // Each stop is the first one strictly right of x, so x on a stop (39) goes on to 42. From 78
    // onward the answer is 99.
    const std::pair<int, int> cases[] = {{1, 39},  {38, 39}, {39, 42}, {41, 42}, {44, 45},
                                         {50, 51}, {56, 57}, {59, 60}, {65, 66}, {67, 68},
                                         {69, 70}, {71, 72}, {73, 74}, {75, 76}, {77, 78},
                                         {78, 99}, {80, 99}};
    for (auto [x, stop] : cases)
        EXPECT_EQ(layout_tab_stop(x, true, false), stop) << x;
}

TEST(LayoutTabs, OtherFilesAndTemplates)
{
    // Both kinds stop at 6, 33, 60 and 65. Between those, other files stop at 43, while plan
    // templates stop at 40 and 54.
    const std::tuple<int, int, int> cases[] = {
        // x, other file, plan template
        {1, 6, 6},    {5, 6, 6},    {6, 33, 33},  {32, 33, 33}, {33, 43, 40}, {39, 43, 40},
        {40, 43, 54}, {42, 43, 54}, {43, 60, 54}, {53, 60, 54}, {54, 60, 60}, {59, 60, 60},
        {60, 65, 65}, {64, 65, 65}, {65, 99, 99}, {80, 99, 99},
    };
    for (auto [x, other, tmpl] : cases) {
        EXPECT_EQ(layout_tab_stop(x, false, false), other) << x;
        EXPECT_EQ(layout_tab_stop(x, false, true), tmpl) << x;
    }
}

TEST(WordMoves, LeftAndRight)
{
    // Columns are 1-based: alpha is 1-5, blanks 6-7, beta 8-11, a blank at 12, and gamma 13-17.
    const std::string line = "alpha  beta gamma";
    EXPECT_EQ(word_left_column(line, 13), 7);  // from "g": over "beta" to the blank before it
    EXPECT_EQ(word_left_column(line, 3), 1);
    // A right move lands on the first blank after the word, or one past the line end (18). The
    // third argument caps the move, so with 15 the move from 12 stops at 14.
    EXPECT_EQ(word_right_column(line, 1, 79), 6);
    EXPECT_EQ(word_right_column(line, 6, 79), 12);
    EXPECT_EQ(word_right_column(line, 12, 79), 18);
    EXPECT_EQ(word_right_column(line, 12, 15), 14);
}

TEST(KeyTranslation, TableOfScanCodes)
{
    struct Row {
        uint8_t scan;
        ScanAction action;
        uint8_t code;
    };
    using A = ScanAction;
    // Scans mapped to Code carry the editor code. The two preset actions carry 17, the other
    // actions carry 0, and unmapped scans give None.
    const Row rows[] = {
        {120, A::Code, 200}, {121, A::Code, 202}, {122, A::Code, 188}, {123, A::Code, 204},
        {124, A::Code, 206}, {125, A::Code, 185}, {126, A::Code, 201}, {127, A::Code, 203},
        {128, A::Code, 187}, {130, A::Code, 186}, {131, A::Code, 205}, {81, A::Code, 3},
        {73, A::Code, 18},   {72, A::Code, 5},    {80, A::Code, 24},   {75, A::Code, 19},
        {77, A::Code, 4},    {115, A::Code, 1},   {116, A::Code, 6},   {117, A::ErasePreset, 17},
        {83, A::Code, 7},    {60, A::FindPreset, 17}, {61, A::Code, 2}, {63, A::Code, 29},
        {64, A::Code, 22},   {65, A::Code, 20},   {67, A::Code, 25},   {107, A::Code, 11},
        {59, A::Help, 0},    {104, A::Help, 0},   {62, A::LineWidth, 0}, {68, A::Print, 0},
        {32, A::DosShell, 0}, {82, A::ToggleInsert, 0}, {129, A::None, 0}, {66, A::None, 0},
        {71, A::None, 0},    {79, A::None, 0},
    };
    for (const auto& r : rows) {
        const ScanResult got = translate_scan(r.scan);
        EXPECT_EQ(got.action, r.action) << int(r.scan);
        EXPECT_EQ(got.code, r.code) << int(r.scan);
    }
}
