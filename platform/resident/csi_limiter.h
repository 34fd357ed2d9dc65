// Keeps control sequences within what libvterm 0.1.4 can parse: it crashes
// on a CSI with more than 16 arguments, so the arguments past the 16th are
// dropped before the child's output reaches it; and it loops for ever on a
// repeat (CSI b) before any character has been printed, so such a repeat
// gets a final byte libvterm ignores, and so does a repeat of a character
// that may be double-width, which libvterm writes past the end of the row
// from the last column. The state carries across batches, as
// a sequence may be split between two reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::resident {

class CsiLimiter {
public:
    static constexpr int MAX_ARGUMENTS = 16;

    // Appends `bytes` to `out`, less the surplus arguments.
    void filter(std::string_view bytes, std::string& out);
    // Between sequences, and not after a byte that may begin a C1 control.
    bool at_ground() const { return state_ == State::Ground; }

private:
    enum class State { Ground, Escape, EscapeIntermediate, String, Csi, Dropping, LeadC2 };
    State state_ = State::Ground;
    int separators_ = 0;
    bool printed_ = false; // a character has reached the screen
    bool plain_csi_ = true; // no private marker or intermediate so far
    // The last character printed may be double-width.
    bool maybe_wide_ = false;
    int utf8_pending_ = 0; // continuation bytes still to come
    uint32_t utf8_cp_ = 0;
    void text(unsigned char b);
};

} // namespace pc::resident
