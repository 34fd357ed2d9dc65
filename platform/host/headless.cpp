// Headless host: scripted keys in, video memory read back.
#include "platform/host/headless.h"

#include <cctype>

namespace pc {

namespace {

// Scan codes of the US layout, indexed by ASCII letter or digit.
constexpr uint8_t LETTER_SCAN[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
constexpr uint8_t DIGIT_SCAN[10] = {0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A};

} // namespace

// Builds the word as scan code in the high byte and character in the low byte, e.g. 'B' looks up
// LETTER_SCAN['b' - 'a'] = 0x30 and gives 0x3042.
uint16_t key_word_for_char(uint8_t ch)
{
    switch (ch) {
    case 13:
        return 0x1C0D;
    case 27:
        return 0x011B;
    case 8:
        return 0x0E08;
    case 9:
        return 0x0F09;
    case ' ':
        return 0x3920;
    default:
        break;
    }
    if (std::isalpha(ch))
        return uint16_t(LETTER_SCAN[std::tolower(ch) - 'a'] << 8 | ch);
    // Codes 8, 9 and 13 fall in this range but were taken by the switch above, so they get their
    // own keys' words, not Ctrl with a letter.
    if (ch >= 1 && ch <= 26)
        return uint16_t(LETTER_SCAN[ch - 1] << 8 | ch);
    if (std::isdigit(ch))
        return uint16_t(DIGIT_SCAN[ch - '0'] << 8 | ch);
    return ch; // other characters: scan code 0 is good enough for our programs
}

void HeadlessHost::type_word(uint16_t word, uint8_t shift_flags)
{
    script_.push_back({word, shift_flags});
}

void HeadlessHost::type_text(const std::string& text)
{
    for (char c : text)
        script_.push_back({key_word_for_char(uint8_t(c)), 0});
}

void HeadlessHost::pause_below_child(std::string_view text, uint8_t attr)
{
    pauses_.push_back({std::string(text), attr});
    for (;;) {
        if (script_.empty())
            throw InputExhausted();
        // Only the character byte is checked, so any queued word whose low byte is 13 or 28 ends
        // the pause.
        const auto ch = uint8_t(script_.front().word & 0xFF);
        script_.pop_front();
        if (ch == 13 || ch == 28)
            return;
    }
}

void HeadlessHost::present(Machine&)
{
    ++presents_;
}

void HeadlessHost::wait_input(Machine& m, int timeout_ms)
{
    // Deliver one key at a time, as a typist would.
    if (!script_.empty()) {
        Key k = script_.front();
        script_.pop_front();
        m.push_key(k.word, k.shift);
        return;
    }
    // An empty script with a zero or negative timeout is a poll and returns without keys; a real
    // wait could never be answered, so it throws.
    if (timeout_ms > 0)
        throw InputExhausted();
}

void HeadlessHost::tone(unsigned hz)
{
    // Tones are stamped 0 until set_clock gives a clock.
    tones_.push_back({clock_ ? clock_->monotonic_ms() : 0, hz});
}

void HeadlessHost::resume(Machine& m)
{
    present(m);
}

std::string screen_row(const Machine& m, int row)
{
    std::string s;
    for (int c = 0; c < m.screen_columns(); ++c)
        s.push_back(char(screen_char(m, row, c)));
    return s;
}

uint8_t screen_char(const Machine& m, int row, int col)
{
    // Each cell is two bytes, character then attribute: row 1, column 2 on 80 columns is offset
    // (80 + 2) * 2 = 164.
    return m.mem().peek(m.screen_segment(), uint16_t((row * m.screen_columns() + col) * 2));
}

uint8_t screen_attr(const Machine& m, int row, int col)
{
    return m.mem().peek(m.screen_segment(), uint16_t((row * m.screen_columns() + col) * 2 + 1));
}

std::string screen_dump(const Machine& m)
{
    std::string s;
    for (int r = 0; r < m.screen_rows(); ++r) {
        s += screen_row(m, r);
        s += '\n';
    }
    return s;
}

} // namespace pc
