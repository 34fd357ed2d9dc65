// Asking a full-screen child to draw its whole screen again, as a resize
// does: its window is made one row shorter and, once it has drawn (or a
// while has passed), given its size back. Used when the tracker's copy of
// the rows under the box may be wrong (characters whose width the tracker
// and the terminal may disagree on).
#pragma once

#include <cstdint>

namespace pc::resident {

class RedrawNudge {
public:
    static constexpr int QUIET_MS = 30;  // drawn: no output for this long
    static constexpr int LONGEST_MS = 500;

    void start(uint64_t now_ms);
    void saw_output(uint64_t now_ms);
    bool active() const { return active_; }
    // The child's size is to be given back now.
    bool due(uint64_t now_ms) const;
    // Milliseconds until due() may change; -1 when not active.
    int wait_ms(uint64_t now_ms) const;
    void finish() { active_ = false; }

private:
    bool active_ = false;
    bool drew_ = false;
    uint64_t started_ = 0;
    uint64_t last_output_ = 0;
};

} // namespace pc::resident
