// Dropping the surplus arguments of over-long control sequences.
#include "platform/resident/csi_limiter.h"

#include "platform/resident/tracked_cell.h"

namespace pc::resident {

namespace {

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_separator(unsigned char b) { return b == ';' || b == ':'; }
// Only plain ASCII counts as surely printed: a UTF-8 sequence cut short by
// a control prints nothing.
bool is_printable(unsigned char b) { return b >= 0x20 && b < 0x7F; }
// Controls that a terminal carries out in the middle of a sequence
// without ending it (ESC, CAN and SUB do end it).
// Bytes above 127 inside an escape sequence are dropped by libvterm, which
// goes on with the sequence.
bool is_c0_inside(unsigned char b)
{
    return (b < 0x20 && b != 0x1B && b != 0x18 && b != 0x1A) || b >= 0x80;
}

// A final byte that libvterm takes as the end of a sequence and ignores.
constexpr char IGNORED_FINAL = '~';

} // namespace

// Follows which character was printed last, as far as its width goes:
// anything this cannot tell leaves the last guess as it was, and a
// character from the start of Unicode (U+0300 and above may combine) is
// narrow.
void CsiLimiter::text(unsigned char b)
{
    if (b < 0x80) {
        // libvterm carries a cut-short sequence across controls.
        if (is_printable(b)) {
            utf8_pending_ = 0;
            printed_ = true;
            maybe_wide_ = false;
        }
    } else if (b < 0xC0) {
        if (utf8_pending_ == 0) {
            maybe_wide_ = true; // it may finish a sequence this lost
            return;
        }
        utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3Fu);
        if (--utf8_pending_ > 0)
            return;
        if (utf8_cp_ < 0x300)
            maybe_wide_ = false;
        else if (vterm_width(utf8_cp_) == 2)
            maybe_wide_ = true;
    } else if (b < 0xE0) {
        utf8_pending_ = 1;
        utf8_cp_ = b & 0x1Fu;
    } else if (b < 0xF0) {
        utf8_pending_ = 2;
        utf8_cp_ = b & 0x0Fu;
    } else if (b < 0xF8) {
        utf8_pending_ = 3;
        utf8_cp_ = b & 0x07u;
    } else {
        utf8_pending_ = 0;
        maybe_wide_ = true;
    }
}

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
            else
                text(b);
            break;
        case State::LeadC2:
            if (b != 0x9B) {
                text(0xC2);
                text(b);
            }
            state_ = b == 0x9B ? State::Csi : State::Ground;
            separators_ = 0;
            plain_csi_ = true;
            if (b == 0x1B)
                state_ = State::Escape;
            break;
        case State::Escape:
            separators_ = 0;
            plain_csi_ = true;
            if (is_c0_inside(b))
                break; // carried out, and the sequence goes on
            if (b == '[')
                state_ = State::Csi;
            else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_')
                state_ = State::String; // OSC, DCS and the like: text that is not shown
            else if (b >= 0x20 && b <= 0x2F)
                state_ = State::EscapeIntermediate; // e.g. ESC ( 0
            else if (b != 0x1B)
                state_ = State::Ground;
            break;
        case State::EscapeIntermediate:
            // libvterm opens a CSI, OSC or DCS on its introducer even after
            // intermediates (ESC / [ is a CSI to it), so the limits hold there too.
            if (is_c0_inside(b))
                break;
            if (b == 0x1B)
                state_ = State::Escape;
            else if (b == '[')
                state_ = State::Csi;
            else if (b == ']' || b == 'P')
                state_ = State::String;
            else if (b >= 0x30 && b <= 0x7E)
                state_ = State::Ground;
            break;
        case State::String:
            if (b == 0x1B)
                state_ = State::Escape; // ESC then backslash ends it
            else if (b == 0x07 || b == 0x18 || b == 0x1A)
                state_ = State::Ground;
            break;
        case State::Csi:
        case State::Dropping:
            if (b == 0x1B) {
                state_ = State::Escape;
            } else if (b >= 0x80) {
                maybe_wide_ = true; // libvterm prints it: of what width is not followed
            } else if (b == 0x18 || b == 0x1A) {
                state_ = State::Ground; // CAN and SUB abandon the sequence
            } else if (is_final(b)) {
                state_ = State::Ground;
                if (b == 'b' && plain_csi_ && (!printed_ || maybe_wide_)) {
                    out.push_back(IGNORED_FINAL);
                    keep = false;
                }
            } else if (b >= 0x20 && b <= 0x3F) {
                if (b >= 0x3C || b <= 0x2F)
                    plain_csi_ = false; // private marker or intermediate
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
