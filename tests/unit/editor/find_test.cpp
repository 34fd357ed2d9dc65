// The search over the store: where it starts, what it compares, where it
// stops.
#include <gtest/gtest.h>

#include "editor/find.h"

using namespace orval;

TEST(FindText, Table)
{
    EditorState s;
    s.LineStore[1] = "abc ABC";
    s.LineStore[2] = "xAbc";
    s.LineStore[3] = "ab";
    s.LineStore[658] = "last";
    s.LineStore[659] = "hidden";
    const struct {
        const char* text;
        int line, col;
        std::optional<Match> found;
    } cases[] = {
        {"ABC", 1, 1, Match{1, 1}},  {"ABC", 1, 2, Match{1, 5}}, {"ABC", 1, 6, Match{2, 2}},
        {"ABC", 2, 3, std::nullopt}, {"ABCD", 1, 1, std::nullopt},
        {"AB", 2, 3, Match{3, 1}},   {"LAST", 1, 1, Match{658, 1}},
        {"HIDDEN", 1, 1, std::nullopt}, {"", 1, 1, std::nullopt},
        {"C", 1, 40, Match{2, 4}},
    };
    for (const auto& c : cases) {
        const auto got = find_text(s, c.text, c.line, c.col);
        ASSERT_EQ(got.has_value(), c.found.has_value()) << c.text << " from " << c.line << ":" << c.col;
        if (got) {
            EXPECT_EQ(got->line, c.found->line) << c.text;
            EXPECT_EQ(got->col, c.found->col) << c.text;
        }
    }
}
