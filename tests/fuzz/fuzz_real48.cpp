// The 6-byte real from arbitrary bytes: every pattern is a finite number,
// a normal one converts to a double and back unchanged, and truncation to
// 16 bits agrees with the double it stands for.
#include <bit>
#include <cmath>

#include "check.h"
#include "platform/records.h"

namespace {

void check_value(const pc::Real48& r)
{
    double v = pc::real48_to_double(r);
    fuzz::check(std::isfinite(v), "a 6-byte real reads as a number that is not finite");
    if (r[0] != 0) {
        auto back = pc::double_to_real48(v);
        fuzz::check(back && *back == r, "a 6-byte real changed on its way through a double");
    } else {
        fuzz::check(v == 0.0, "exponent 0 is not zero");
    }
    double t = std::trunc(v);
    auto t16 = pc::real48_trunc16(r);
    if (t >= -32768.0 && t <= 32767.0)
        fuzz::check(t16 && double(*t16) == t, "truncation gives another number");
    else
        fuzz::check(!t16, "truncation out of range is not an error");
}

// Doubles the other way: what comes back is within the format's precision.
void check_double(double v)
{
    auto r = pc::double_to_real48(v);
    if (!std::isfinite(v)) {
        fuzz::check(!r, "a non-finite double became a 6-byte real");
        return;
    }
    if (!r)
        fuzz::check(std::fabs(v) >= 0x1p126, "a double in range was refused");
    else if (std::fabs(v) >= 0x1p-128)
        fuzz::check(std::fabs(pc::real48_to_double(*r) - v) <= std::fabs(v) * 0x1p-39,
                    "a double lost more than the format's precision");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::span<const uint8_t> bytes(data, size);
    for (std::size_t at = 0; at < size; at += 6)
        check_value(pc::get_real48(bytes, at));
    if (size >= sizeof(double)) {
        uint64_t bits = 0;
        for (std::size_t i = 0; i < sizeof bits; ++i)
            bits |= uint64_t(data[i]) << (8 * i);
        check_double(std::bit_cast<double>(bits));
    }
    return 0;
}
