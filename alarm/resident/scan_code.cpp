// BIOS key words back to the keys' own scan codes.
#include "alarm/resident/scan_code.h"

#include <array>
#include <utility>

namespace pingal::resident {

namespace {

constexpr uint8_t F1 = 0x3B;
constexpr uint8_t F11 = 0x57;

// BIOS-only codes without a range rule, and the key each belongs to.
constexpr std::array<std::pair<uint8_t, uint8_t>, 31> SINGLE_CODES = {{
    {0x72, 0x37}, // Ctrl-PrtSc
    {0x73, 0x4B}, {0x74, 0x4D}, {0x75, 0x4F}, {0x76, 0x51}, {0x77, 0x47}, // Ctrl-arrows, End, PgDn, Home
    {0x84, 0x49}, // Ctrl-PgUp
    {0x8D, 0x48}, {0x8E, 0x4A}, {0x8F, 0x4C}, {0x90, 0x4E}, {0x91, 0x50}, // Ctrl-Up, keypad -, 5, +, Down
    {0x92, 0x52}, {0x93, 0x53}, {0x94, 0x0F}, {0x95, 0x35}, {0x96, 0x37}, // Ctrl-Ins, Del, Tab, keypad /, *
    {0x97, 0x47}, {0x98, 0x48}, {0x99, 0x49}, {0x9B, 0x4B}, {0x9D, 0x4D}, // Alt-Home, Up, PgUp, Left, Right
    {0x9F, 0x4F}, {0xA0, 0x50}, {0xA1, 0x51}, {0xA2, 0x52}, {0xA3, 0x53}, // Alt-End, Down, PgDn, Ins, Del
    {0xA4, 0x35}, {0xA5, 0x0F}, {0xA6, 0x1C}, // Alt-keypad /, Alt-Tab, Alt-keypad Enter
    {0xE0, 0x1C}, // keypad Enter as some BIOSes report it
}};

} // namespace

uint8_t hardware_scan_code(uint16_t key_word)
{
    uint8_t code = uint8_t(key_word >> 8);
    if (code >= 0x54 && code <= 0x71) // Shift-, Ctrl-, Alt-F1 to F10
        return uint8_t(F1 + (code - 0x54) % 10);
    if (code >= 0x78 && code <= 0x83) // Alt-1 to Alt-=
        return uint8_t(code - 0x76);
    if (code >= 0x85 && code <= 0x8C) // F11, F12 in every shift
        return uint8_t(F11 + (code - 0x85) % 2);
    for (auto [bios, key] : SINGLE_CODES)
        if (bios == code)
            return key;
    return code;
}

} // namespace pingal::resident
