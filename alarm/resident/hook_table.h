// The table of hooked interrupt vectors: 20 slots, each remembering the
// vector it hooked, the handler that was there before and its own. Whether
// the program can leave memory rests on it: only while every hooked vector
// still holds this program's handler.
#pragma once

#include <array>
#include <cstdint>

#include "alarm/resident/interrupt_table.h"

namespace pingal::resident {

constexpr int HOOK_SLOTS = 20;

struct HookSlot {
    uint8_t interrupt = 0;
    FarAddress previous;
    FarAddress own;
    bool used = false;
};

class HookTable {
public:
    // Handlers are placed in code_segment, one address per slot.
    HookTable(InterruptTable& ints, uint16_t code_segment);
    ~HookTable();
    HookTable(const HookTable&) = delete;
    HookTable& operator=(const HookTable&) = delete;

    // Start-up: every slot free.
    void clear();

    // false when slot is not 1 to 20 or already used.
    bool hook_vector(InterruptHandler handler, int slot, uint8_t interrupt);
    void unhook_vector(int slot);
    void unhook_all();
    // Passes the interrupt on to the handler that was in place before the
    // slot hooked it; r must hold the registers as they came in.
    void chain_to_previous(int slot, pc::Regs& r) const;

    // Every used slot's vector still holds this program's handler; a later
    // slot of the same vector that is still in place covers earlier ones.
    bool all_in_place() const;

    const HookSlot& slot(int n) const { return slots_[std::size_t(n - 1)]; }
    static bool valid(int slot) { return slot >= 1 && slot <= HOOK_SLOTS; }
    FarAddress slot_address(int slot) const;

private:
    InterruptTable& ints_;
    uint16_t code_segment_;
    std::array<HookSlot, HOOK_SLOTS> slots_{};
};

} // namespace pingal::resident
