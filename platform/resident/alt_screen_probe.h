// Whether the terminal keeps an alternate screen (mode 1049) that a box
// can be drawn on, asked of the terminal itself once: the cursor is moved
// to two different places on the alternate screen and the terminal is asked
// where it is after each return to the main screen. A terminal that keeps
// the main screen and its cursor answers the same place twice; one that
// ignores the mode (the Linux console, GNU screen without altscreen, tmux
// with alternate-screen off) answers the two places it was moved to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::resident {

class AltScreenProbe {
public:
    // How long a terminal may take to answer before the answer is taken as no.
    static constexpr int ANSWER_MS = 1500;

    // The bytes to send; they leave the cursor where it was.
    static std::string query();

    // Started at now_ms (the query has been sent).
    explicit AltScreenProbe(uint64_t now_ms) : until_(now_ms + ANSWER_MS) {}

    // Takes the probe's answers out of the terminal's input and returns the
    // rest (keys typed meanwhile). Bytes that may begin an answer are held
    // until they are complete.
    std::string take(std::string_view input, uint64_t now_ms);
    // Nothing more is awaited: the answer is known, or the time is up.
    bool done(uint64_t now_ms) const;
    // Held bytes once the time is up, to be passed on as input.
    std::string release();
    // The answer: true when the terminal keeps an alternate screen.
    bool keeps_alt_screen() const;

private:
    uint64_t until_;
    std::vector<std::pair<int, int>> answers_;
    std::string held_;
};

} // namespace pc::resident
