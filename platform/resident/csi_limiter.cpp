// Dropping the surplus arguments of over-long control sequences.
#include "platform/resident/csi_limiter.h"

namespace pc::resident {

namespace {

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_separator(unsigned char b) { return b == ';' || b == ':'; }

} // namespace

void CsiLimiter::filter(std::string_view bytes, std::string& out)
{
    out.reserve(out.size() + bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        bool keep = true;
        switch (state_) {
        case State::Ground:
            if (b == 0x1B)
                state_ = State::Escape;
            else if (b == 0xC2)
                state_ = State::LeadC2; // U+009B is CSI as well
            break;
        case State::LeadC2:
            state_ = b == 0x9B ? State::Csi : State::Ground;
            separators_ = 0;
            if (b == 0x1B)
                state_ = State::Escape;
            break;
        case State::Escape:
            state_ = b == '[' ? State::Csi : (b == 0x1B ? State::Escape : State::Ground);
            separators_ = 0;
            break;
        case State::Csi:
        case State::Dropping:
            if (b == 0x1B) {
                state_ = State::Escape;
            } else if (b == 0x18 || b == 0x1A) {
                state_ = State::Ground; // CAN and SUB abandon the sequence
            } else if (is_final(b)) {
                state_ = State::Ground;
            } else if (b >= 0x20 && b <= 0x3F) {
                if (is_separator(b) && ++separators_ >= MAX_ARGUMENTS)
                    state_ = State::Dropping;
                // Parameters and intermediates past the limit go; the
                // final byte still ends the sequence.
                keep = state_ != State::Dropping || (b >= 0x20 && b <= 0x2F);
            }
            break;
        }
        if (keep)
            out.push_back(ch);
    }
}

} // namespace pc::resident
