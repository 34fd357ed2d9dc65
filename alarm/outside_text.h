// Alarm texts crossing to and from the world outside the PC: the table holds
// code page 437 characters; command lines, environment variables and
// terminals hold UTF-8 (or plain ASCII when the locale is not UTF-8).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pingal {

// Characters 128-255 as UTF-8 (ASCII stand-ins without UTF-8); the rest,
// control characters included, as they are.
std::string to_outside(std::string_view cp437, bool utf8);
// For showing: control characters too become their code page pictures
// (or '?' without UTF-8), so that a text stays on its line.
std::string to_display(std::string_view cp437, bool utf8);
// UTF-8 text as code page 437; nothing when a character has no place in
// it or the bytes are not UTF-8.
std::optional<std::string> from_outside(std::string_view utf8);

// hours x 100 + minutes as "HH:MM" on a 24-hour clock.
std::string clock_text(int16_t time);

} // namespace pingal
