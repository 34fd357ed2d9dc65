// Recognising SideKick, an outside resident program, by the bytes around
// its timer handler, and the one-byte change that lets this manager run
// beside it: a conditional jump after its 5-byte pattern becomes a plain
// jump. Works on a copy of the code; the caller writes the changes back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pingal::resident {

constexpr std::size_t SIDEKICK_SIGNATURE_SIZE = 4; // "SKBI" just before the handler
constexpr std::array<uint8_t, 4> SIDEKICK_SIGNATURE = {0x53, 0x4B, 0x42, 0x49};
constexpr std::array<uint8_t, 5> SIDEKICK_PATTERN = {0x1F, 0x8C, 0xCB, 0x3B, 0xC3};
constexpr int SIDEKICK_POSITIONS = 101;
constexpr uint8_t JUMP_IF_EQUAL = 0x74;
constexpr uint8_t JUMP_SHORT = 0xEB;
// Bytes of code the test may look at, from the handler's start.
constexpr std::size_t SIDEKICK_CODE_SPAN = SIDEKICK_POSITIONS + SIDEKICK_PATTERN.size() + 1;

struct SidekickScan {
    bool signature = false;           // SideKick's timer handler is in place
    std::vector<std::size_t> patches; // offsets from the handler of bytes to make EBh
    // SideKick is there and could not be adapted.
    bool found() const { return signature && patches.empty(); }
};

// image: the 4 bytes before the handler, then its code. A short image
// (none at all where no such program can be present) finds nothing
// beyond its end.
SidekickScan scan_sidekick(std::span<const uint8_t> image);

} // namespace pingal::resident
