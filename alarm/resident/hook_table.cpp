// The table of hooked interrupt vectors.
#include "alarm/resident/hook_table.h"

#include <bitset>

namespace pingal::resident {

namespace {
constexpr uint16_t HOOK_CODE_BASE = 0x0300;
}

HookTable::HookTable(InterruptTable& ints, uint16_t code_segment)
    : ints_(ints), code_segment_(code_segment)
{
}

// The program's code leaves memory with it; its vectors must not point
// into nothing.
HookTable::~HookTable()
{
    unhook_all();
    for (int s = 1; s <= HOOK_SLOTS; ++s)
        ints_.remove(slot_address(s));
}

FarAddress HookTable::slot_address(int slot) const
{
    // Each slot's handler sits 16 bytes apart above HOOK_CODE_BASE, so slot 2 lies at offset
    // 0x0320 in the program's code segment.
    return {uint16_t(HOOK_CODE_BASE + slot * 16), code_segment_};
}

void HookTable::clear()
{
    slots_.fill(HookSlot{});
}

bool HookTable::hook_vector(InterruptHandler handler, int slot, uint8_t interrupt)
{
    if (!valid(slot) || slots_[std::size_t(slot - 1)].used)
        return false;
    HookSlot& s = slots_[std::size_t(slot - 1)];
    s.interrupt = interrupt;
    // The old vector is kept before the vector is repointed, so that chain_to_previous can pass
    // the interrupt on.
    s.previous = ints_.vector(interrupt);
    s.own = slot_address(slot);
    ints_.place(s.own, std::move(handler));
    ints_.set_vector(interrupt, s.own);
    s.used = true;
    return true;
}

void HookTable::unhook_vector(int slot)
{
    if (!valid(slot) || !slots_[std::size_t(slot - 1)].used)
        return;
    HookSlot& s = slots_[std::size_t(slot - 1)];
    ints_.set_vector(s.interrupt, s.previous);
    s.used = false;
    s.previous = {};
}

void HookTable::unhook_all()
{
    // Going from the last slot down means that when two slots hooked the same vector, the earliest
    // slot's previous handler is the one left in the vector.
    for (int s = HOOK_SLOTS; s >= 1; --s)
        unhook_vector(s);
}

void HookTable::chain_to_previous(int slot, pc::Regs& r) const
{
    if (!valid(slot))
        return;
    // A free slot holds the null address, which call treats as a bare return when no code is
    // placed there.
    ints_.call(slots_[std::size_t(slot - 1)].previous, r);
}

bool HookTable::all_in_place() const
{
    std::bitset<256> seen;
    // Walking from the last slot down lets a later slot still in place mark its vector as seen
    // before the earlier slots of that vector are checked.
    for (int n = HOOK_SLOTS; n >= 1; --n) {
        const HookSlot& s = slots_[std::size_t(n - 1)];
        if (!s.used)
            continue;
        if (ints_.vector(s.interrupt) != s.own && !seen[s.interrupt])
            return false;
        seen[s.interrupt] = true;
    }
    return true;
}

} // namespace pingal::resident
