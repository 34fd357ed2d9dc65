// Reading Q-V-RATE.DAT: background at offset 17, text colour at 19, the
// highlight colour as a 6-byte real at 381 (truncated), the employee
// abbreviations at 867; the rest belongs to the scheduler.
#include "editor/settings.h"

#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/records.h"
#include "platform/runtime.h"

namespace orval {

namespace {
constexpr pc::Place READ_SETTINGS{0x1000, 0x0381};
constexpr pc::Place HIGHLIGHT_REAL{0x1000, 0x03A4};
} // namespace

SettingsColours parse_settings(std::span<const uint8_t> record)
{
    if (record.size() < std::size_t(SETTINGS_SIZE))
        pc::fail(pc::err::DISK_READ, READ_SETTINGS);
    const auto highlight = pc::real48_trunc16(pc::get_real48(record, 381));
    if (!highlight)
        pc::fail(pc::err::INVALID_FLOAT_OP, HIGHLIGHT_REAL);
    return {pc::get_i16(record, 17), pc::get_i16(record, 19), *highlight};
}

void ReadSettings(EditorState& s)
{
    const auto bytes = pc::dos::read_bytes("Q-V-RATE.DAT", std::size_t(SETTINGS_SIZE));
    if (!bytes)
        return;
    const SettingsColours c = parse_settings(*bytes);
    s.TextBg = c.TextBg;
    s.TextFg = c.TextFg;
    s.HighlightColor = c.HighlightColor;
    s.Settings.assign(bytes->begin(), bytes->begin() + SETTINGS_SIZE);
}

uint16_t video_segment_for(uint16_t ega_info, uint8_t mode, uint16_t equipment)
{
    if (ega_info != 0 && (ega_info & 0x08) == 0) {
        const bool mono_mode = mode == 0 || mode == 2 || mode == 5 || mode == 7;
        return mono_mode ? pc::SEG_MONO : pc::SEG_COLOUR;
    }
    // Bits 4-5 of the equipment word: 3 is monochrome; 1, 2 and the
    // undefined 0 are taken as colour, so the screen copy always has a
    // segment to use.
    return ((equipment >> 4) & 3) == 3 ? pc::SEG_MONO : pc::SEG_COLOUR;
}

void DetectVideoSegment(EditorState& s, const pc::Machine& m)
{
    s.VideoSegment = video_segment_for(m.mem().peekw(pc::SEG_BIOS_DATA, pc::bda::EGA_INFO),
                                       m.mem().peek(pc::SEG_BIOS_DATA, pc::bda::VIDEO_MODE),
                                       m.mem().peekw(pc::SEG_BIOS_DATA, pc::bda::EQUIPMENT));
}

} // namespace orval
