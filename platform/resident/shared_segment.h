// Memory that another program of the same user can reach by name: what a
// far address into a resident program's memory becomes on Linux (the
// shared block PINGAL.DAT points at, module headers). A POSIX shared-memory
// object of mode 0600; the creator removes the name when it lets go, and an
// opener refuses an object that another user owns or others may open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pc::resident {

class SharedSegment {
public:
    // Creates a new object (an old one of that name is replaced). Throws
    // std::system_error when it cannot.
    static SharedSegment create(const std::string& name, std::size_t size);
    // Maps an existing one; nothing when it is missing, not the user's,
    // or open to others.
    static std::optional<SharedSegment> open(const std::string& name);

    SharedSegment(SharedSegment&& other) noexcept;
    SharedSegment& operator=(SharedSegment&& other) noexcept;
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;
    ~SharedSegment();

    std::span<uint8_t> bytes() { return {data_, size_}; }
    std::span<const uint8_t> bytes() const { return {data_, size_}; }
    const std::string& name() const { return name_; }

private:
    SharedSegment(std::string name, uint8_t* data, std::size_t size, bool owner)
        : name_(std::move(name)), data_(data), size_(size), owner_(owner)
    {
    }
    void release();

    std::string name_;
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool owner_ = false;
};

// Held while a program of ours reads, changes and writes a segment back,
// so that two such changes never interleave: an advisory lock on the
// object itself. Without the object (it has gone) nothing is held.
class SegmentLock {
public:
    explicit SegmentLock(const std::string& name);
    ~SegmentLock();
    SegmentLock(const SegmentLock&) = delete;
    SegmentLock& operator=(const SegmentLock&) = delete;

private:
    int fd_ = -1;
};

// The name of segment `segment` of the resident program hosted by process
// host_pid, private to the user: "/qc-<uid>-<pid>-<segment in hex>".
std::string segment_name(long host_pid, uint16_t segment);

} // namespace pc::resident
