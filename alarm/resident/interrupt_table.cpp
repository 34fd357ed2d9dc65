// The interrupt vectors and the code placed at far addresses.
#include "alarm/resident/interrupt_table.h"

namespace pingal::resident {

void InterruptTable::place(FarAddress at, InterruptHandler code)
{
    code_[at.key()] = std::make_shared<const InterruptHandler>(std::move(code));
}

void InterruptTable::remove(FarAddress at)
{
    code_.erase(at.key());
}

void InterruptTable::call(FarAddress at, pc::Regs& r) const
{
    auto it = code_.find(at.key());
    if (it == code_.end())
        return;
    auto code = it->second;
    (*code)(r);
}

} // namespace pingal::resident
