// Keeps control sequences within what libvterm 0.1.4 can parse: it crashes
// on a CSI with more than 16 arguments, so the arguments past the 16th are
// dropped before the child's output reaches it; it loops for ever on a
// repeat (CSI b) before any character has been printed, and crashes on a
// wide character repeated from the last column, so a repeat of anything
// but ASCII is written out instead; and it takes C1 controls sent in
// UTF-8 for text of a negative width, which crashes it in insert mode, so
// they are dropped (U+009B becomes ESC [). The state carries across
// batches, as a sequence may be split between two reads.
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
    // Between sequences, and not after a byte that may begin a C1 control.
    bool at_ground() const { return state_ == State::Ground; }

private:
    bool repeat(std::string& out) const;
    void note_text(unsigned char b);
    void cut_text();

    enum class State { Ground, Escape, EscapeIntermediate, String, Csi, Dropping, LeadC2 };
    State state_ = State::Ground;
    int separators_ = 0;
    bool ascii_last_ = false; // the last character printed is plain ASCII
    bool plain_csi_ = true; // no private marker or intermediate so far
    int count_ = 0;         // a repeat's count, as far as it has come
    std::string last_;      // the last character printed, in UTF-8
    std::string text_;      // a UTF-8 character on its way
    int text_left_ = 0;     // bytes it still needs
};

} // namespace pc::resident
