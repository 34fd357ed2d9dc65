// Integers and strings as bytes for the tracker process's channel:
// little-endian and written one byte at a time, so that nothing depends on
// how the compiler lays out a struct. The reader checks every length
// against what is left and fails for good on the first short read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pc::resident {

// A buffer read from the front: `at` bytes of `buf` have been used. Frees
// them once all are used, or once they are more than half, so that the
// buffer neither grows without end nor is moved for every message.
inline void drop_used(std::string& buf, std::size_t& at)
{
    if (at == buf.size()) {
        buf.clear();
        at = 0;
    } else if (at > buf.size() / 2) {
        buf.erase(0, at);
        at = 0;
    }
}

class WireWriter {
public:
    explicit WireWriter(std::string& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(char(v)); }
    void u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out_.push_back(char((v >> (8 * i)) & 0xFF));
    }
    void bytes(std::string_view s)
    {
        u32(uint32_t(s.size()));
        out_.append(s);
    }

private:
    std::string& out_;
};

class WireReader {
public:
    explicit WireReader(std::string_view in) : in_(in) {}
    bool ok() const { return ok_; }
    void fail() { ok_ = false; }
    std::size_t left() const { return in_.size(); }

    uint8_t u8()
    {
        if (!take(1))
            return 0;
        auto v = uint8_t(in_[0]);
        in_.remove_prefix(1);
        return v;
    }
    uint32_t u32()
    {
        if (!take(4))
            return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t(uint8_t(in_[std::size_t(i)])) << (8 * i);
        in_.remove_prefix(4);
        return v;
    }
    std::string_view bytes()
    {
        uint32_t n = u32();
        if (!take(n))
            return {};
        std::string_view s = in_.substr(0, n);
        in_.remove_prefix(n);
        return s;
    }
    // A value that must lie in [lo, hi]: anything else spoils the read.
    uint32_t u32_in(uint32_t lo, uint32_t hi)
    {
        uint32_t v = u32();
        if (v < lo || v > hi)
            ok_ = false;
        return ok_ ? v : lo;
    }
    uint8_t u8_in(uint8_t lo, uint8_t hi)
    {
        uint8_t v = u8();
        if (v < lo || v > hi)
            ok_ = false;
        return ok_ ? v : lo;
    }

private:
    bool take(std::size_t n)
    {
        if (!ok_ || in_.size() < n)
            ok_ = false;
        return ok_;
    }

    std::string_view in_;
    bool ok_ = true;
};

} // namespace pc::resident
