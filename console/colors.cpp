// The text attribute: foreground, background, intensity and blink, and the
// mapping of colour attributes onto what a black-and-white or monochrome
// screen can show.
#include "console/console.h"

namespace console {

void Console::set_text_color(uint8_t c)
{
    if (c >= 16)
        c = uint8_t((c & 15) + 128);
    s_.current_attr = uint8_t((s_.current_attr & 112) | c);
}

void Console::set_text_background(uint8_t c)
{
    s_.current_attr = uint8_t((s_.current_attr & 143) | ((c & 7) * 16));
}

void Console::high_video()
{
    s_.current_attr |= 8;
}

void Console::low_video()
{
    s_.current_attr &= 119;
}

void Console::norm_video()
{
    s_.current_attr = s_.normal_attr;
}

// Modes 0 and 2 are colour modes with the colour burst off; mode 7 has only
// normal, bright, reverse and blinking cells.
uint8_t Console::map_color(uint8_t attr) const
{
    if (!opt_.map_colors)
        return attr;
    int fg = attr & 15;
    int bg = attr / 16;
    int mode = s_.video_mode & 0xFF;
    if (mode == 0 || mode == 2 || mode == 7) {
        fg = opt_.mono_color_map[fg];
        bg = opt_.mono_color_map[bg];
    }
    if (mode == 7) {
        bg &= 7;
        if (fg != 0 || bg != 0) {
            if (fg == 0 || bg == 7) {
                fg = 0;
                bg = 7;
            } else if (bg != 0) {
                bg = 0;
            }
            if (attr & 128)
                bg |= 8;
        }
    }
    return uint8_t(bg * 16 + fg);
}

} // namespace console
