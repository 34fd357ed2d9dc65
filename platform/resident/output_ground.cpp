// The child's output stream followed byte by byte, after ECMA-48 and the
// DEC parser diagram: only the shape of sequences matters here, not their
// meaning.
#include "platform/resident/output_ground.h"

namespace pc::resident {

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t BEL = 0x07;
constexpr uint8_t CAN = 0x18;
constexpr uint8_t SUB = 0x1A;

bool ends_sequence_abruptly(uint8_t b)
{
    return b == CAN || b == SUB;
}

} // namespace

std::size_t OutputGround::feed(std::string_view bytes, bool stop_at_ground)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool was_ground = at_ground();
        step(uint8_t(bytes[i]));
        if (stop_at_ground && !was_ground && at_ground())
            return i + 1;
    }
    return bytes.size();
}

void OutputGround::step(uint8_t b)
{
    switch (state_) {
    case State::Ground:
        step_ground(b);
        return;
    case State::Escape:
        step_escape(b);
        return;
    case State::EscIntermed:
        if (b == ESC)
            state_ = State::Escape;
        else if (b >= 0x30 && b <= 0x7E)
            state_ = State::Ground;
        else if (ends_sequence_abruptly(b))
            state_ = State::Ground;
        return;
    case State::Csi:
        if (b == ESC)
            state_ = State::Escape;
        else if ((b >= 0x40 && b <= 0x7E) || ends_sequence_abruptly(b))
            state_ = State::Ground;
        return;
    case State::String:
        if (b == ESC)
            state_ = State::StringEscape;
        else if (b == BEL || ends_sequence_abruptly(b))
            state_ = State::Ground;
        return;
    case State::StringEscape:
        // ESC \ ends the string; any other ESC sequence cancels it and starts anew.
        if (b == '\\')
            state_ = State::Ground;
        else
            step_escape(b);
        return;
    }
}

void OutputGround::step_ground(uint8_t b)
{
    if (utf8_left_ > 0) {
        if ((b & 0xC0) == 0x80) {
            --utf8_left_;
            return;
        }
        utf8_left_ = 0; // a broken character: the terminal shows U+FFFD and goes on
    }
    if (b == ESC)
        state_ = State::Escape;
    else if (b >= 0xC2 && b <= 0xDF)
        utf8_left_ = 1;
    else if (b >= 0xE0 && b <= 0xEF)
        utf8_left_ = 2;
    else if (b >= 0xF0 && b <= 0xF4)
        utf8_left_ = 3;
}

void OutputGround::step_escape(uint8_t b)
{
    utf8_left_ = 0;
    if (b == '[')
        state_ = State::Csi;
    else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_')
        state_ = State::String;
    else if (b == ESC)
        state_ = State::Escape;
    else if (b >= 0x20 && b <= 0x2F)
        state_ = State::EscIntermed;
    else if (b >= 0x30 && b <= 0x7E)
        state_ = State::Ground;
    else if (ends_sequence_abruptly(b))
        state_ = State::Ground;
    // other controls inside an escape are carried out and the escape goes on
}

} // namespace pc::resident
