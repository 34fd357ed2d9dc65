// Where the child's output stands between the bytes of a control sequence:
// at ground (a byte written now would be shown as text or act as a control)
// or inside ESC, CSI, OSC/DCS/APC strings or a UTF-8 character. The host
// draws its own sequences only at ground, so they never land inside one of
// the child's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pc::resident {

class OutputGround {
public:
    // Follows the bytes; returns how many of them were taken up to and
    // including the first byte after which the stream is at ground again,
    // or all of them when it never is (stop_at_ground false: all of them).
    std::size_t feed(std::string_view bytes, bool stop_at_ground = false);
    bool at_ground() const { return state_ == State::Ground && utf8_left_ == 0; }
    // A control written now is carried out without breaking what the
    // stream is in: at ground, or inside an escape or control sequence
    // (not a string, which BEL would end, nor a UTF-8 character).
    bool controls_pass() const
    {
        return utf8_left_ == 0 && state_ != State::String && state_ != State::StringEscape;
    }

private:
    enum class State : uint8_t {
        Ground,
        Escape,       // after ESC
        EscIntermed,  // ESC with intermediates ( ESC ( B )
        Csi,          // CSI parameters and intermediates
        String,       // OSC, DCS, SOS, PM, APC: up to ST or BEL
        StringEscape, // ESC inside a string: ST is ESC backslash
    };

    void step(uint8_t b);
    void step_ground(uint8_t b);
    void step_escape(uint8_t b);

    State state_ = State::Ground;
    int utf8_left_ = 0;
};

} // namespace pc::resident
