// The bytes that put a resident procedure's box over the child's screen on
// the real terminal and take it off again, leaving the terminal as the
// child left it: cells, cursor, pen, character sets, modes and a pending
// wrap.
//
// Two ways, chosen per box:
// - On the terminal's own alternate screen, when the child is on the main
//   screen and the terminal keeps an alternate screen: the child's screen
//   is painted there from the tracker as a backdrop, the box over it, and
//   leaving the alternate screen gives the main screen back as the
//   terminal itself kept it, whatever the tracker got wrong.
// - Over the child's screen, otherwise: the rows the box covered are
//   painted again from the tracker, each from its first column, so that
//   the terminal lays the characters out by its own widths.
#pragma once

#include <string>
#include <vector>

#include "platform/host/ansi_writer.h"
#include "platform/resident/hosted_video.h"
#include "platform/resident/screen_tracker.h"

namespace pc::resident {

struct OverlayWay {
    bool alt_screen = false; // drawn on the terminal's alternate screen
};

// Whether the box can go on the terminal's alternate screen: the terminal
// keeps one and the child is not using it.
OverlayWay choose_overlay_way(const ScreenSnapshot& screen, bool terminal_alt_screen);

// Saves the child's state, sets a known one to draw with and, on the
// alternate screen, paints the child's screen as the backdrop.
std::string open_overlay(const ScreenSnapshot& screen, OverlayWay way);

// After the terminal changed size with the box up: the whole screen from
// the tracker, for the box to be drawn over again.
std::string repaint_backdrop(const ScreenSnapshot& screen);

// Overlay cells at their places, clipped to the terminal.
std::string draw_overlay(const HostedVideo& video, const std::vector<HostedVideo::Pos>& cells,
                         const AnsiWriter& writer, int term_rows, int term_cols);

// The cursor as the procedure set it (visible only inside the terminal).
std::string overlay_cursor(int row, int col, bool visible, int term_rows, int term_cols);

// Takes the box off: gives the covered rows back (every row after a
// resize) and the child's state. `resized`: the terminal changed size
// while the box was up.
std::string close_overlay(const ScreenSnapshot& screen, CellRect rect, OverlayWay way,
                          bool resized);

// One row of the tracked screen as a stream of characters from its first
// column: positions follow from the terminal's own character widths.
void paint_row(const ScreenSnapshot& screen, int row, std::string& out);

} // namespace pc::resident
