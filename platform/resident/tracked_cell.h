// One cell of the child's screen as the tracker keeps it (characters,
// width, attributes and colours as the child set them), and the two ways it
// is shown: as a PC cell (CP437 character and PC attribute) to a resident
// procedure, and as SGR and UTF-8 to the real terminal when it is repainted.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include <vterm.h>

#include "platform/host/ansi_writer.h"
#include "platform/resident/terminal_shadow.h"

namespace pc::resident {

// libvterm marks the right half of a wide character with this.
constexpr uint32_t WIDE_RIGHT_HALF = 0xFFFFFFFFu;

struct TrackedCell {
    std::array<uint32_t, VTERM_MAX_CHARS_PER_CELL> chars{}; // chars[0] 0: never written
    int width = 1;
    bool bold = false, italic = false, blink = false, reverse = false, strike = false;
    int underline = 0; // 0 none, 1 single, 2 double, 3 curly
    VTermColor fg{};
    VTermColor bg{};
    uint8_t tag = 0; // which extras of the screen's table the cell has (0: none)

    static TrackedCell from(const VTermScreenCell& c);
    bool right_half() const { return chars[0] == WIDE_RIGHT_HALF; }
    // Blank: nothing but a space (or nothing) on it, whatever its colours.
    bool blank() const { return chars[0] == 0 || (chars[0] == ' ' && chars[1] == 0); }
    bool operator==(const TrackedCell& other) const;
};

// The same colour as libvterm means it (its unused bytes left aside).
bool same_colour(const VTermColor& a, const VTermColor& b);

// The pen of a cell as SGR parameters after a reset: "\x1b[0;1;31;44m",
// with the cell's extras when they are given.
std::string cell_sgr(const TrackedCell& cell, const PenExtras& extras = {});
// The characters of a cell in UTF-8 (a blank for an empty cell).
std::string cell_utf8(const TrackedCell& cell);

// The PC colour (0-15) nearest to a terminal colour; defaults are given.
uint8_t pc_colour(const VTermColor& colour, uint8_t default_colour);
// The cell as video memory would hold it on a colour or a monochrome adapter.
Cell pc_cell(const TrackedCell& cell, bool colour);

// UTF-8 for one code point.
void append_utf8(std::string& out, uint32_t cp);

// The columns libvterm gives a character (1 or 2): a cell whose width
// disagrees was half overwritten, which libvterm does not clean up.
int vterm_width(uint32_t cp);

// Characters whose width terminals disagree on (emoji, characters joined
// into one): a tracker's copy of a row holding one may be laid out wrong.
bool width_in_doubt(const TrackedCell& cell);

// The ASCII character that shows cp in DEC line drawing (ESC ( 0), or 0.
char dec_graphics_ascii(uint32_t cp);

} // namespace pc::resident
