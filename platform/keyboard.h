// The BIOS keyboard: a small buffer of key words (scan code high, character
// low) filled by the host, and the shift-state byte kept in the BIOS data area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

namespace pc {

// Bits of the shift-state byte at 0040:0017.
namespace shift {
constexpr uint8_t RIGHT_SHIFT = 0x01;
constexpr uint8_t LEFT_SHIFT = 0x02;
constexpr uint8_t CTRL = 0x04;
constexpr uint8_t ALT = 0x08;
constexpr uint8_t SCROLL_LOCK = 0x10;
constexpr uint8_t NUM_LOCK = 0x20;
constexpr uint8_t CAPS_LOCK = 0x40;
constexpr uint8_t INSERT = 0x80;
} // namespace shift

class KeyBuffer {
public:
    static constexpr std::size_t CAPACITY = 15; // as the BIOS's 32-byte ring

    bool push(uint16_t word)
    {
        if (keys_.size() >= CAPACITY)
            return false;
        keys_.push_back(word);
        return true;
    }
    std::optional<uint16_t> peek() const
    {
        if (keys_.empty())
            return std::nullopt;
        return keys_.front();
    }
    std::optional<uint16_t> pop()
    {
        auto k = peek();
        if (k)
            keys_.pop_front();
        return k;
    }
    bool empty() const { return keys_.empty(); }
    std::size_t size() const { return keys_.size(); }
    void clear() { keys_.clear(); }

private:
    std::deque<uint16_t> keys_;
};

} // namespace pc
