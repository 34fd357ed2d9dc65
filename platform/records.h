// Run-time file formats: little-endian integers, length-prefixed strings of
// at most N characters (N + 1 bytes), and the 6-byte real. Pure functions on
// byte spans; nothing here does I/O. Readers treat bytes beyond the end of
// a short buffer as zeros; writers throw std::out_of_range for a field that
// does not fit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace pc {

uint16_t get_u16(std::span<const uint8_t> bytes, std::size_t at);
int16_t get_i16(std::span<const uint8_t> bytes, std::size_t at);
void put_u16(std::span<uint8_t> bytes, std::size_t at, uint16_t v);
void put_i16(std::span<uint8_t> bytes, std::size_t at, int16_t v);

// A string field of at most max_len characters: byte 0 the length, then
// max_len bytes of which the first (length) count. Reading caps the length
// at max_len; writing cuts the text and fills the rest with zeros.
std::string get_pstring(std::span<const uint8_t> bytes, std::size_t at, std::size_t max_len);
void put_pstring(std::span<uint8_t> bytes, std::size_t at, std::size_t max_len,
                 std::string_view text);

// The 6-byte real: byte 0 the exponent biased by 129 (0: the value zero),
// bytes 1-5 the mantissa, least significant first, with an implied leading
// 1 bit, and the sign in the top bit of byte 5.
using Real48 = std::array<uint8_t, 6>;
double real48_to_double(const Real48& r);
// nullopt when the value is too large for the format.
std::optional<Real48> double_to_real48(double v);
Real48 get_real48(std::span<const uint8_t> bytes, std::size_t at);
void put_real48(std::span<uint8_t> bytes, std::size_t at, const Real48& r);
// Truncation toward zero into a 16-bit integer; nullopt when out of range
// (the run-time's invalid floating-point operation).
std::optional<int16_t> real48_trunc16(const Real48& r);

} // namespace pc
