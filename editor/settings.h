// The scheduler's settings record Q-V-RATE.DAT as the editor reads it
// (colours and employee abbreviations), and the choice of the text
// screen's video segment from the BIOS data area.
#pragma once

#include <cstdint>
#include <span>

#include "editor/state.h"

namespace pc {
class Machine;
}

namespace orval {

struct SettingsColours {
    int TextBg;
    int TextFg;
    int HighlightColor;
};
// Throws pc::RuntimeError for a record shorter than 995 bytes (read past
// the end) or a highlight real outside the 16-bit range.
SettingsColours parse_settings(std::span<const uint8_t> record);
// Leaves the state alone when the file cannot be opened.
void ReadSettings(EditorState& s);

// ega_info: the word at 0040:0087; mode: 0040:0049; equipment: 0040:0010.
uint16_t video_segment_for(uint16_t ega_info, uint8_t mode, uint16_t equipment);
void DetectVideoSegment(EditorState& s, const pc::Machine& m);

} // namespace orval
