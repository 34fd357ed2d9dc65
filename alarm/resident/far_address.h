// Far addresses (segment and offset) and the memory they point into. Module
// headers and their identification texts are reached through a FarBytes, so
// that another copy of the manager, in another program, can read and link
// them: on a PC that is the first megabyte, on Linux shared segments.
#pragma once

#include <compare>
#include <cstdint>

namespace pingal::resident {

struct FarAddress {
    uint16_t offset = 0;
    uint16_t segment = 0;

    bool null() const { return offset == 0 && segment == 0; }
    FarAddress plus(uint16_t n) const { return {uint16_t(offset + n), segment}; }
    uint32_t key() const { return (uint32_t(segment) << 16) | offset; }
    friend auto operator<=>(const FarAddress&, const FarAddress&) = default;
};

class FarBytes {
public:
    virtual ~FarBytes() = default;
    virtual uint8_t read(FarAddress at) const = 0;
    virtual void write(FarAddress at, uint8_t value) = 0;

    uint16_t read_word(FarAddress at) const
    {
        return uint16_t(read(at) | (read(at.plus(1)) << 8));
    }
    void write_word(FarAddress at, uint16_t value)
    {
        write(at, uint8_t(value & 0xFF));
        write(at.plus(1), uint8_t(value >> 8));
    }
    // Stored offset first, then segment, as the processor keeps them.
    FarAddress read_far(FarAddress at) const { return {read_word(at), read_word(at.plus(2))}; }
    void write_far(FarAddress at, FarAddress value)
    {
        write_word(at, value.offset);
        write_word(at.plus(2), value.segment);
    }
};

} // namespace pingal::resident
