// The state of the console library's text screen: which adapter and mode
// were found, the window, the text attribute and the switches that decide
// how output reaches the display. One ScreenState per program, owned by the
// Console.
#pragma once

#include <array>
#include <cstdint>

namespace console {

enum class DisplayKind : uint8_t { Mono = 0, Cga = 1, Mcga = 2, Ega = 3, Vga = 4 };

// A column and a row, 0-based, as the window corners are kept.
struct CellPos {
    uint8_t x = 0;
    uint8_t y = 0;
};

// Added to video_mode when an 8x8 font shows 43 or 50 rows.
constexpr uint16_t FONT8X8_FLAG = 256;

struct ScreenState {
    bool check_break = true;
    bool check_eof = false;
    bool direct_video = true;
    bool check_snow = false;
    uint8_t current_attr = 0x07;
    uint8_t normal_attr = 0x07;
    CellPos window_min{0, 0};
    CellPos window_max{79, 24};
    uint16_t video_mode = 3;
    uint8_t active_page = 0;
    uint16_t screen_columns = 80;
    uint16_t last_row = 24;
    DisplayKind display_kind = DisplayKind::Vga;
    bool text_mode_ok = true;
    uint16_t video_segment = 0xB800;
    bool shadow_buffer_active = false;
    bool snow_free_machine = false;
};

// Settings a program may change between calls.
struct ScreenOptions {
    // Upper-left, lower-left, upper-right, lower-right, horizontal, vertical.
    std::array<uint8_t, 6> frame_chars{213, 212, 184, 190, 205, 179};
    bool map_colors = true;
    bool bios_scroll = true;
    bool detect_multitasker = false;
    std::array<uint8_t, 16> mono_color_map{0, 1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 15, 15};
    // Bytes the heap can still hand to save_region; programs of the PC era
    // had well under 640 KiB.
    uint32_t heap_free = 0x60000;
};

// A place in the PC's memory, as segment and offset.
struct FarPtr {
    uint16_t seg = 0;
    uint16_t off = 0;
};

} // namespace console
