// Dropping the surplus arguments of over-long control sequences.
#include "platform/resident/csi_limiter.h"

#include <algorithm>
#include <cstdint>

namespace pc::resident {

namespace {

bool is_final(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool is_separator(unsigned char b) { return b == ';' || b == ':'; }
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
            if (b == 0x1B)
                state_ = State::Escape;
            keep = text(b, out);
            break;
        case State::Escape:
            separators_ = 0;
            count_ = 0;
            plain_csi_ = true;
            if (is_c0_inside(b))
                break; // carried out, and the sequence goes on
            if (b == '[')
                state_ = State::Csi;
            else if (b == ']' || b == 'P')
                state_ = State::String; // OSC and DCS: text that is not shown (libvterm
                                        // prints what follows ESC X, ^ and _)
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
            else if (b == 0x18 || b == 0x1A)
                state_ = State::Ground;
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
            } else if (b >= 0x80) {
                // libvterm abandons a CSI on a byte above 127 and takes the
                // byte for the start of text, where a C1 continuation would
                // follow it as a control of negative width: the byte is
                // dropped, and a CAN ends the sequence for libvterm too.
                state_ = State::Ground;
                text_left_ = 0;
                out.push_back(0x18);
                keep = false;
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

// Characters reach libvterm only whole: a UTF-8 character is held until
// its last byte, and dropped when something else comes first. libvterm
// would keep it on its way across controls and sequences and then, when
// text cuts it short, store one code point more than the text has bytes,
// past the end of its array on the stack. It also takes U+0080-U+009F for
// text of a negative width, which crashes it in insert mode: those are
// dropped, and U+009B becomes ESC [ (CSI). Also follows the last
// character, for a repeat. False: the byte is not to be copied as it is.
bool CsiLimiter::text(unsigned char b, std::string& out)
{
    if (b >= 0x80 && b <= 0xBF && text_left_ > 0) {
        text_.push_back(char(b));
        if (--text_left_ > 0)
            return false;
        if (uint8_t(text_[0]) == 0xC2 && b <= 0x9F) {
            if (b == 0x9B) {
                out += "\x1b[";
                state_ = State::Csi;
                separators_ = 0;
                count_ = 0;
                plain_csi_ = true;
            }
            return false;
        }
        out += text_;
        last_ = text_;
        ascii_last_ = false;
        return false;
    }
    text_left_ = 0; // a character cut short is dropped
    if (b < 0x20 || b == 0x7F)
        return true; // a control: the last character stays the last
    ascii_last_ = b < 0x80;
    last_.clear();
    if (b >= 0xC0 && b <= 0xFD) { // libvterm knows leads of up to six bytes
        text_.assign(1, char(b));
        text_left_ = b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
        return false;
    }
    return true; // ASCII, or a byte shown as U+FFFD
}

} // namespace pc::resident
