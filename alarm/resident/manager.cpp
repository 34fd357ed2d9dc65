// The procedure table, the hot-key tables and how requests are made.
#include "alarm/resident/manager.h"

namespace pingal::resident {

Manager::Manager(InterruptTable& ints, FarBytes& far, ResidentPlatform& platform)
    : ints_(ints),
      platform_(platform),
      code_segment_(platform.code_segment()),
      hooks_(ints, code_segment_),
      modules_(ints, far, platform.module_header_address(), return_stub())
{
    ints_.place(critical_error_handler(), [this](pc::Regs& r) { critical_error_answer(r); });
}

// Nothing of a program that is gone may stay reachable: its header leaves
// the chain, and the hook table puts its vectors back as it goes.
Manager::~Manager()
{
    modules_.unregister_module();
    ints_.remove(critical_error_handler());
}

bool Manager::pending(uint8_t handle) const
{
    if (handle < 1 || handle > PROC_ENTRIES)
        return false;
    return procs_[std::size_t(handle - 1)].pending;
}

bool Manager::register_proc(uint8_t& handle, Procedure proc)
{
    for (std::size_t i = 0; i < procs_.size(); ++i) {
        if (procs_[i].procedure)
            continue;
        procs_[i] = ProcEntry{std::move(proc), false, true};
        handle = uint8_t(i + 1);
        return true;
    }
    return false;
}

bool Manager::define_hot_key(uint16_t key_word, Procedure proc, bool uses_dos)
{
    uint8_t scan = uint8_t(key_word & 0xFF);
    if (scan == 0 || scan > HOT_KEY_SCANS || hot_key_[scan] != 0)
        return false;
    uint8_t handle = 0;
    if (!register_proc(handle, std::move(proc)))
        return false;
    entry(handle).uses_dos = uses_dos;
    hot_shift_[scan] = uint8_t(key_word >> 8);
    hot_key_[scan] = handle;
    return true;
}

// A newer request takes the place of one still waiting. A request that may
// wait no tick at all could never run nor be dropped, and would leave its
// entry pending for good: it is not made.
void Manager::request_proc(uint8_t handle, uint16_t ticks)
{
    if (!requests_enabled_ || ticks == 0 || handle < 1 || handle > PROC_ENTRIES)
        return;
    ProcEntry& e = entry(handle);
    if (!e.procedure || e.pending)
        return;
    if (request_count_ != 0)
        entry(current_request_).pending = false;
    e.pending = true;
    current_request_ = handle;
    request_count_ = ticks;
}

// A hot key is taken whenever it matches, but it only asks for its
// procedure when nothing else waits.
bool Manager::hot_key_test(uint8_t scan, uint8_t shift)
{
    shift &= 0x0F;
    if (shift == 0 || scan == 0 || scan > HOT_KEY_LAST_SCAN)
        return false;
    uint8_t h = hot_key_[scan];
    if (h == 0 || shift != hot_shift_[scan])
        return false;
    if (requests_enabled_ && !entry(h).pending && request_count_ == 0) {
        entry(h).pending = true;
        current_request_ = h;
        request_count_ = HOT_KEY_TICKS;
    }
    return true;
}

// A request that keeps finding a guarded service busy is given up.
void Manager::count_down()
{
    if (request_count_ == 0)
        return;
    if (--request_count_ == 0)
        entry(current_request_).pending = false;
}

} // namespace pingal::resident
