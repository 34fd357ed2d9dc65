// The PC's first megabyte as programs see it: conventional memory, the BIOS
// data area at 0040h, ROM at F000h, and the video window B000h-BFFFFh, which
// is delegated to a VideoRam so that a resident host can show another
// program's screen through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

constexpr uint32_t linear(uint16_t seg, uint16_t off)
{
    return (uint32_t(seg) << 4) + off;
}

constexpr uint16_t SEG_BIOS_DATA = 0x0040;
constexpr uint16_t SEG_MONO = 0xB000;
constexpr uint16_t SEG_COLOUR = 0xB800;
constexpr uint32_t VIDEO_WINDOW_START = 0xB0000;
constexpr uint32_t VIDEO_WINDOW_SIZE = 0x10000;

// Offsets in the BIOS data area (segment 0040h).
namespace bda {
constexpr uint16_t EQUIPMENT = 0x10;      // word; bits 4-5 initial video
constexpr uint16_t SHIFT_FLAGS = 0x17;    // byte
constexpr uint16_t VIDEO_MODE = 0x49;     // byte
constexpr uint16_t COLUMNS = 0x4A;        // word
constexpr uint16_t PAGE_SIZE = 0x4C;      // word
constexpr uint16_t PAGE_OFFSET = 0x4E;    // word
constexpr uint16_t CURSOR_POS = 0x50;     // 8 words, column low, row high
constexpr uint16_t CURSOR_TYPE = 0x60;    // word, start high, end low
constexpr uint16_t ACTIVE_PAGE = 0x62;    // byte
constexpr uint16_t CRT_PORT = 0x63;       // word
constexpr uint16_t TICKS = 0x6C;          // dword
constexpr uint16_t MIDNIGHT = 0x70;       // byte
constexpr uint16_t ROWS_MINUS_1 = 0x84;   // byte
constexpr uint16_t CHAR_HEIGHT = 0x85;    // word
constexpr uint16_t EGA_INFO = 0x87;       // byte
constexpr uint16_t EGA_SWITCHES = 0x88;   // byte
} // namespace bda

// What sits behind the video window. Offsets are relative to B000:0000.
class VideoRam {
public:
    virtual ~VideoRam() = default;
    virtual uint8_t read(uint32_t offset) const = 0;
    virtual void write(uint32_t offset, uint8_t value) = 0;
};

// Ordinary display memory: 64 KiB of bytes and a note of which 32-byte
// stretches changed since the host last drew it, so that the host reads
// back only the rows that changed.
class PlainVideoRam : public VideoRam {
public:
    static constexpr uint32_t DIRTY_CHUNK = 32;

    PlainVideoRam()
    {
        bytes_.fill(0);
        chunks_.fill(~uint64_t(0));
    }
    uint8_t read(uint32_t offset) const override { return bytes_[offset & 0xFFFF]; }
    void write(uint32_t offset, uint8_t value) override
    {
        offset &= 0xFFFF;
        uint8_t& cell = bytes_[offset];
        if (cell != value) {
            cell = value;
            uint32_t chunk = offset / DIRTY_CHUNK;
            chunks_[chunk / 64] |= uint64_t(1) << (chunk % 64);
        }
    }
    bool dirty() const
    {
        for (uint64_t word : chunks_)
            if (word != 0)
                return true;
        return false;
    }
    // Whether any byte in [offset, offset + length) changed; a range that
    // runs past the window counts as changed.
    bool dirty(uint32_t offset, uint32_t length) const
    {
        if (length == 0)
            return false;
        if (offset >= VIDEO_WINDOW_SIZE || length > VIDEO_WINDOW_SIZE - offset)
            return true;
        for (uint32_t c = offset / DIRTY_CHUNK; c <= (offset + length - 1) / DIRTY_CHUNK; ++c)
            if (chunks_[c / 64] & (uint64_t(1) << (c % 64)))
                return true;
        return false;
    }
    void clean() { chunks_.fill(0); }
    // All 64 KiB at once, for a host that copies whole rows.
    const std::array<uint8_t, VIDEO_WINDOW_SIZE>& bytes() const { return bytes_; }

private:
    static constexpr std::size_t CHUNK_WORDS = VIDEO_WINDOW_SIZE / DIRTY_CHUNK / 64;

    std::array<uint8_t, VIDEO_WINDOW_SIZE> bytes_{};
    std::array<uint64_t, CHUNK_WORDS> chunks_{}; // one bit per chunk; all set at first
};

class Memory {
public:
    explicit Memory(VideoRam& video) : ram_(0x100000, 0), video_(&video) {}

    uint8_t peek(uint16_t seg, uint16_t off) const { return read(linear(seg, off)); }
    uint16_t peekw(uint16_t seg, uint16_t off) const
    {
        return uint16_t(peek(seg, off) | (peek(seg, uint16_t(off + 1)) << 8));
    }
    void poke(uint16_t seg, uint16_t off, uint8_t v) { write(linear(seg, off), v); }
    void pokew(uint16_t seg, uint16_t off, uint16_t v)
    {
        poke(seg, off, uint8_t(v & 0xFF));
        poke(seg, uint16_t(off + 1), uint8_t(v >> 8));
    }

    uint8_t read(uint32_t addr) const
    {
        addr &= 0xFFFFF;
        if (in_video(addr))
            return video_->read(addr - VIDEO_WINDOW_START);
        return ram_[addr];
    }
    void write(uint32_t addr, uint8_t v)
    {
        addr &= 0xFFFFF;
        if (in_video(addr))
            video_->write(addr - VIDEO_WINDOW_START, v);
        else
            ram_[addr] = v;
    }

    VideoRam& video() { return *video_; }
    const VideoRam& video() const { return *video_; }
    void set_video(VideoRam& video) { video_ = &video; }

private:
    static bool in_video(uint32_t addr)
    {
        return addr >= VIDEO_WINDOW_START && addr < VIDEO_WINDOW_START + VIDEO_WINDOW_SIZE;
    }

    std::vector<uint8_t> ram_;
    VideoRam* video_;
};

} // namespace pc
