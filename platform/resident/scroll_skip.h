// Output that will certainly have scrolled out of view before anyone can
// see it is not worth giving to libvterm, whose cost is the bytes and a
// move of the whole screen for each line feed.
//
// A batch's last run of "simple" items (text, CR, LF, VT, FF, TAB, BS,
// BEL, SGR, SI, SO, ESC ( x and ESC ) x) cannot move the cursor up, change
// the scroll region or switch screens. When, after a CR at some point C of
// that run, at least 2 * rows - 1 line feeds follow, every row of the
// final screen has been scrolled in after C, whichever row the cursor
// stood on (wraps only add line advances); the column after C is known
// (CR), and so everything the screen shows comes from the bytes after C.
// What went before C in the run only leaves state behind: the pen and the
// character sets (its SGR and charset choices are kept, in order), and a
// few things that the bytes after C are required to set anew.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pc::resident {

struct SkipPlan {
    std::size_t cut = 0; // a CR in the run: the run is kept from here on
    std::string carried; // what stands for the run before the cut
};

class ScrollSkip {
public:
    // Where the batch's last run of simple items begins (the batch's size
    // when it ends in something else). The bytes before it end in a
    // control or a control sequence, so that libvterm ends a piece of
    // text there whether or not it is given them in the same call.
    static std::size_t run_start(std::string_view batch);

    // The run, which the parser begins at ground, on a screen of `rows`
    // rows whose scroll region is the whole screen. `free_tags`: how many
    // more pens with renditions beyond libvterm's may be numbered before a
    // number must be taken back (which looks at the screen); `pen_plain`:
    // the pen in use has none of them.
    static std::optional<SkipPlan> plan(std::string_view run, int rows, std::size_t free_tags, bool pen_plain);
};

} // namespace pc::resident
