// Code page 437 at the edge of the system: cells hold CP437 bytes; the
// terminal gets UTF-8 (or an ASCII stand-in when the locale is not UTF-8).
#pragma once

#include <cstdint>
#include <string>

namespace pc {

char32_t cp437_to_unicode(uint8_t ch);
// UTF-8 bytes of one Unicode character.
std::string utf8_encode(char32_t cp);
// UTF-8 bytes for one CP437 character; control codes 0-31 show as their
// CP437 pictures (smileys, arrows), 0 as a blank.
std::string cp437_to_utf8(uint8_t ch);
// A printable ASCII stand-in (box lines become + - |, others '?').
char cp437_to_ascii(uint8_t ch);
// The CP437 byte for a Unicode character, or 0 when it has none.
uint8_t unicode_to_cp437(char32_t cp);

} // namespace pc
