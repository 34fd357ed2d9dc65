// What PINGAL's procedures need from the resident-program manager: register
// a procedure or a hot key, request a run, unload the program, and reach a
// far address of another program (the shared block's mirror); and the
// shared block itself as other programs change it. The real manager lives
// in alarm/resident/; tests use RecordingManager.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pingal {

using Procedure = std::function<void()>;

class ResidentManager {
public:
    virtual ~ResidentManager() = default;
    // false when all entries are taken; handle receives the entry number.
    virtual bool register_proc(uint8_t& handle, Procedure proc) = 0;
    // key_word: shift state in the high byte, scan code in the low byte.
    virtual bool define_hot_key(uint16_t key_word, Procedure proc, bool uses_dos) = 0;
    // Ignored while the procedure is pending or running.
    virtual void request_proc(uint8_t handle, uint16_t ticks) = 0;
    // false when another resident program hooked a vector after us.
    virtual bool unload_program() = 0;
};

// Writes into another program's memory at segment:offset.
class FarMemory {
public:
    virtual ~FarMemory() = default;
    virtual void write(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) = 0;
};

struct SharedBlock;

// The shared block where other programs reach it. The table is what the
// block holds: a program may change it at any moment PINGAL is not inside
// a change of its own, so PINGAL reads it back before it looks and makes
// each change to the block as it stands.
class BlockLink {
public:
    virtual ~BlockLink() = default;
    // Takes what other programs may have changed: the mirror fields and
    // the table.
    virtual void pull(SharedBlock& b) = 0;
    // Puts everything but the mirror fields into the block.
    virtual void push(const SharedBlock& b) = 0;
    // While held, no other program of ours changes the block.
    virtual void lock() = 0;
    virtual void unlock() = 0;
};

// A manager that only records what was asked of it.
class RecordingManager : public ResidentManager {
public:
    struct Request {
        uint8_t handle;
        uint16_t ticks;
        friend bool operator==(const Request&, const Request&) = default;
    };

    bool register_proc(uint8_t& handle, Procedure proc) override
    {
        procs.push_back(std::move(proc));
        handle = uint8_t(procs.size());
        return true;
    }
    bool define_hot_key(uint16_t key_word, Procedure proc, bool) override
    {
        hot_keys.push_back(key_word);
        uint8_t handle = 0;
        return register_proc(handle, std::move(proc));
    }
    void request_proc(uint8_t handle, uint16_t ticks) override
    {
        requests.push_back({handle, ticks});
    }
    bool unload_program() override
    {
        ++unload_calls;
        return unload_succeeds;
    }

    std::vector<Procedure> procs;
    std::vector<uint16_t> hot_keys;
    std::vector<Request> requests;
    int unload_calls = 0;
    bool unload_succeeds = true;
};

// Far memory that keeps every write for a test to look at.
class RecordingFarMemory : public FarMemory {
public:
    struct Write {
        uint16_t segment;
        uint16_t offset;
        std::vector<uint8_t> bytes;
    };
    void write(uint16_t segment, uint16_t offset, std::span<const uint8_t> bytes) override
    {
        writes.push_back({segment, offset, {bytes.begin(), bytes.end()}});
    }
    std::vector<Write> writes;
};

} // namespace pingal
