// Translations of a tracked cell: to the PC's 16 colours and code page 437
// for procedures that read video memory, and back to terminal bytes for the
// repaint that gives the child its screen back.
#include "platform/resident/tracked_cell.h"

#include "platform/host/cp437.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace pc::resident {

namespace {

struct Rgb {
    int r, g, b;
};

// The PC's 16 colours as a VGA shows them in text mode.
constexpr std::array<Rgb, 16> PC_PALETTE = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// ANSI colour order (black, red, green, yellow, blue, ...) to the PC's
// (black, blue, green, cyan, red, ...).
constexpr std::array<uint8_t, 8> ANSI_TO_PC = {0, 4, 2, 6, 1, 5, 3, 7};

// Maps an xterm index of 16 and above to RGB: 232-255 are a grey ramp from 8 up in steps of 10
// (255 gives 238), and 16-231 are a 6x6x6 cube whose levels are 0, 95, 135, ... 255. For example,
// 196 becomes 180, which gives levels 5, 0 and 0, so the result is {255, 0, 0}.
Rgb xterm_256(int idx)
{
    if (idx >= 232) {
        int v = 8 + (idx - 232) * 10;
        return {v, v, v};
    }
    idx -= 16;
    auto level = [](int n) { return n == 0 ? 0 : 55 + n * 40; };
    return {level(idx / 36), level(idx / 6 % 6), level(idx % 6)};
}

// Picks the palette entry with the smallest squared RGB distance; the strict < keeps the lower
// index on a tie, and the -1 start lets entry 0 win at once.
uint8_t nearest_pc(Rgb c)
{
    uint8_t best = 0;
    int best_distance = -1;
    for (std::size_t i = 0; i < PC_PALETTE.size(); ++i) {
        int dr = c.r - PC_PALETTE[i].r, dg = c.g - PC_PALETTE[i].g, db = c.b - PC_PALETTE[i].b;
        int d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best_distance = d;
            best = uint8_t(i);
        }
    }
    return best;
}

// True for both the default foreground and the default background, since the mask covers either
// flag.
bool is_default(const VTermColor& c)
{
    return (c.type & VTERM_COLOR_DEFAULT_MASK) != 0;
}

// A default colour adds nothing, because cell_sgr has already reset with 0. With as_256 the
// child's 38;5;N spelling is kept even below 16; otherwise 0-7 become 30-37 or 40-47 and 8-15
// become 90-97 or 100-107, so index 9 as foreground gives ";91".
void append_colour(std::string& out, const VTermColor& c, bool foreground, bool as_256)
{
    if (is_default(c))
        return;
    if (VTERM_COLOR_IS_INDEXED(&c)) {
        int idx = c.indexed.idx;
        if (as_256)
            out += (foreground ? ";38;5;" : ";48;5;") + std::to_string(idx);
        else if (idx < 8)
            out += ";" + std::to_string((foreground ? 30 : 40) + idx);
        else if (idx < 16)
            out += ";" + std::to_string((foreground ? 90 : 100) + idx - 8);
        else
            out += (foreground ? ";38;5;" : ";48;5;") + std::to_string(idx);
        return;
    }
    out += foreground ? ";38;2;" : ";48;2;";
    out += std::to_string(c.rgb.red) + ";" + std::to_string(c.rgb.green) + ";"
           + std::to_string(c.rgb.blue);
}

} // namespace

// libvterm's font number is copied as the tag, which is where the shadow put the number of the
// cell's extras.
TrackedCell TrackedCell::from(const VTermScreenCell& c)
{
    TrackedCell t;
    for (std::size_t i = 0; i < t.chars.size(); ++i)
        t.chars[i] = c.chars[i];
    t.width = c.width;
    t.bold = c.attrs.bold;
    t.italic = c.attrs.italic;
    t.blink = c.attrs.blink;
    t.reverse = c.attrs.reverse;
    t.strike = c.attrs.strike;
    t.underline = int(c.attrs.underline);
    t.fg = c.fg;
    t.bg = c.bg;
    t.tag = uint8_t(c.attrs.font);
    return t;
}

// The leading 0 clears every attribute not listed. Double underline gives 21, and any other
// underline gives plain 4. The extras come last, so an underline style they carry follows the 4.
std::string cell_sgr(const TrackedCell& cell, const PenExtras& extras)
{
    std::string out = "\x1b[0";
    if (cell.bold)
        out += ";1";
    if (cell.italic)
        out += ";3";
    if (cell.underline == 2)
        out += ";21";
    else if (cell.underline != 0)
        out += ";4";
    if (cell.blink)
        out += ";5";
    if (cell.reverse)
        out += ";7";
    if (cell.strike)
        out += ";9";
    append_colour(out, cell.fg, true, extras.fg_256);
    append_colour(out, cell.bg, false, extras.bg_256);
    if (!extras.sgr.empty())
        out += ";" + extras.sgr;
    out += "m";
    return out;
}

void append_utf8(std::string& out, uint32_t cp)
{
    out += utf8_encode(char32_t(cp));
}

// A never-written cell and the right half of a wide character both come out as one space.
// Otherwise the base character and its combining characters are written in order, up to the first
// 0.
std::string cell_utf8(const TrackedCell& cell)
{
    std::string out;
    if (cell.chars[0] == 0 || cell.right_half())
        return " ";
    for (uint32_t cp : cell.chars) {
        if (cp == 0)
            break;
        append_utf8(out, cp);
    }
    return out;
}

// Code points below 0x300 are taken as one column without asking libvterm. A static scratch
// terminal of one row by four columns is shared by every caller, hence the mutex.
int vterm_width(uint32_t cp)
{
    if (cp < 0x300)
        return 1;
    // libvterm keeps its width table to itself: a character is written on
    // a scratch terminal of one row and its cell asked.
    struct Scratch {
        struct Free {
            void operator()(VTerm* vt) const { vterm_free(vt); }
        };
        std::unique_ptr<VTerm, Free> vt{vterm_new(1, 4)};
        VTermScreen* screen = nullptr;
        std::unordered_map<uint32_t, int> known;
        std::mutex mutex;
        Scratch()
        {
            vterm_set_utf8(vt.get(), 1);
            screen = vterm_obtain_screen(vt.get());
            vterm_screen_reset(screen, 1);
        }
    };
    static Scratch scratch;
    std::lock_guard lock(scratch.mutex);
    if (auto it = scratch.known.find(cp); it != scratch.known.end())
        return it->second;
    std::string bytes = "\x1b[H\x1b[2K"; // a clean row: libvterm keeps stale widths
    append_utf8(bytes, cp);
    vterm_input_write(scratch.vt.get(), bytes.data(), bytes.size());
    VTermScreenCell cell{};
    vterm_screen_get_cell(scratch.screen, VTermPos{0, 0}, &cell);
    // Any width other than 2 is reported as 1.
    int width = cell.width == 2 ? 2 : 1;
    // The cache stops growing at 4096 entries; later code points are still measured, just not
    // remembered.
    if (scratch.known.size() < 4096)
        scratch.known.emplace(cp, width);
    return width;
}

bool width_in_doubt(const TrackedCell& cell)
{
    uint32_t cp = cell.chars[0];
    // The whole range 0x2300-0x2BFF and everything from 0x1F000 up count as doubtful, whatever the
    // character.
    if (cp >= 0x1F000 || (cp >= 0x2300 && cp < 0x2C00))
        return true; // emoji, and symbols later given an emoji form
    for (std::size_t i = 1; i < cell.chars.size() && cell.chars[i] != 0; ++i)
        if (cell.chars[i] == 0x200D || cell.chars[i] == 0xFE0F)
            return true; // joined, or asked to be shown as emoji
    return false;
}

char dec_graphics_ascii(uint32_t cp)
{
    // libvterm's own table, read back from a scratch terminal once.
    static const std::unordered_map<uint32_t, char> table = [] {
        std::unordered_map<uint32_t, char> t;
        struct Free {
            void operator()(VTerm* vt) const { vterm_free(vt); }
        };
        // Forty columns are enough for the 32 characters 0x5F-0x7E written after ESC ( 0.
        std::unique_ptr<VTerm, Free> vt{vterm_new(1, 40)};
        vterm_set_utf8(vt.get(), 1);
        VTermScreen* screen = vterm_obtain_screen(vt.get());
        vterm_screen_reset(screen, 1);
        std::string bytes = "\x1b(0";
        for (char c = 0x5F; c <= 0x7E; ++c)
            bytes += c;
        vterm_input_write(vt.get(), bytes.data(), bytes.size());
        for (int col = 0; col <= 0x7E - 0x5F; ++col) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen, VTermPos{0, col}, &cell);
            // Only characters that came back changed, at 0x80 or above, enter the table, so a
            // character libvterm leaves as ASCII maps to 0.
            if (cell.chars[0] >= 0x80)
                t.emplace(cell.chars[0], char(0x5F + col));
        }
        return t;
    }();
    auto it = table.find(cp);
    return it == table.end() ? 0 : it->second;
}

// Indexes 0-7 are reordered through ANSI_TO_PC, and 8-15 take the same entry plus 8, so red 1
// becomes 4 and bright red 9 becomes 12. Higher indexes and RGB colours take the nearest palette
// entry.
uint8_t pc_colour(const VTermColor& colour, uint8_t default_colour)
{
    if (is_default(colour))
        return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        int idx = colour.indexed.idx;
        if (idx < 8)
            return ANSI_TO_PC[std::size_t(idx)];
        if (idx < 16)
            return uint8_t(ANSI_TO_PC[std::size_t(idx - 8)] + 8);
        return nearest_pc(xterm_256(idx));
    }
    return nearest_pc({colour.rgb.red, colour.rgb.green, colour.rgb.blue});
}

Cell pc_cell(const TrackedCell& cell, bool colour)
{
    Cell out;
    if (cell.chars[0] == 0 || cell.right_half()) {
        out.ch = ' ';
    } else {
        uint8_t ch = unicode_to_cp437(cell.chars[0]);
        // A character with no code page 437 form is shown as '?'.
        out.ch = ch != 0 ? ch : uint8_t('?');
    }
    if (!colour) {
        // What a monochrome adapter can show: normal, bright, underline, reverse.
        uint8_t attr = cell.reverse ? 0x70 : cell.underline ? 0x01 : 0x07;
        if (cell.bold && !cell.reverse)
            attr |= 0x08;
        if (cell.blink)
            attr |= 0x80;
        out.attr = attr;
        return out;
    }
    uint8_t fg = pc_colour(cell.fg, 7);
    uint8_t bg = pc_colour(cell.bg, 0);
    // Brightening comes before the swap. Bold red on the defaults gives attribute 0x0C, and
    // reversed it gives 0x40, because only the low three bits of a background survive: bit 7 is
    // blink.
    if (cell.bold && fg < 8)
        fg = uint8_t(fg + 8); // terminals show bold in the bright colour
    if (cell.reverse)
        std::swap(fg, bg);
    out.attr = uint8_t(((bg & 7) << 4) | fg | (cell.blink ? 0x80 : 0));
    return out;
}

// Colours of different types are never equal. Indexed colours compare by index and the rest by
// RGB, so bytes the type does not use are ignored.
bool same_colour(const VTermColor& a, const VTermColor& b)
{
    if (a.type != b.type)
        return false;
    if (VTERM_COLOR_IS_INDEXED(&a))
        return a.indexed.idx == b.indexed.idx;
    return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

// The colours go through same_colour, so two cells that differ only in unused colour bytes still
// compare equal.
bool TrackedCell::operator==(const TrackedCell& other) const
{
    return chars == other.chars && width == other.width && bold == other.bold && italic == other.italic
           && blink == other.blink && reverse == other.reverse && strike == other.strike
           && underline == other.underline && same_colour(fg, other.fg) && same_colour(bg, other.bg)
           && tag == other.tag;
}

} // namespace pc::resident
