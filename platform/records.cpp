// Run-time file formats on byte spans: little-endian integers, strings with
// a length byte, and the 6-byte real of the original run-time.
#include "platform/records.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pc {

namespace {

// A short record reads as if zero-filled, so a truncated file never makes a
// reader step outside its buffer.
uint8_t byte_at(std::span<const uint8_t> bytes, std::size_t at)
{
    return at < bytes.size() ? bytes[at] : uint8_t{0};
}

void check_room(std::span<uint8_t> bytes, std::size_t at, std::size_t count)
{
    if (at > bytes.size() || count > bytes.size() - at)
        throw std::out_of_range("record field beyond the end of its buffer");
}

constexpr int EXPONENT_BIAS = 129;
constexpr int FRACTION_BITS = 39;
constexpr uint64_t FRACTION_ONE = uint64_t{1} << FRACTION_BITS;

} // namespace

uint16_t get_u16(std::span<const uint8_t> bytes, std::size_t at)
{
    return uint16_t(byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8));
}

int16_t get_i16(std::span<const uint8_t> bytes, std::size_t at)
{
    return static_cast<int16_t>(get_u16(bytes, at));
}

void put_u16(std::span<uint8_t> bytes, std::size_t at, uint16_t v)
{
    check_room(bytes, at, 2);
    bytes[at] = uint8_t(v & 0xFF);
    bytes[at + 1] = uint8_t(v >> 8);
}

void put_i16(std::span<uint8_t> bytes, std::size_t at, int16_t v)
{
    put_u16(bytes, at, static_cast<uint16_t>(v));
}

std::string get_pstring(std::span<const uint8_t> bytes, std::size_t at, std::size_t max_len)
{
    std::size_t len = std::min<std::size_t>(byte_at(bytes, at), max_len);
    std::string s;
    s.reserve(len);
    for (std::size_t i = 0; i < len; ++i)
        s.push_back(static_cast<char>(byte_at(bytes, at + 1 + i)));
    return s;
}

void put_pstring(std::span<uint8_t> bytes, std::size_t at, std::size_t max_len,
                 std::string_view text)
{
    check_room(bytes, at, max_len + 1);
    std::size_t len = std::min({text.size(), max_len, std::size_t{255}});
    bytes[at] = uint8_t(len);
    for (std::size_t i = 0; i < max_len; ++i)
        bytes[at + 1 + i] = i < len ? static_cast<uint8_t>(text[i]) : uint8_t{0};
}

double real48_to_double(const Real48& r)
{
    if (r[0] == 0)
        return 0.0;
    uint64_t fraction = uint64_t(r[5] & 0x7F);
    for (int i = 4; i >= 1; --i)
        fraction = (fraction << 8) | r[std::size_t(i)];
    // 40 significant bits fit a double exactly.
    double mantissa = 1.0 + double(fraction) / double(FRACTION_ONE);
    double v = std::ldexp(mantissa, int(r[0]) - EXPONENT_BIAS);
    return (r[5] & 0x80) ? -v : v;
}

std::optional<Real48> double_to_real48(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    Real48 r{};
    if (v == 0.0)
        return r;
    int e2 = 0;
    double m = std::frexp(std::fabs(v), &e2); // |v| = m * 2^e2, m in [0.5, 1)
    int exponent = e2 - 1 + EXPONENT_BIAS;    // |v| = 1.f * 2^(e2 - 1)
    auto fraction = static_cast<uint64_t>(std::llround((2.0 * m - 1.0) * double(FRACTION_ONE)));
    if (fraction == FRACTION_ONE) { // rounded up to the next power of two
        fraction = 0;
        ++exponent;
    }
    if (exponent > 255)
        return std::nullopt;
    if (exponent < 1)
        return r; // too small: zero, as the run-time's underflow gives
    r[0] = uint8_t(exponent);
    for (std::size_t i = 1; i <= 5; ++i) {
        r[i] = uint8_t(fraction & 0xFF);
        fraction >>= 8;
    }
    if (v < 0)
        r[5] = uint8_t(r[5] | 0x80);
    return r;
}

Real48 get_real48(std::span<const uint8_t> bytes, std::size_t at)
{
    Real48 r{};
    for (std::size_t i = 0; i < r.size(); ++i)
        r[i] = byte_at(bytes, at + i);
    return r;
}

void put_real48(std::span<uint8_t> bytes, std::size_t at, const Real48& r)
{
    check_room(bytes, at, r.size());
    for (std::size_t i = 0; i < r.size(); ++i)
        bytes[at + i] = r[i];
}

std::optional<int16_t> real48_trunc16(const Real48& r)
{
    double t = std::trunc(real48_to_double(r));
    if (t < -32768.0 || t > 32767.0)
        return std::nullopt;
    return static_cast<int16_t>(t);
}

} // namespace pc
