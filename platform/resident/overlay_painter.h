// The bytes that put a resident procedure's box over the child's screen on
// the real terminal and take it off again, leaving the terminal exactly as
// the child left it: cursor, pen, character set, origin mode, cursor
// visibility and a pending wrap. The screen is never switched: the box is
// drawn on whichever screen the child uses.
#pragma once

#include <string>
#include <vector>

#include "platform/host/ansi_writer.h"
#include "platform/resident/hosted_video.h"
#include "platform/resident/screen_tracker.h"

namespace pc::resident {

// Saves the child's cursor state and sets a known one to draw with.
std::string open_overlay(const TerminalModes& modes);

// Overlay cells at their places, clipped to the terminal.
std::string draw_overlay(const HostedVideo& video, const std::vector<HostedVideo::Pos>& cells,
                         const AnsiWriter& writer, int term_rows, int term_cols);

// The cursor as the procedure set it (visible only inside the terminal).
std::string overlay_cursor(int row, int col, bool visible, int term_rows, int term_cols);

// Repaints rect from the tracked screen and gives the child's state back.
std::string close_overlay(const ScreenSnapshot& screen, CellRect rect);

} // namespace pc::resident
