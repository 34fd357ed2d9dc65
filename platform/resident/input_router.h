// The bytes the user's terminal sends, sorted for the host: keys (decoded
// into BIOS key words, with the bytes that made them, so a key nobody
// takes reaches the child as typed), mouse and focus reports, and the
// terminal's replies to the child's queries (cursor position, device
// attributes, mode and string reports), which belong to the child even
// while a resident procedure owns the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/key_decoder.h"

namespace pc::resident {

struct InputItem {
    enum class Kind : uint8_t {
        Key,    // key holds the decoded key
        Report, // mouse or focus report
        Reply,  // the terminal answering a query
        Other,  // bytes that are no key we know
    };
    Kind kind = Kind::Other;
    KeyEvent key;
    std::string bytes;
    // Inside a bracketed paste: text, never a hot key. The marks that open
    // and close the paste are Other.
    bool pasted = false;
};

// Whether the bytes start with a complete terminal reply; its length, or 0.
// Partial replies give 0 with *incomplete set.
std::size_t reply_length(std::string_view bytes, bool* incomplete = nullptr);

class InputRouter {
public:
    void add(std::string_view bytes, uint64_t now_ms);
    // The next item, or nothing while the bytes so far may still grow
    // into a longer sequence (until the Esc wait has passed).
    std::optional<InputItem> next(uint64_t now_ms);
    // Milliseconds until held bytes are taken as they stand; -1: none held.
    int wait_ms(uint64_t now_ms) const;
    bool empty() const { return pending_.empty(); }

private:
    std::optional<InputItem> paste_mark();

    std::string pending_;
    uint64_t since_ = 0; // when the held bytes stopped growing into something
    bool in_paste_ = false;
};

} // namespace pc::resident
