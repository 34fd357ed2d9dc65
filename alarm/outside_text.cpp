// Code page 437 to and from UTF-8 for alarm texts.
#include "alarm/outside_text.h"

#include <cstdio>

#include "platform/host/cp437.h"

namespace pingal {

namespace {

// One character of UTF-8 at text[i]; i moves past it. Nothing for bytes
// that are not UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> next_char(std::string_view text, std::size_t& i)
{
    auto lead = static_cast<uint8_t>(text[i++]);
    if (lead < 0x80)
        return lead;
    int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
    if (more < 0 || lead >= 0xF5)
        return std::nullopt;
    char32_t cp = lead & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size())
            return std::nullopt;
        auto b = static_cast<uint8_t>(text[i++]);
        if ((b & 0xC0) != 0x80)
            return std::nullopt;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t LEAST[] = {0, 0x80, 0x800, 0x10000};
    if (cp < LEAST[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    return cp;
}

} // namespace

std::string to_outside(std::string_view cp437, bool utf8)
{
    std::string out;
    for (char c : cp437) {
        auto ch = static_cast<uint8_t>(c);
        if (ch < 0x80)
            out += c;
        else if (utf8)
            out += pc::cp437_to_utf8(ch);
        else
            out += pc::cp437_to_ascii(ch);
    }
    return out;
}

std::string to_display(std::string_view cp437, bool utf8)
{
    std::string out;
    for (char c : cp437) {
        auto ch = static_cast<uint8_t>(c);
        if (ch >= 0x20 && ch < 0x7F)
            out += c;
        else if (utf8)
            out += ch == 0 ? std::string(" ") : pc::cp437_to_utf8(ch);
        else
            out += pc::cp437_to_ascii(ch);
    }
    return out;
}

std::optional<std::string> from_outside(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto cp = next_char(utf8, i);
        if (!cp)
            return std::nullopt;
        if (*cp < 0x80) {
            out += char(*cp);
            continue;
        }
        uint8_t ch = pc::unicode_to_cp437(*cp);
        if (ch < 0x80) // no place in the code page (or a picture of a control)
            return std::nullopt;
        out += char(ch);
    }
    return out;
}

std::string clock_text(int16_t time)
{
    int t = time < 0 ? -time : time;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t / 100, t % 100);
    return buf;
}

} // namespace pingal
