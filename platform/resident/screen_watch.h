// What the host follows of the child's screen by itself, beside the
// tracker: which screen the child is on (main or alternate), and whether
// the screen it is on has been made whole again since a given moment
// (cleared with CSI 2 J, reset with ESC c, or a fresh alternate screen
// with mode 1049), after which a tracker started at that moment holds the
// terminal's cells. Only escape sequences are read: text goes by with a
// memchr, so that the relay hardly pays for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::resident {

class ScreenWatch {
public:
    void feed(std::string_view bytes);
    bool alt_screen() const { return alt_; }
    // Neither screen is known from now on (a tracker starts afresh).
    void forget() { known_[0] = known_[1] = false; }
    // The screen the child is on has been renewed since forget().
    bool known() const { return known_[alt_ ? 1 : 0]; }

private:
    enum class State : uint8_t { Ground, Escape, Csi };
    static constexpr std::size_t MAX_PARAMS = 32;

    void step(uint8_t b);
    void finish(uint8_t final);
    void set_private_modes(bool on);

    State state_ = State::Ground;
    std::string params_;
    bool intermediate_ = false;
    bool alt_ = false;
    bool known_[2] = {true, true};
};

} // namespace pc::resident
