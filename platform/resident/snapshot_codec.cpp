// Cells take a count of characters and only those, so a blank screen
// stays small; colours keep libvterm's type byte and then either the
// palette index or the three RGB values.
#include "platform/resident/snapshot_codec.h"

#include "platform/resident/wire_bytes.h"

namespace pc::resident {

namespace {

// Cell flags, one bit each.
constexpr uint8_t BOLD = 1, ITALIC = 2, BLINK = 4, REVERSE = 8, STRIKE = 16;
// Mode flags.
constexpr uint8_t ORIGIN = 1, APP_KEYS = 2, AUTOWRAP = 4, CURSOR_VISIBLE = 8, INSERT = 16,
                  REVERSE_SCREEN = 32, ALT_SCREEN = 64;
// Bits of the flags byte written after each PenExtras' SGR text.
constexpr uint8_t FG_256 = 1, BG_256 = 2, DEC_GRAPHICS = 4;
constexpr uint32_t MAX_CODE_POINT = 0x10FFFF;

// Every colour takes four bytes: the type byte, then the index and two zeros, or red, green and
// blue. The reader can therefore read a fixed size.
void put_colour(WireWriter& w, const VTermColor& c)
{
    w.u8(c.type);
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        w.u8(c.indexed.idx);
        w.u8(0);
        w.u8(0);
    } else {
        w.u8(c.rgb.red);
        w.u8(c.rgb.green);
        w.u8(c.rgb.blue);
    }
}

// All four bytes are read whatever the type, then the indexed bit of the stored type decides which
// union member is filled. The type byte is kept whole, with any other flag bits in it.
VTermColor get_colour(WireReader& r)
{
    VTermColor c{};
    uint8_t type = r.u8();
    uint8_t a = r.u8(), g = r.u8(), b = r.u8();
    if (type & VTERM_COLOR_INDEXED) {
        c.indexed.type = type;
        c.indexed.idx = a;
    } else {
        c.rgb.type = type;
        c.rgb.red = a;
        c.rgb.green = g;
        c.rgb.blue = b;
    }
    return c;
}

// Only characters before the first zero are written. A cell with a letter and one combining mark
// writes count 2 and eight bytes of code points. An empty cell takes 1 + 3 + 8 + 1 = 13 bytes, the
// smallest any cell can be.
void put_cell(WireWriter& w, const TrackedCell& c)
{
    uint8_t n = 0;
    while (n < c.chars.size() && c.chars[n] != 0)
        ++n;
    w.u8(n);
    for (uint8_t i = 0; i < n; ++i)
        w.u32(c.chars[i]);
    w.u8(uint8_t(c.width));
    w.u8(uint8_t((c.bold ? BOLD : 0) | (c.italic ? ITALIC : 0) | (c.blink ? BLINK : 0)
                 | (c.reverse ? REVERSE : 0) | (c.strike ? STRIKE : 0)));
    w.u8(uint8_t(c.underline));
    put_colour(w, c.fg);
    put_colour(w, c.bg);
    w.u8(c.tag);
}

TrackedCell get_cell(WireReader& r)
{
    TrackedCell c;
    // The count is bounded by the array, so no write goes past it.
    uint8_t n = r.u8_in(0, uint8_t(c.chars.size()));
    for (uint8_t i = 0; i < n; ++i) {
        uint32_t cp = r.u32();
        // Zero is refused because the encoder stops at the first zero. Values beyond Unicode are
        // refused unless they are the wide right-half marker.
        if (cp == 0 || (cp > MAX_CODE_POINT && cp != WIDE_RIGHT_HALF))
            r.fail();
        c.chars[i] = cp;
    }
    c.width = r.u8_in(0, 2);
    uint8_t flags = r.u8();
    c.bold = flags & BOLD;
    c.italic = flags & ITALIC;
    c.blink = flags & BLINK;
    c.reverse = flags & REVERSE;
    c.strike = flags & STRIKE;
    c.underline = r.u8_in(0, 3);
    c.fg = get_colour(r);
    c.bg = get_colour(r);
    // The tag indexes the extras table, so it must be below EXTRAS_SLOTS.
    c.tag = r.u8_in(0, uint8_t(EXTRAS_SLOTS - 1));
    return c;
}

void put_extras(WireWriter& w, const PenExtras& e)
{
    w.bytes(e.sgr);
    w.u8(uint8_t((e.fg_256 ? FG_256 : 0) | (e.bg_256 ? BG_256 : 0) | (e.dec_graphics ? DEC_GRAPHICS : 0)));
}

PenExtras get_extras(WireReader& r)
{
    PenExtras e;
    e.sgr = std::string(r.bytes());
    uint8_t flags = r.u8();
    e.fg_256 = flags & FG_256;
    e.bg_256 = flags & BG_256;
    e.dec_graphics = flags & DEC_GRAPHICS;
    return e;
}

// Character-set designators must be printable ASCII other than space, such as 'B' or '0'.
bool charset_ok(char c)
{
    return c > 0x20 && c < 0x7F;
}

} // namespace

// Field order is rows, cols, cells, cursor, pending wrap, modes, pen SGR, character sets, then
// every extras slot; decode_snapshot reads the same order, so both change together.
std::string encode_snapshot(const ScreenSnapshot& s)
{
    std::string out;
    out.reserve(64 + s.cells.size() * 16);
    WireWriter w(out);
    w.u32(uint32_t(s.rows));
    w.u32(uint32_t(s.cols));
    for (const TrackedCell& c : s.cells)
        put_cell(w, c);
    w.u32(uint32_t(s.cursor_row));
    w.u32(uint32_t(s.cursor_col));
    w.u8(s.pending_wrap ? 1 : 0);
    const TerminalModes& m = s.modes;
    w.u8(uint8_t((m.origin ? ORIGIN : 0) | (m.app_cursor_keys ? APP_KEYS : 0) | (m.autowrap ? AUTOWRAP : 0)
                 | (m.cursor_visible ? CURSOR_VISIBLE : 0) | (m.insert ? INSERT : 0)
                 | (m.reverse_screen ? REVERSE_SCREEN : 0) | (m.alt_screen ? ALT_SCREEN : 0)));
    w.bytes(s.pen_sgr);
    w.u8(uint8_t(s.charsets.g0));
    w.u8(uint8_t(s.charsets.g1));
    w.u8(uint8_t(s.charsets.gl));
    for (const PenExtras& e : s.extras)
        put_extras(w, e);
    return out;
}

std::optional<ScreenSnapshot> decode_snapshot(std::string_view bytes)
{
    WireReader r(bytes);
    ScreenSnapshot s;
    // Bounding both sides to 1..1000 keeps the cell count at most a million. It also makes rows -
    // 1 and cols - 1 below safe.
    s.rows = int(r.u32_in(1, MAX_SNAPSHOT_ROWS));
    s.cols = int(r.u32_in(1, MAX_SNAPSHOT_COLS));
    if (!r.ok())
        return std::nullopt;
    const auto cells = std::size_t(s.rows) * std::size_t(s.cols);
    constexpr std::size_t SMALLEST_CELL = 13;
    // An 80x25 screen has 2000 cells and needs at least 26000 bytes. Fewer left means the input
    // was cut short, so it is refused before anything is allocated.
    if (r.left() < cells * SMALLEST_CELL)
        return std::nullopt; // cut short: no need to build the cells
    s.cells.reserve(cells);
    // The loop stops early once the reader has failed.
    for (std::size_t i = 0; i < cells && r.ok(); ++i)
        s.cells.push_back(get_cell(r));
    s.cursor_row = int(r.u32_in(0, uint32_t(s.rows - 1)));
    s.cursor_col = int(r.u32_in(0, uint32_t(s.cols - 1)));
    s.pending_wrap = r.u8_in(0, 1) != 0;
    uint8_t m = r.u8();
    s.modes.origin = m & ORIGIN;
    s.modes.app_cursor_keys = m & APP_KEYS;
    s.modes.autowrap = m & AUTOWRAP;
    s.modes.cursor_visible = m & CURSOR_VISIBLE;
    s.modes.insert = m & INSERT;
    s.modes.reverse_screen = m & REVERSE_SCREEN;
    s.modes.alt_screen = m & ALT_SCREEN;
    s.pen_sgr = std::string(r.bytes());
    s.charsets.g0 = char(r.u8());
    s.charsets.g1 = char(r.u8());
    // gl chooses G0 or G1, so only 0 or 1 is taken.
    s.charsets.gl = r.u8_in(0, 1);
    for (PenExtras& e : s.extras)
        e = get_extras(r);
    // Leftover bytes are refused as firmly as missing ones.
    if (!r.ok() || r.left() != 0 || !charset_ok(s.charsets.g0) || !charset_ok(s.charsets.g1))
        return std::nullopt;
    return s;
}

} // namespace pc::resident
