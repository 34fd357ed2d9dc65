// Code page 437: glyphs in Unicode and UTF-8, ASCII stand-ins, and back.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/cp437.h"

namespace {

// One row per byte: the byte, the code point it is drawn as, that code point's UTF-8 bytes, and
// the printable ASCII character shown when only ASCII is available.
struct GlyphCase {
    uint8_t ch;
    char32_t cp;
    const char* utf8;
    char ascii;
};

TEST(Cp437, KnownCharactersMapToTheirGlyphUtf8AndStandIn)
{
    // The cases cover control-range glyphs, plain ASCII, 0x7F, accented letters, shades, box
    // drawing, a Greek letter and 0xFF. Box corners fall back to '+', horizontal lines to '-' and
    // shades to '#'.
    const GlyphCase cases[] = {
        {0x00, 0x0020, " ", ' '},
        {0x01, 0x263A, "\xe2\x98\xba", '?'},
        {0x1A, 0x2192, "\xe2\x86\x92", '>'},
        {'A', 'A', "A", 'A'},
        {0x7F, 0x2302, "\xe2\x8c\x82", '?'},
        {0x82, 0x00E9, "\xc3\xa9", 'e'},
        {0xB0, 0x2591, "\xe2\x96\x91", '#'},
        {0xBA, 0x2551, "\xe2\x95\x91", '|'},
        {0xBC, 0x255D, "\xe2\x95\x9d", '+'},
        {0xC4, 0x2500, "\xe2\x94\x80", '-'},
        {0xC9, 0x2554, "\xe2\x95\x94", '+'},
        {0xCD, 0x2550, "\xe2\x95\x90", '-'},
        {0xD9, 0x2518, "\xe2\x94\x98", '+'},
        {0xDB, 0x2588, "\xe2\x96\x88", '#'},
        {0xE3, 0x03C0, "\xcf\x80", '?'},
        {0xFF, 0x00A0, "\xc2\xa0", ' '},
    };
    for (const GlyphCase& c : cases) {
        // Tags any failure with the byte as a number, because a failing EXPECT_EQ inside the loop
        // would not otherwise say which case it came from.
        SCOPED_TRACE(int(c.ch));
        EXPECT_EQ(pc::cp437_to_unicode(c.ch), c.cp);
        EXPECT_EQ(pc::cp437_to_utf8(c.ch), c.utf8);
        EXPECT_EQ(pc::cp437_to_ascii(c.ch), c.ascii);
    }
}

TEST(Cp437, EveryCharacterRoundTripsThroughUnicode)
{
    // 0 is drawn as a blank, so its glyph comes back as the space.
    for (int i = 1; i < 256; ++i) {
        SCOPED_TRACE(i);
        // Bytes 1..255 must draw as distinct code points, or the reverse lookup could not return i
        // for each of them.
        EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(uint8_t(i))), i);
    }
    EXPECT_EQ(pc::unicode_to_cp437(pc::cp437_to_unicode(0)), ' ');
}

TEST(Cp437, Utf8HasTheRightLengthForEveryCharacter)
{
    for (int i = 0; i < 256; ++i) {
        char32_t cp = pc::cp437_to_unicode(uint8_t(i));
        // This is the UTF-8 length for each code point range. For example, 0x00E9 takes 2 bytes
        // and 0x2591 takes 3. A byte that mapped above 0xFFFF would need 4 bytes and fail here.
        std::size_t expected = cp < 0x80 ? 1 : cp < 0x800 ? 2 : 3;
        EXPECT_EQ(pc::cp437_to_utf8(uint8_t(i)).size(), expected) << i;
    }
}

TEST(Cp437, AsciiStandInIsAlwaysPrintable)
{
    for (int i = 0; i < 256; ++i) {
        char c = pc::cp437_to_ascii(uint8_t(i));
        EXPECT_GE(c, 0x20) << i;
        EXPECT_LT(c, 0x7F) << i;
    }
}

TEST(Cp437, CharactersOutsideTheCodePageHaveNoByte)
{
    // unicode_to_cp437 returns 0 for every code point with no byte. That includes 0 itself, tab,
    // DEL and 0x110000, which lies past the Unicode range, so 0 doubles as the "none" result.
    const char32_t none[] = {0x0000, 0x0009, 0x007F, 0x00C0, 0x4E2D, 0x1F600, 0x110000};
    for (char32_t cp : none)
        EXPECT_EQ(pc::unicode_to_cp437(cp), 0) << std::hex << uint32_t(cp);
    EXPECT_EQ(pc::unicode_to_cp437(0x03B2), 0xE1); // Greek beta looks like the sharp s
    EXPECT_EQ(pc::unicode_to_cp437(0x03BC), 0xE6); // Greek mu, the micro sign
}

} // namespace
