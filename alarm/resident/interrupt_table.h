// The interrupt vectors: 256 far addresses, and the handlers' code placed at
// addresses. Raising an interrupt calls whatever its vector points to; an
// address without code behaves as a bare return from interrupt. Programs
// hook a vector by placing code and pointing the vector at it, and chain by
// calling the address that was there before.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "alarm/resident/far_address.h"
#include "platform/machine.h"

namespace pingal::resident {

using InterruptHandler = std::function<void(pc::Regs&)>;

class InterruptTable {
public:
    FarAddress vector(uint8_t n) const { return vectors_[n]; }
    void set_vector(uint8_t n, FarAddress handler) { vectors_[n] = handler; }

    void place(FarAddress at, InterruptHandler code);
    void remove(FarAddress at);
    bool has_code(FarAddress at) const { return code_.count(at.key()) != 0; }

    void call(FarAddress at, pc::Regs& r) const;
    void raise(uint8_t n, pc::Regs& r) const { call(vectors_[n], r); }

private:
    std::array<FarAddress, 256> vectors_{};
    // Shared so that a handler that is replaced while it runs lives on
    // until it returns.
    std::map<uint32_t, std::shared_ptr<const InterruptHandler>> code_;
};

} // namespace pingal::resident
