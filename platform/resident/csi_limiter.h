// Keeps control sequences within what libvterm 0.1.4 can parse: it crashes
// on a CSI with more than 16 arguments, so the arguments past the 16th are
// dropped before the child's output reaches it; and it loops for ever on a
// repeat (CSI b) before any character has been printed, so such a repeat
// gets a final byte libvterm ignores. The state carries across batches, as
// a sequence may be split between two reads.
#pragma once

#include <string>
#include <string_view>

namespace pc::resident {

class CsiLimiter {
public:
    static constexpr int MAX_ARGUMENTS = 16;

    // Appends `bytes` to `out`, less the surplus arguments.
    void filter(std::string_view bytes, std::string& out);

private:
    enum class State { Ground, Escape, EscapeIntermediate, String, Csi, Dropping, LeadC2 };
    State state_ = State::Ground;
    int separators_ = 0;
    bool printed_ = false; // a character has reached the screen
    bool plain_csi_ = true; // no private marker or intermediate so far
};

} // namespace pc::resident
