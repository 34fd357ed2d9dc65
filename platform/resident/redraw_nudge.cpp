// When a nudged child has drawn: output came, then a pause.
#include "platform/resident/redraw_nudge.h"

#include <algorithm>

namespace pc::resident {

void RedrawNudge::start(uint64_t now_ms)
{
    active_ = true;
    drew_ = false;
    started_ = now_ms;
    last_output_ = now_ms;
}

void RedrawNudge::saw_output(uint64_t now_ms)
{
    if (!active_)
        return;
    drew_ = true;
    last_output_ = now_ms;
}

bool RedrawNudge::due(uint64_t now_ms) const
{
    if (!active_)
        return false;
    // Started at 1000 with output at 1100, it is due at 1130; with no output at all, at 1500.
    return now_ms >= started_ + LONGEST_MS || (drew_ && now_ms >= last_output_ + QUIET_MS);
}

int RedrawNudge::wait_ms(uint64_t now_ms) const
{
    if (!active_)
        return -1;
    uint64_t at = started_ + LONGEST_MS;
    if (drew_)
        at = std::min(at, last_output_ + QUIET_MS);
    // Once the deadline has passed this is 0, so the caller checks due() without waiting.
    return now_ms >= at ? 0 : int(at - now_ms);
}

} // namespace pc::resident
