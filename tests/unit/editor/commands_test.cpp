// The entry rules of the line-width command and the ".LM" margin lines of
// printing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/commands.h"

using namespace orval;

TEST(LineWidthEntry, Table)
{
    // Empty or digitless entries give no width, and widths above 79 are held at 79. Leading zeros
    // are read, while a minus sign or trailing letters are dropped, so "-5" and "5x" give 5.
    const struct {
        const char* entry;
        std::optional<int> width;
    } cases[] = {
        {"", std::nullopt}, {"5", 5},  {"79", 79},  {"80", 79}, {"99", 79},
        {"0", 0},           {"07", 7}, {"-5", 5},   {"5x", 5},  {"xx", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_width_entry(c.entry), c.width) << '"' << c.entry << '"';
}

TEST(PrintMargin, Table)
{
    // The line must start with ".LM", in any case, at column 1. A non-numeric rest gives 0, while
    // a missing rest or a five-digit value gives no margin.
    const struct {
        const char* line;
        std::optional<int> margin;
    } cases[] = {
        {".LM5", 5},          {".lm5", 5},          {".Lm10", 10},   {".LM123", 123},
        {".LM12345", std::nullopt},                  {".LM", std::nullopt},
        {".LMx", 0},          {".LM x", 0},         {"LM5", std::nullopt},
        {"..LM5", std::nullopt},                     {"", std::nullopt},
        {".LM-3", 3},         {"Hello", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(print_margin(c.line), c.margin) << '"' << c.line << '"';
}
