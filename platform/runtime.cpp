// The run-time's fatal error report, errno as DOS error numbers, and the
// run-time's strict reading of numbers from text.
#include "platform/runtime.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace pc {

RuntimeError::RuntimeError(int code, Place where)
    : std::runtime_error(runtime_error_text(code, where)), code_(code), where_(where)
{
}

std::string runtime_error_text(int code, Place where)
{
    char place[16];
    std::snprintf(place, sizeof place, "%04X:%04X", unsigned(where.seg), unsigned(where.off));
    return "Runtime error " + std::to_string(code) + " at " + place + ".";
}

void fail(int code, Place where)
{
    throw RuntimeError(code, where);
}

int dos_error_from_errno(int e)
{
    return dos_error_from_errno(e, false);
}

int dos_error_from_errno(int e, bool writing)
{
    switch (e) {
    case ENOENT:
        return err::FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return err::PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
        return err::TOO_MANY_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return err::DISK_WRITE;
    case EIO:
        return writing ? err::DISK_WRITE : err::DISK_READ;
    default: // EACCES, EPERM, EROFS, EISDIR and the rest
        return err::ACCESS_DENIED;
    }
}

namespace {

std::string_view skip_blanks(std::string_view t)
{
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    return t;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Number of leading decimal digits.
std::size_t digit_run(std::string_view t)
{
    std::size_t n = 0;
    while (n < t.size() && is_digit(t[n]))
        ++n;
    return n;
}

} // namespace

std::optional<long> parse_integer(std::string_view text)
{
    auto t = skip_blanks(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (!t.empty() && t.front() == '$') {
        base = 16;
        t.remove_prefix(1);
    }
    // from_chars takes no sign of its own here, so "+-5" and "- 5" fail.
    if (t.empty() || t.front() == '+' || t.front() == '-')
        return std::nullopt;
    unsigned long magnitude = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    if (ec != std::errc() || end != t.data() + t.size())
        return std::nullopt;
    constexpr unsigned long max_positive = static_cast<unsigned long>(LONG_MAX);
    if (negative) {
        if (magnitude > max_positive + 1)
            return std::nullopt;
        return magnitude == max_positive + 1 ? LONG_MIN : -static_cast<long>(magnitude);
    }
    if (magnitude > max_positive)
        return std::nullopt;
    return static_cast<long>(magnitude);
}

std::optional<double> parse_real(std::string_view text)
{
    auto t = skip_blanks(text);
    // digits [. digits] [e [sign] digits], with an optional sign in front;
    // checked here because strtod would also take "inf", "nan" and hex.
    std::size_t i = (!t.empty() && (t[0] == '+' || t[0] == '-')) ? 1 : 0;
    std::size_t n = digit_run(t.substr(i));
    if (n == 0)
        return std::nullopt;
    i += n;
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
    if (i != t.size())
        return std::nullopt;
    std::string copy(t);
    errno = 0;
    double v = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && (v > 1.0 || v < -1.0))
        return std::nullopt; // too large for any real
    return v;
}

} // namespace pc
