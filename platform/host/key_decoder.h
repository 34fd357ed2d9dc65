// Turns the bytes a terminal sends into PC key events: the BIOS key word
// (scan code high, character low) and the shift state that went with it.
// Table-driven; accepts the union of xterm, tmux/screen and Linux console
// forms. It never blocks: feed() says whether the bytes so far make a key,
// might still become one, or cannot.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pc {

struct KeyEvent {
    uint16_t word = 0;   // BIOS key word
    uint8_t shift = 0;   // shift-state bits (pc::shift)
};

enum class DecodeResult {
    Accepted, // a key was decoded; `consumed` bytes were used
    Partial,  // the bytes are a prefix of a longer sequence; wait for more
    Rejected, // the bytes are not a key; `consumed` bytes should be dropped
};

struct Decoded {
    DecodeResult result = DecodeResult::Rejected;
    KeyEvent key;
    std::size_t consumed = 0;
    bool is_key = true; // false for reports to drop (mouse, focus)
};

// Decode the first key in `bytes`. With `at_timeout` true, a lone ESC (or
// another prefix) that has waited long enough is taken as it stands
// (ESC alone is the Esc key).
Decoded decode_key(std::string_view bytes, bool at_timeout = false);

} // namespace pc
