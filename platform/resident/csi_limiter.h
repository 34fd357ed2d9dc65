// Keeps the child's output within what libvterm 0.1.4 can parse: it
// crashes on a CSI with more than 16 arguments, so the arguments past the
// 16th are dropped; it loops for ever on a repeat (CSI b) before any
// character has been printed, and crashes on a wide character repeated
// from the last column, so a repeat of anything but ASCII is written out
// instead; and it mishandles UTF-8 cut short and C1 controls sent in
// UTF-8, so only whole characters reach it, C1 controls not at all. The
// state carries across batches, as a sequence may be split between reads.
#pragma once

#include <string>
#include <string_view>

namespace pc::resident {

class CsiLimiter {
public:
    static constexpr int MAX_ARGUMENTS = 16;
    static constexpr int MAX_REPEAT = 1 << 16;

    // Appends `bytes` to `out`, less the surplus arguments.
    void filter(std::string_view bytes, std::string& out);
    // Between sequences, and no UTF-8 character held half-way.
    bool at_ground() const { return state_ == State::Ground && text_left_ == 0; }

private:
    bool repeat(std::string& out) const;
    bool text(unsigned char b, std::string& out);

    enum class State { Ground, Escape, EscapeIntermediate, String, Csi, Dropping };
    State state_ = State::Ground;
    int separators_ = 0;
    bool ascii_last_ = false; // the last character printed is plain ASCII
    bool plain_csi_ = true; // no private marker or intermediate so far
    int count_ = 0;         // a repeat's count, as far as it has come
    std::string last_;      // the last character printed, in UTF-8
    std::string text_;      // a UTF-8 character held on its way
    int text_left_ = 0;     // bytes it still needs
};

} // namespace pc::resident
