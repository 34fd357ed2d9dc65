// The SideKick test on a copy of the timer handler's code.
#include "alarm/resident/sidekick.h"

#include <algorithm>

namespace pingal::resident {

namespace {

bool pattern_at(std::span<const uint8_t> code, std::size_t pos)
{
    // A match that would run past the end of the code counts as no match.
    if (pos + SIDEKICK_PATTERN.size() > code.size())
        return false;
    return std::equal(SIDEKICK_PATTERN.begin(), SIDEKICK_PATTERN.end(), code.begin() + long(pos));
}

} // namespace

SidekickScan scan_sidekick(std::span<const uint8_t> image)
{
    SidekickScan scan;
    // An image too short for the signature, as from a platform that cannot see code, yields no
    // patches.
    if (image.size() < SIDEKICK_SIGNATURE_SIZE)
        return scan;
    scan.signature = std::equal(SIDEKICK_SIGNATURE.begin(), SIDEKICK_SIGNATURE.end(), image.begin());
    if (!scan.signature)
        return scan;
    // Patch offsets are counted from the first byte after the signature.
    auto code = image.subspan(SIDEKICK_SIGNATURE_SIZE);
    std::size_t pos = 0;
    for (int n = 0; n < SIDEKICK_POSITIONS; ++n) {
        if (pattern_at(code, pos)) {
            pos += SIDEKICK_PATTERN.size();
            // Records the byte right after the pattern when it is a conditional jump, or already a
            // short jump.
            if (pos < code.size() && (code[pos] == JUMP_IF_EQUAL || code[pos] == JUMP_SHORT))
                scan.patches.push_back(pos);
        }
        ++pos;
    }
    return scan;
}

} // namespace pingal::resident
