// Run-time file formats: little-endian integers, length-prefixed strings
// and the 6-byte real.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/records.h"

namespace {

// The low byte comes first, so 0x1234 at offset 1 fills b[1] with 0x34 and b[2] with 0x12. -2 is
// stored as 0xFFFE, reading back as -2 signed or 0xFFFE unsigned.
TEST(RecordsTest, IntegersAreLittleEndian)
{
    std::vector<uint8_t> b(4, 0);
    pc::put_u16(b, 1, 0x1234);
    EXPECT_EQ(b, (std::vector<uint8_t>{0x00, 0x34, 0x12, 0x00}));
    pc::put_i16(b, 2, -2);
    EXPECT_EQ(b[2], 0xFE);
    EXPECT_EQ(b[3], 0xFF);
    EXPECT_EQ(pc::get_i16(b, 2), -2);
    EXPECT_EQ(pc::get_u16(b, 2), 0xFFFE);
}

// Bytes past the end read as zero: get_u16 at offset 1 sees 0x41 and then 0. The string's length
// byte of 5 yields 'A' and four zeros. Writes that do not fit throw.
TEST(RecordsTest, ShortBufferReadsZerosAndRefusesWrites)
{
    std::vector<uint8_t> b{0x05, 0x41};
    EXPECT_EQ(pc::get_u16(b, 1), 0x0041);
    EXPECT_EQ(pc::get_u16(b, 10), 0);
    EXPECT_EQ(pc::get_pstring(b, 0, 10), std::string("A\0\0\0\0", 5));
    EXPECT_THROW(pc::put_u16(b, 1, 1), std::out_of_range);
    EXPECT_THROW(pc::put_pstring(b, 0, 2, "x"), std::out_of_range);
}

// Offset 1 holds the length byte and the next 4 bytes hold characters. "ABCDEF" is cut to 4 and
// b[6] is untouched. A shorter string zero-fills the rest of its field.
TEST(RecordsTest, PstringCutsAndFillsWithZeros)
{
    std::vector<uint8_t> b(8, 0xAA);
    pc::put_pstring(b, 1, 4, "ABCDEF");
    EXPECT_EQ(b, (std::vector<uint8_t>{0xAA, 4, 'A', 'B', 'C', 'D', 0xAA, 0xAA}));
    pc::put_pstring(b, 1, 4, "JD");
    EXPECT_EQ(b, (std::vector<uint8_t>{0xAA, 2, 'J', 'D', 0, 0, 0xAA, 0xAA}));
    EXPECT_EQ(pc::get_pstring(b, 1, 4), "JD");
}

// The stored length of 200 exceeds the field size of 3, so only 3 characters are read.
TEST(RecordsTest, PstringLengthIsCappedOnReading)
{
    std::vector<uint8_t> b{200, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(pc::get_pstring(b, 0, 3), "abc");
}

TEST(Real48Test, KnownEncodings)
{
    // Byte 0 is the exponent and the top bit of byte 5 is the sign. 14 is 0.875 × 2^4, giving
    // exponent 0x84 against 0x81 for 1.0 (0.5 × 2^1). The 0.875 mantissa is binary .111; its
    // leading 1 is implied, leaving .11 as 0x60.
    EXPECT_EQ(pc::double_to_real48(0.0), (pc::Real48{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pc::double_to_real48(1.0), (pc::Real48{0x81, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pc::double_to_real48(-1.0), (pc::Real48{0x81, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(pc::double_to_real48(14.0), (pc::Real48{0x84, 0, 0, 0, 0, 0x60}));
    EXPECT_EQ(pc::double_to_real48(0.5), (pc::Real48{0x80, 0, 0, 0, 0, 0}));
}

TEST(Real48Test, ZeroExponentIsZeroWhateverTheMantissa)
{
    // An exponent byte of zero means 0.0, whatever the other five bytes hold.
    EXPECT_EQ(pc::real48_to_double({0, 0x12, 0x34, 0x56, 0x78, 0xFF}), 0.0);
}

TEST(Real48Test, RoundTrips)
{
    // Each of these values fits the mantissa exactly, so the round trip is compared for equality,
    // not nearness.
    for (double v : {1.0, -1.0, 0.5, 14.0, 100.25, 1e10, -3.75, 32767.0, -32768.0}) {
        auto r = pc::double_to_real48(v);
        ASSERT_TRUE(r.has_value()) << v;
        EXPECT_EQ(pc::real48_to_double(*r), v);
    }
}

TEST(Real48Test, FractionsKeepFortyBitsOfPrecision)
{
    // 14.7 is not exact in binary, so reading it back is checked within a relative 1e-11.
    // real48_trunc16 truncates toward zero: 14.7 gives 14 and -14.7 gives -14.
    const pc::Real48 r{0x84, 0x33, 0x33, 0x33, 0x33, 0x6B};
    EXPECT_EQ(pc::double_to_real48(14.7), r);
    EXPECT_NEAR(pc::real48_to_double(r), 14.7, 14.7 * 1e-11);
    EXPECT_EQ(pc::real48_trunc16(r), 14);
    auto neg = pc::double_to_real48(-14.7);
    ASSERT_TRUE(neg.has_value());
    EXPECT_EQ(pc::real48_trunc16(*neg), -14);
}

TEST(Real48Test, OutOfRange)
{
    // Magnitudes above the format's range give no value, while a value too small, such as 1e-50,
    // becomes all zero bytes. real48_trunc16 gives nothing outside the int16 range, and 32767.9
    // truncates to 32767, which fits.
    EXPECT_FALSE(pc::double_to_real48(1e39).has_value());
    EXPECT_FALSE(pc::double_to_real48(-1e39).has_value());
    EXPECT_TRUE(pc::double_to_real48(1e38).has_value());
    EXPECT_EQ(pc::double_to_real48(1e-50), (pc::Real48{})); // underflows to zero
    EXPECT_EQ(pc::real48_trunc16(*pc::double_to_real48(40000.0)), std::nullopt);
    EXPECT_EQ(pc::real48_trunc16(*pc::double_to_real48(-32769.0)), std::nullopt);
    EXPECT_EQ(pc::real48_trunc16(*pc::double_to_real48(32767.9)), 32767);
}

TEST(Real48Test, FieldsSitAtTheirOffset)
{
    std::vector<uint8_t> b(10, 0xEE);
    // The six bytes land at offsets 2 to 7, and the bytes around them keep 0xEE.
    pc::put_real48(b, 2, *pc::double_to_real48(14.0));
    EXPECT_EQ(b, (std::vector<uint8_t>{0xEE, 0xEE, 0x84, 0, 0, 0, 0, 0x60, 0xEE, 0xEE}));
    EXPECT_EQ(pc::real48_to_double(pc::get_real48(b, 2)), 14.0);
}

} // namespace
