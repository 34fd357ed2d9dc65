// Keeps control sequences within what libvterm 0.1.4 can parse: it crashes
// on a CSI with more than 16 arguments, so the arguments past the 16th are
// dropped before the child's output reaches it. The state carries across
// batches, as a sequence may be split between two reads.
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
    enum class State { Ground, Escape, Csi, Dropping, LeadC2 };
    State state_ = State::Ground;
    int separators_ = 0;
};

} // namespace pc::resident
