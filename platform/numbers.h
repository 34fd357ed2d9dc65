// Reading numbers typed as text the way the programs' run-time did: the
// whole text must be the number, written in decimal or, after a "$", in
// hexadecimal, with an optional sign. The programs differ only in which
// blanks they allow around it and how large a number they take, so those
// are the reader's options.
#pragma once

#include <climits>
#include <optional>
#include <string_view>

namespace pc {

struct NumberRules {
    // Characters skipped before the number.
    std::string_view leading_blanks = " \t";
    // Blanks after the number are ignored too (numbers typed into fixed
    // columns, where "3 " and " 3" both mean 3).
    bool trailing_blanks = false;
    // A larger magnitude is no number.
    unsigned long largest = LONG_MAX;
};

// nullopt when the text is not a number by the rules.
std::optional<long> read_integer(std::string_view text, const NumberRules& rules = {});

// A decimal real: digits [. digits] [e [sign] digits] with an optional sign,
// leading blanks allowed, nothing after it.
std::optional<double> parse_real(std::string_view text);

} // namespace pc
