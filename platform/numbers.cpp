// The run-time's strict reading of numbers from text.
#include "platform/numbers.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace pc {

namespace {

// An all-blank text gives an empty view, so read_integer's empty check rejects it.
std::string_view skip_leading(std::string_view t, std::string_view blanks)
{
    const std::size_t first = t.find_first_not_of(blanks);
    return first == std::string_view::npos ? std::string_view{} : t.substr(first);
}

// Only spaces are trimmed here; a trailing tab still makes the text no number.
std::string_view skip_trailing(std::string_view t)
{
    const std::size_t last = t.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view{} : t.substr(0, last + 1);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int digit_value(char c, int base)
{
    int v = -1;
    if (is_digit(c))
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    // A letter beyond the base is no digit: 'a' is 10, which is not below base 10, so it gives -1;
    // a non-digit's -1 also stays -1.
    return v < base ? v : -1;
}

// Number of leading decimal digits.
std::size_t digit_run(std::string_view t)
{
    std::size_t n = 0;
    while (n < t.size() && is_digit(t[n]))
        ++n;
    return n;
}

} // namespace

std::optional<long> read_integer(std::string_view text, const NumberRules& rules)
{
    std::string_view t = skip_leading(text, rules.leading_blanks);
    if (rules.trailing_blanks)
        t = skip_trailing(t);
    bool negative = false;
    // The sign comes before the "$", so "-$1F" reads as -31 but "$-1F" fails.
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    // A lone sign or "$" is no number.
    if (t.empty())
        return std::nullopt;
    // Capping at LONG_MAX lets the magnitude be negated into a long without overflow; the most
    // negative value is therefore -LONG_MAX.
    const unsigned long largest = rules.largest < LONG_MAX ? rules.largest : LONG_MAX;
    unsigned long magnitude = 0;
    for (char c : t) {
        const int d = digit_value(c, base);
        // Tests magnitude * base + d <= largest without overflowing: with largest 255, magnitude
        // 25 and d 5 passes since (255-5)/10 = 25, but d 6 fails since 249/10 = 24.
        if (d < 0 || unsigned(d) > largest
            || magnitude > (largest - unsigned(d)) / unsigned(base))
            return std::nullopt;
        magnitude = magnitude * unsigned(base) + unsigned(d);
    }
    const long value = long(magnitude);
    return negative ? -value : value;
}

std::optional<double> parse_real(std::string_view text)
{
    auto t = skip_leading(text, " \t");
    // digits [. digits] [e [sign] digits], with an optional sign in front;
    // checked here because strtod would also take "inf", "nan" and hex.
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::size_t n = digit_run(t.substr(i));
    if (n == 0)
        return std::nullopt;
    i += n;
    // A dot needs digits after it, so "3." is rejected.
    if (i < t.size() && t[i] == '.') {
        n = digit_run(t.substr(i + 1));
        if (n == 0)
            return std::nullopt;
        i += 1 + n;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        n = digit_run(t.substr(i));
        if (n == 0)
            return std::nullopt;
        i += n;
    }
    // Anything left over, trailing blanks included, makes the text no number.
    if (i != t.size())
        return std::nullopt;
    // strtod needs a null-terminated string, which a string_view does not promise.
    std::string copy(t);
    errno = 0;
    double v = std::strtod(copy.c_str(), nullptr);
    // ERANGE with a result within 1 is underflow, and that small value is kept.
    if (errno == ERANGE && (v > 1.0 || v < -1.0))
        return std::nullopt; // too large for any real
    return v;
}

} // namespace pc
