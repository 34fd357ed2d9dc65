// The resident program's life: staying in memory, leaving it again only
// while every vector it hooked still points to it, and the end handler that
// cleans up however the program ends, also inside a resident procedure.
#include "alarm/resident/manager.h"

namespace pingal::resident {

uint16_t Manager::resident_size() const
{
    ProgramMemory m = platform_.program_memory();
    return uint16_t(m.heap_top - m.psp + 1);
}

bool Manager::go_resident(uint16_t paragraphs, int exit_code)
{
    resident_refusal_.clear();
    if (sidekick_found_) {
        resident_refusal_ = "SideKick is resident";
        return false;
    }
    ProgramMemory m = platform_.program_memory();
    uint16_t available = uint16_t(m.memory_top - m.psp);
    if (paragraphs < resident_size() || paragraphs > available) {
        resident_refusal_ = "not enough memory";
        return false;
    }
    going_resident_ = true;
    platform_.restore_runtime_vectors();
    if (platform_.keep_resident(paragraphs, exit_code, resident_refusal_))
        return true;
    going_resident_ = false;
    return false;
}

bool Manager::unload_program()
{
    if (!hooks_.all_in_place())
        return false;
    disable_requests();
    manager_installed_ = false;
    hooks_.unhook_all();
    modules_.unregister_module();
    platform_.close_process_files();
    platform_.release_program_memory();
    unloaded_ = true;
    return true;
}

// in_run: the end comes from inside a procedure the manager runs, where the
// abort context can take it.
bool Manager::end_handler(bool in_run)
{
    if (!end_handler_in_place_)
        return false;
    end_handler_in_place_ = false;
    modules_.unregister_module();
    disable_requests();
    return in_run && going_resident_ && unload_program();
}

void Manager::program_end()
{
    end_handler(false);
    hooks_.unhook_all();
}

} // namespace pingal::resident
