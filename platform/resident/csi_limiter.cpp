// Dropping the surplus arguments of over-long control sequences.
#include "platform/resident/csi_limiter.h"

#include <algorithm>

namespace pc::resident {

namespace {

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_separator(unsigned char b) { return b == ';' || b == ':'; }
// Only plain ASCII counts as surely printed: a UTF-8 sequence cut short by
// a control prints nothing.
bool is_printable(unsigned char b) { return b >= 0x20 && b < 0x7F; }
// Controls that a terminal carries out in the middle of a sequence
// without ending it (ESC, CAN and SUB do end it).
// Bytes above 127 and DEL inside an escape sequence are dropped by
// libvterm, which goes on with the sequence.
bool is_c0_inside(unsigned char b)
{
    return (b < 0x20 && b != 0x1B && b != 0x18 && b != 0x1A) || b >= 0x7F;
}

// A final byte that libvterm takes as the end of a sequence and ignores.
constexpr char IGNORED_FINAL = '~';

} // namespace

void CsiLimiter::filter(std::string_view bytes, std::string& out)
{
    out.reserve(out.size() + bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        bool keep = true;
        switch (state_) {
        case State::Ground:
            if (b == 0x1B) {
                cut_text();
                state_ = State::Escape;
            } else if (b == 0xC2) {
                state_ = State::LeadC2; // held until it is known not to be a C1 control
                keep = false;
            } else {
                note_text(b);
            }
            break;
        case State::LeadC2:
            separators_ = 0;
            count_ = 0;
            plain_csi_ = true;
            keep = false;
            state_ = State::Ground;
            if (b == 0x9B) {
                out += "\x1b["; // U+009B is CSI
                state_ = State::Csi;
            } else if (b == 0xC2) {
                out.push_back('\xC2'); // a lead cut short, and another
                state_ = State::LeadC2;
            } else if (b < 0x80 || b > 0x9F) {
                out.push_back('\xC2');
                note_text(0xC2);
                if (b == 0x1B) {
                    cut_text();
                    state_ = State::Escape;
                } else {
                    note_text(b);
                }
                keep = true;
            } // other C1 controls in UTF-8 are dropped: libvterm takes them for text
            break;
        case State::Escape:
            separators_ = 0;
            count_ = 0;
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
            } else if (b == 0x18 || b == 0x1A) {
                state_ = State::Ground; // CAN and SUB abandon the sequence
            } else if (is_final(b)) {
                state_ = State::Ground;
                if (b == 'b' && plain_csi_)
                    keep = repeat(out);
            } else if (b >= 0x20 && b <= 0x3F) {
                if (b >= '0' && b <= '9' && separators_ == 0)
                    count_ = std::min(count_ * 10 + (b - '0'), MAX_REPEAT);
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

// A repeat (CSI n b) reaches libvterm only when it repeats a plain ASCII
// character: before any, it loops for ever, and a wide character repeated
// from the last column makes it write outside the screen. Another
// character is written out n times instead; after bytes that are not
// clean UTF-8 (which libvterm may piece together otherwise) the repeat
// is dropped. False: the final byte is taken.
bool CsiLimiter::repeat(std::string& out) const
{
    if (ascii_last_)
        return true;
    out.push_back(IGNORED_FINAL);
    for (int i = 0; !last_.empty() && i < std::max(count_, 1); ++i)
        out += last_;
    return false;
}

// Follows the characters the child prints, so that a repeat knows the last.
void CsiLimiter::note_text(unsigned char b)
{
    const bool continuation = b >= 0x80 && b <= 0xBF;
    if (continuation && text_left_ > 0) {
        text_.push_back(char(b));
        if (--text_left_ == 0)
            last_ = text_;
        return;
    }
    if (b < 0x20 || b == 0x7F) {
        cut_text(); // a control: the last character stays, unless it was cut short
        return;
    }
    ascii_last_ = false;
    last_.clear();
    text_left_ = 0;
    if (b < 0x80) {
        ascii_last_ = is_printable(b);
    } else if (b >= 0xC2 && b <= 0xF4) {
        text_.assign(1, char(b));
        text_left_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    }
}

// A character on its way cut short prints something libvterm decides.
void CsiLimiter::cut_text()
{
    if (text_left_ == 0)
        return;
    ascii_last_ = false;
    last_.clear();
    text_left_ = 0;
}

} // namespace pc::resident
